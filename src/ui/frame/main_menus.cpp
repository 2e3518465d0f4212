/*
 * Builds the main window's menus from a single table. menuTable lists each menu's design title,
 * whether it sits on the menu bar, and its items in order. MainMenus walks that table. It adds
 * menu-bar menus to the window's bar and makes the others popups owned by the window. fillMenu
 * turns each item into an action captioned through the "MainMenus" context and named by its design
 * text. Menus and actions are found again by those design names, never by caption, so lookups give
 * the same results whatever language is loaded.
 */
#include "ui/frame/main_menus.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <vector>

namespace tastoria {
namespace {

// Bits that combine with |; an item's flags hold any mix of them.
enum ItemFlag : unsigned {
    Hidden = 1,    // invisible from the start
    Checked = 2,   // shows its check mark from the start
    InSubmenu = 4, // belongs to the submenu of the nearest item before it without this flag
};

struct ItemDef {
    QString text; // "-" is a separator
    // An OR of ItemFlag bits; 0 is a plain, visible, unchecked item.
    unsigned flags;
};

struct MenuDef {
    QString title;
    // True for a menu put on the window's menu bar. When false the menu is made as a separate
    // popup parented to the window.
    bool inMenuBar;
    std::vector<ItemDef> items;
};

// An item whose text is exactly this becomes a separator, with no caption or object name.
const QString separatorText = QStringLiteral("-");

// A design text: the item's name, and the source of its caption in the "MainMenus" context.
#define design(text) QString::fromUtf8(text)

// The menu table of the design, in design order.
const std::vector<MenuDef>& menuTable() {
    // Titles and item texts double as object names, so callers must pass them exactly, leading and
    // trailing blanks included, as in "        快速切换        ". "&Q.更多..." opens a submenu holding
    // "T&.字体设置" and "K&.曲谱参照". "&B.排列方式" opens one holding the three orderings. "刷新显示" and "重命名"
    // appear in two menus, and only the menu title tells them apart.
    static const std::vector<MenuDef> table = {
        {design(QT_TRANSLATE_NOOP("MainMenus", "托盘")),
         false,
         {
             {design(QT_TRANSLATE_NOOP("MainMenus", "关于...")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "显示界面")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "退出程序")), 0},
         }},
        {design(QT_TRANSLATE_NOOP("MainMenus", "收藏曲谱")),
         false,
         {
             {design(QT_TRANSLATE_NOOP("MainMenus", "增加收藏")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "载入曲谱")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "演奏曲谱")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "刷新显示")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "重命名")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "删除曲谱")), 0},
         }},
        {design(QT_TRANSLATE_NOOP("MainMenus", "收藏")),
         false,
         {
             {design(QT_TRANSLATE_NOOP("MainMenus", "刷新显示")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "重命名")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "新建分类")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "删除分类")), 0},
         }},
        {design(QT_TRANSLATE_NOOP("MainMenus", "曲谱库列表")),
         false,
         {
             {design(QT_TRANSLATE_NOOP("MainMenus", "&F.查找曲谱")), Checked},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&X.下载当前")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&C.取消下载")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&P.欣赏所选")), Checked},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&B.收藏本曲")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&O.载入曲谱")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&Q.欣赏全部")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&D.删除")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&L.刷新列表")), Checked},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&B.排列方式")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", " 不排序")), Checked | InSubmenu},
             {design(QT_TRANSLATE_NOOP("MainMenus", "正向打乱")), InSubmenu},
             {design(QT_TRANSLATE_NOOP("MainMenus", "逆向打乱")), InSubmenu},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&S.收起列表")), Checked},
         }},
        {design(QT_TRANSLATE_NOOP("MainMenus", "曲谱框")),
         false,
         {
             {design(QT_TRANSLATE_NOOP("MainMenus", "&P.自动演奏")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&Q.更多...")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "T&.字体设置")), InSubmenu},
             {design(QT_TRANSLATE_NOOP("MainMenus", "K&.曲谱参照")), InSubmenu},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "载入")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "保存")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "导入MIDI文件...")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "导出MIDI文件...")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "录制曲谱")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "编辑")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "新建曲谱")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "全选")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "撤销")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "复制")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "粘贴")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "清空")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&F.曲谱列表")), 0},
         }},
        {design(QT_TRANSLATE_NOOP("MainMenus", "S&.程序")),
         true,
         {
             {design(QT_TRANSLATE_NOOP("MainMenus", "双音效果")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "自动延音")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "自动演奏实时显示")), 0},
         }},
        {design(QT_TRANSLATE_NOOP("MainMenus", "T&.选项")),
         true,
         {
             {design(QT_TRANSLATE_NOOP("MainMenus", "&D.曲谱去乱码")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&Z.打开曲谱")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&C.保存曲谱")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&H.查看曲谱库")), 0},
         }},
        {design(QT_TRANSLATE_NOOP("MainMenus", "V&.功能")),
         true,
         {
             {design(QT_TRANSLATE_NOOP("MainMenus", "&M.界面设置")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&J.皮肤获取")), Hidden},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&D.按键定义")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&H.音频转换")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&L.声音录制")), 0},
             {separatorText, Hidden},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&F.检测更新")), Hidden},
         }},
        {design(QT_TRANSLATE_NOOP("MainMenus", "H&.帮助")),
         true,
         {
             {design(QT_TRANSLATE_NOOP("MainMenus", "&H.使用说明")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&L.在线留言")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&G.官方站点")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "&A.关于程序")), 0},
         }},
        {design(QT_TRANSLATE_NOOP("MainMenus", "        快速切换        ")),
         true,
         {
             {design(QT_TRANSLATE_NOOP("MainMenus", "     关闭程序")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "     显示曲谱      ")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "      曲谱库      ")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "      收藏夹      ")), 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "     曲谱上传")), 0},
             {separatorText, 0},
             {design(QT_TRANSLATE_NOOP("MainMenus", "     停止演奏")), 0},
         }},
    };
    return table;
}

// Captions the menus take while the program runs, beside their design texts: the playback
// items' while a score plays, the score box's lock item's while the box is open.
[[maybe_unused]] const char* const kRunningCaptions[] = {
    QT_TRANSLATE_NOOP("MainMenus", "&P.停止演奏"),
    QT_TRANSLATE_NOOP("MainMenus", "     自动演奏"),
    QT_TRANSLATE_NOOP("MainMenus", "锁定"),
};

// Qt flips the mark of a checkable item when it is clicked; this handler, connected before
// any command handler, puts it back, so command handlers see the mark as it was.
void keepCheckMarkOnClick(QAction* action) {
    // checkedByClick is the state Qt has already flipped to, and setting its opposite restores the
    // mark. Slots run in the order they were connected, so this runs ahead of handlers connected
    // later.
    QObject::connect(action, &QAction::triggered, action, [action](bool checkedByClick) {
        // An item left uncheckable by setCheckMark(false) has no mark to put back.
        if (action->isCheckable()) {
            action->setChecked(!checkedByClick);
        }
    });
}

QAction* addItem(QMenu* menu, const ItemDef& item) {
    QAction* action = nullptr;
    if (item.text == separatorText) {
        action = menu->addSeparator();
    } else {
        // The caption is the translation; the object name keeps the design text for lookups.
        action = menu->addAction(menuCaption(item.text));
        action->setObjectName(item.text);
        // Connected right after the action is created, before any handler the window can attach.
        keepCheckMarkOnClick(action);
        // Only an item flagged Checked becomes checkable, and it starts marked.
        setCheckMark(action, (item.flags & Checked) != 0);
    }
    // Hidden applies to separators as well, as with the hidden separator before "&F.检测更新".
    action->setVisible((item.flags & Hidden) == 0);
    return action;
}

void fillMenu(QMenu* menu, const std::vector<ItemDef>& items) {
    // The submenu opened most recently in this menu; every InSubmenu item is added to it.
    QMenu* submenu = nullptr;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ItemDef& item = items[i];
        if ((item.flags & InSubmenu) != 0) {
            addItem(submenu, item);
            continue;
        }
        // An item opens a submenu only when the next item is flagged InSubmenu. "&B.排列方式",
        // followed by " 不排序", becomes a submenu captioned "&B.排列方式" rather than a plain action.
        const bool opensSubmenu = i + 1 < items.size() && (items[i + 1].flags & InSubmenu) != 0;
        if (!opensSubmenu) {
            addItem(menu, item);
            continue;
        }
        // Parented to the enclosing menu, which owns it.
        submenu = new QMenu(menuCaption(item.text), menu);
        submenu->setObjectName(item.text);
        QAction* opener = menu->addMenu(submenu);
        // The opener action carries the design text too. findIn checks an action's name before its
        // submenu, so asking for "&Q.更多..." returns the opener.
        opener->setObjectName(item.text);
        // The opener takes the Hidden flag; a Checked flag on an opening item is not applied.
        opener->setVisible((item.flags & Hidden) == 0);
    }
}

// Searches depth first: each opener's submenu is searched right after the opener, before the
// actions that follow it. The first match wins. Separators are skipped, so they never match, even
// when the design text asked for is empty.
QAction* findIn(const QMenu* menu, const QString& designText) {
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->objectName() == designText) {
            return action;
        }
        if (QMenu* submenu = action->menu()) {
            if (QAction* found = findIn(submenu, designText)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace

// Looks designText up in the "MainMenus" context. With no translation loaded, the design text
// itself, & mnemonic included, is the caption.
QString menuCaption(const QString& designText) {
    return QCoreApplication::translate("MainMenus", designText.toUtf8().constData());
}

// Only a marked item is checkable: the style draws an empty box beside every checkable item.
void setCheckMark(QAction* action, bool checked) {
    // setCheckable comes first because setChecked(true) has no effect on an action that is not
    // checkable. Unmarking also makes the item uncheckable, so no empty box is drawn beside it.
    action->setCheckable(checked);
    action->setChecked(checked);
}

MainMenus::MainMenus(QMainWindow* window) {
    // One menu per table entry, in table order. m_menus and m_inMenuBar are appended together, so
    // index i of one belongs with index i of the other.
    for (const MenuDef& def : menuTable()) {
        QMenu* menu = nullptr;
        if (def.inMenuBar) {
            // Created by the window's menu bar and owned by it.
            menu = window->menuBar()->addMenu(menuCaption(def.title));
        } else {
            // Kept off the bar: a popup owned by the window.
            menu = new QMenu(menuCaption(def.title), window);
        }
        // Named by its design title, which menu() and isInMenuBar compare against.
        menu->setObjectName(def.title);
        fillMenu(menu, def.items);
        m_menus.append(menu);
        m_inMenuBar.append(def.inMenuBar);
    }
}

// A linear search by design title; the first match wins, and nullptr comes back when none matches.
QMenu* MainMenus::menu(const QString& title) const {
    for (QMenu* menu : m_menus) {
        if (menu->objectName() == title) {
            return menu;
        }
    }
    return nullptr;
}

// nullptr when either the menu or the item is not found.
QAction* MainMenus::action(const QString& menuTitle, const QString& designText) const {
    const QMenu* top = menu(menuTitle);
    return top == nullptr ? nullptr : findIn(top, designText);
}

// The design titles in table order, not their translated captions.
QStringList MainMenus::titles() const {
    QStringList result;
    for (const QMenu* menu : m_menus) {
        result.append(menu->objectName());
    }
    return result;
}

// False both for a popup menu and for a title that matches no menu.
bool MainMenus::isInMenuBar(const QString& title) const {
    for (qsizetype i = 0; i < m_menus.size(); ++i) {
        if (m_menus[i]->objectName() == title) {
            return m_inMenuBar[i];
        }
    }
    return false;
}

} // namespace tastoria
