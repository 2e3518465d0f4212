#pragma once

#include "library/favourites.h"
#include "ui/library/trash_disposal.h"

#include <QObject>

class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tastoria {

struct AppState;
class MainWindow;
class ScoreBoxControls;
class ScoreFileControls;
class ScorePlayer;

// The favourites tab ("我的收藏" of "选择夹1"): the categories "收藏分类" with their menu "收藏"
// and the scores of the category shown, "曲谱列表框1", with their menu "收藏曲谱", over the
// favourites engine.
//
// The tab becoming current and "刷新显示" refill the categories, select the first and list its
// scores; a new selection lists its scores, a double-click lists them unless they are shown.
// Renames happen in place: the end of the edit renames the folder or file, a refused name gets
// its warning, and the lists are read again from the disk. Deleting moves to the trash.
//
// GUI thread. It is the engine's host: the rows a listing worker reports are posted here.
class FavouritesControls : public QObject, public FavouritesHost {
    Q_OBJECT

public:
    FavouritesControls(MainWindow& window, AppState& state, ScoreFileControls& scoreFiles,
                       ScorePlayer& player, ScoreBoxControls& scoreBox);

    // "练习本曲" of the favourites' menu: loads the current favourite into the score box, then
    // emits practiceRequested.
    void practiseFavourite();

    void favouritesCleared() override;
    void favouritesAdded(std::vector<FavouriteRow> rows) override;

    // "刷新显示" of "收藏", and the tab becoming current.
    void refreshAndShowFirst();
    void stop() { m_favourites.stop(); }
    // Where a score of the library goes ("&B.收藏本曲"): the folder of the selected category,
    // else that of "我的收藏", made on demand; nothing when that cannot be made.
    std::optional<std::string> folderForNewFavourite();
    // A score was copied to file: the list shows it when its category is the one shown.
    void favouriteAdded(const std::string& file);
    Favourites& favourites() { return m_favourites; }

signals:
    void practiceRequested();

private:
    void connectMenus();
    void refreshCategories();
    void showCategory(bool byUser);
    std::optional<FavouriteCategory> selectedCategory() const;
    std::string selectedFolder() const;
    void renameCategory(QListWidgetItem* item);
    void newCategory();
    void deleteCategory();
    void addFromFile();
    void openFavourite(bool play);
    void renameFavourite(QTreeWidgetItem* item);
    void deleteFavourite();
    void updateCategoryMenu();
    void warn(const QString& text, const QString& title);

    MainWindow& m_window;
    ScoreFileControls& m_scoreFiles;
    ScorePlayer& m_player;
    ScoreBoxControls& m_scoreBox;
    QTabWidget& m_tabs;
    QListWidget& m_categories;
    QTreeWidget& m_scores;
    TrashDisposal m_trash;
    Favourites m_favourites; // stops its worker before the lists it reports to go
};

} // namespace tastoria
