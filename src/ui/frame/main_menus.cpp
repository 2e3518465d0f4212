#include "ui/frame/main_menus.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <vector>

namespace tastoria {
namespace {

enum ItemFlag : unsigned {
    Hidden = 1,    // invisible from the start
    Checked = 2,   // shows its check mark from the start
    InSubmenu = 4, // belongs to the submenu of the nearest item before it without this flag
};

struct ItemDef {
    QString text; // "-" is a separator
    unsigned flags;
};

struct MenuDef {
    QString title;
    bool inMenuBar;
    std::vector<ItemDef> items;
};

const QString separatorText = QStringLiteral("-");

// A design text: the item's name, and the source of its caption in the "MainMenus" context.
#define design(text) QString::fromUtf8(QT_TRANSLATE_NOOP("MainMenus", text))

// The menu table of the design, in design order.
const std::vector<MenuDef>& menuTable() {
    static const std::vector<MenuDef> table = {
        {design("托盘"),
         false,
         {
             {design("关于..."), 0},
             {separatorText, 0},
             {design("显示界面"), 0},
             {design("退出程序"), 0},
         }},
        {design("收藏曲谱"),
         false,
         {
             {design("增加收藏"), 0},
             {separatorText, 0},
             {design("载入曲谱"), 0},
             {design("演奏曲谱"), 0},
             {separatorText, 0},
             {design("刷新显示"), 0},
             {separatorText, 0},
             {design("重命名"), 0},
             {design("删除曲谱"), 0},
         }},
        {design("收藏"),
         false,
         {
             {design("刷新显示"), 0},
             {separatorText, 0},
             {design("重命名"), 0},
             {design("新建分类"), 0},
             {design("删除分类"), 0},
         }},
        {design("曲谱库列表"),
         false,
         {
             {design("&F.查找曲谱"), Checked},
             {separatorText, 0},
             {design("&X.下载当前"), 0},
             {separatorText, 0},
             {design("&P.欣赏所选"), Checked},
             {design("&B.收藏本曲"), 0},
             {design("&O.载入曲谱"), 0},
             {design("&Q.欣赏全部"), 0},
             {separatorText, 0},
             {design("&D.删除"), 0},
             {separatorText, 0},
             {design("&L.刷新列表"), Checked},
             {separatorText, 0},
             {design("&B.排列方式"), 0},
             {design(" 不排序"), Checked | InSubmenu},
             {design("正向打乱"), InSubmenu},
             {design("逆向打乱"), InSubmenu},
             {separatorText, 0},
             {design("&S.收起列表"), Checked},
         }},
        {design("曲谱框"),
         false,
         {
             {design("&P.自动演奏"), 0},
             {design("&Q.更多..."), 0},
             {design("T&.字体设置"), InSubmenu},
             {design("K&.曲谱参照"), InSubmenu},
             {separatorText, 0},
             {design("载入"), 0},
             {design("保存"), 0},
             {design("导入MIDI文件..."), 0},
             {design("导出MIDI文件..."), 0},
             {separatorText, 0},
             {design("录制曲谱"), 0},
             {separatorText, 0},
             {design("编辑"), 0},
             {separatorText, 0},
             {design("新建曲谱"), 0},
             {separatorText, 0},
             {design("全选"), 0},
             {design("撤销"), 0},
             {design("复制"), 0},
             {design("粘贴"), 0},
             {design("清空"), 0},
             {separatorText, 0},
             {design("&F.曲谱列表"), 0},
         }},
        {design("S&.程序"),
         true,
         {
             {design("双音效果"), 0},
             {design("自动延音"), 0},
             {design("自动演奏实时显示"), 0},
         }},
        {design("T&.选项"),
         true,
         {
             {design("&D.曲谱去乱码"), 0},
             {separatorText, 0},
             {design("&Z.打开曲谱"), 0},
             {design("&C.保存曲谱"), 0},
             {separatorText, 0},
             {design("&H.查看曲谱库"), 0},
         }},
        {design("V&.功能"),
         true,
         {
             {design("&M.界面设置"), 0},
             {design("&J.皮肤获取"), Hidden},
             {separatorText, 0},
             {design("&D.按键定义"), 0},
             {separatorText, 0},
             {design("&H.音频转换"), 0},
             {design("&L.声音录制"), 0},
             {separatorText, Hidden},
             {design("&F.检测更新"), Hidden},
         }},
        {design("H&.帮助"),
         true,
         {
             {design("&H.使用说明"), 0},
             {design("&L.在线留言"), 0},
             {design("&G.官方站点"), 0},
             {design("&A.关于程序"), 0},
         }},
        {design("        快速切换        "),
         true,
         {
             {design("     关闭程序"), 0},
             {separatorText, 0},
             {design("     显示曲谱      "), 0},
             {design("      曲谱库      "), 0},
             {design("      收藏夹      "), 0},
             {design("     曲谱上传"), 0},
             {separatorText, 0},
             {design("     停止演奏"), 0},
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
    QObject::connect(action, &QAction::triggered, action, [action](bool checkedByClick) {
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
        action = menu->addAction(menuCaption(item.text));
        action->setObjectName(item.text);
        keepCheckMarkOnClick(action);
        setCheckMark(action, (item.flags & Checked) != 0);
    }
    action->setVisible((item.flags & Hidden) == 0);
    return action;
}

void fillMenu(QMenu* menu, const std::vector<ItemDef>& items) {
    QMenu* submenu = nullptr;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ItemDef& item = items[i];
        if ((item.flags & InSubmenu) != 0) {
            addItem(submenu, item);
            continue;
        }
        const bool opensSubmenu = i + 1 < items.size() && (items[i + 1].flags & InSubmenu) != 0;
        if (!opensSubmenu) {
            addItem(menu, item);
            continue;
        }
        submenu = new QMenu(menuCaption(item.text), menu);
        submenu->setObjectName(item.text);
        QAction* opener = menu->addMenu(submenu);
        opener->setObjectName(item.text);
        opener->setVisible((item.flags & Hidden) == 0);
    }
}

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

QString menuCaption(const QString& designText) {
    return QCoreApplication::translate("MainMenus", designText.toUtf8().constData());
}

// Only a marked item is checkable: the style draws an empty box beside every checkable item.
void setCheckMark(QAction* action, bool checked) {
    action->setCheckable(checked);
    action->setChecked(checked);
}

MainMenus::MainMenus(QMainWindow* window) {
    for (const MenuDef& def : menuTable()) {
        QMenu* menu = nullptr;
        if (def.inMenuBar) {
            menu = window->menuBar()->addMenu(menuCaption(def.title));
        } else {
            menu = new QMenu(menuCaption(def.title), window);
        }
        menu->setObjectName(def.title);
        fillMenu(menu, def.items);
        m_menus.append(menu);
        m_inMenuBar.append(def.inMenuBar);
    }
}

QMenu* MainMenus::menu(const QString& title) const {
    for (QMenu* menu : m_menus) {
        if (menu->objectName() == title) {
            return menu;
        }
    }
    return nullptr;
}

QAction* MainMenus::action(const QString& menuTitle, const QString& designText) const {
    const QMenu* top = menu(menuTitle);
    return top == nullptr ? nullptr : findIn(top, designText);
}

QStringList MainMenus::titles() const {
    QStringList result;
    for (const QMenu* menu : m_menus) {
        result.append(menu->objectName());
    }
    return result;
}

bool MainMenus::isInMenuBar(const QString& title) const {
    for (qsizetype i = 0; i < m_menus.size(); ++i) {
        if (m_menus[i]->objectName() == title) {
            return m_inMenuBar[i];
        }
    }
    return false;
}

} // namespace tastoria
