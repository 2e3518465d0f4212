#pragma once

#include "library/score_library.h"
#include "score/real_clock.h"
#include "ui/library/library_list_view.h"
#include "ui/library/library_play_list.h"
#include "ui/library/trash_disposal.h"

#include <QObject>
#include <functional>

class QAction;
class QTabWidget;

namespace tastoria {

struct AppState;
class FavouritesControls;
class KeyboardInput;
class MainWindow;
class ScoreBoxControls;
class ScoreFileControls;
class ScorePlayer;

// The score library tab ("曲谱库" of "选择夹1") in the main window: the list "曲谱列表框" with its
// menu "曲谱库列表" and the library's engine behind it.
//
// - "&L.刷新列表" (and the first activation, through refresh()) lists anew without a search;
//   "&H.查看曲谱库" shows the library first. "&F.查找曲谱" asks for a search in the input box
//   "曲谱查找" (the list disabled and the keyboard detached meanwhile, so typing plays nothing).
//   "&B.排列方式" keeps exactly one of its three items checked and lists anew in that order.
// - With a score server set in User.ini ("服务器" / "曲谱"), the server's other scores follow
//   the local ones as "网络" rows.
// - "&D.删除" moves the selected row's file to the trash and removes the row. Double-click,
//   "&P.欣赏所选" and "&O.载入曲谱" load the selected score into the score box (the first two
//   then play it) and uncover the box; a "网络" or "下载失败" row is downloaded first, and only
//   the newest command still waiting for a download goes on when its download ends (the window
//   goes on meanwhile). "&X.下载当前" only downloads; before the menu opens it is enabled only
//   for a row that is not "本地"; "&C.取消下载" ends the selected row's running download (enabled
//   for a "下载中" row), and the strip's "取消" a listing or a reload. "&B.收藏本曲" asks where, in
//   the category selected in the favourites tab (else "我的收藏", made on demand), downloads when
//   needed and copies the file there; a place the favourites tab does not list is refused with a
//   warning. "&Q.欣赏全部" plays every score of the list in turn.
// - The button "按钮2" loads every local score into the window in turn (an older file is
//   rewritten to the current form), the strip counting along, then lists the library again.
//   No listing starts while it runs. The key map stays as it was, and the damaged files it
//   skipped are named together in one message at the end.
// - The list never takes the keyboard focus (every letter plays a note), and a left click on it
//   gives the focus to the main window.
// - The quick-switch items "      收藏夹      " and "     曲谱上传" show the tabs on those pages.
//
// GUI thread. stop() ends a running listing at once; shutdown calls it.
class LibraryControls : public QObject {
    Q_OBJECT

public:
    struct Parts {
        ScoreFileControls& scoreFiles;
        ScorePlayer& player;
        KeyboardInput& keyboardInput;
        ScoreBoxControls& scoreBox;
        Notifier& notifier;
    };

    // The program's client with the score server that User.ini (else resources/services.ini)
    // names, the address read anew at every use.
    static ScoreServerAccess scoreServerAccess(AppState& state);

    LibraryControls(MainWindow& window, AppState& state, Parts parts);

    // Lists anew without a search; nothing while all local scores are being reloaded.
    void refresh();
    void stop() { m_library.stop(); }
    ScoreLibrary& library() { return m_library; }
    LibraryListView& view() { return m_view; }

    // The favourites tab that "&B.收藏本曲" saves into; set once, before the window is used.
    void setFavourites(FavouritesControls& favourites) { m_favourites = &favourites; }

    // The reload of all local scores ("按钮2").
    void reloadAll();

    // "练习本曲" of the list's menu: loads the selected row's score (a "网络" row is downloaded
    // first) into the score box, then emits practiceRequested.
    void practiseSelected();

signals:
    void practiceRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectMenu();
    void askForSearch();
    void chooseSortStyle(LibrarySortStyle style);
    void deleteSelected();
    void openSelected(bool play);
    void openFile(const std::string& file, bool play);
    void downloadSelected();
    void addSelectedToFavourites();
    void copyIntoFavourites(const std::string& file, const std::string& target);
    void tellDownloading();
    void cancelListing();
    void updateMenu();
    void showTab(int index);
    std::optional<LibraryRow> selectedRow() const;

    MainWindow& m_window;
    AppState& m_state;
    Parts m_parts;
    QTabWidget& m_tabs;
    RealClock m_clock;
    TrashDisposal m_trash;
    const QString m_downloadsFolder;
    FavouritesControls* m_favourites = nullptr;
    bool m_reloading = false;
    bool m_reloadCancelled = false;
    LibraryListView m_view;
    ScoreLibrary m_library; // after the view it reports to, so it stops first
    LibraryPlayList m_playList;
};

} // namespace tastoria
