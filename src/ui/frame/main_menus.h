#pragma once

#include <QList>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;

namespace tastoria {

// The menus of the main window, built from the design's menu table: five menus in the menu bar
// and five popup menus that never show there ("托盘", "收藏曲谱", "收藏", "曲谱库列表",
// "曲谱框"), with their items, separators, submenus and their hidden and checked states.
//
// Finding things: every menu has its design title as objectName, every item its design text (the
// Chinese caption it is designed with, "&" mnemonics and blanks included). Captions are shown in
// the interface's language (menuCaption) and change while the program runs ("&P.自动演奏"
// becomes "&P.停止演奏"); object names do not, so commands are found by their design texts in
// every language.
//
// Check marks are program state (dual tone, auto sustain, the sort style, ...), shown and
// cleared only by setCheckMark; a click on an item runs its command and leaves the mark alone.
// An item without its mark draws no empty box, as in the design.
class MainMenus {
public:
    // Builds the menu-bar menus into window's menu bar and the popup menus as children of window.
    explicit MainMenus(QMainWindow* window);

    // Top-level menu by its exact design title; nullptr when there is none.
    QMenu* menu(const QString& title) const;
    // Item of a top-level menu (searched through its submenus too) by its design text;
    // nullptr when there is none. Separators are not found.
    QAction* action(const QString& menuTitle, const QString& designText) const;

    // Design titles in design order; the first five are the popups, the last five the menu bar.
    QStringList titles() const;
    bool isInMenuBar(const QString& title) const;

private:
    QList<QMenu*> m_menus;
    QList<bool> m_inMenuBar;
};

// A menu caption as the interface shows it: the design text (or another caption the menus take
// while the program runs, such as "&P.停止演奏") in the interface's language. Every such caption
// is declared with QT_TRANSLATE_NOOP("MainMenus", ...) where it is written.
QString menuCaption(const QString& designText);

// Shows or clears the check mark of a menu item; QAction::isChecked() reads it back.
void setCheckMark(QAction* action, bool checked);

} // namespace tastoria
