#include "ui/frame/main_menus.h"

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

// The menu table of the design, in design order.
const std::vector<MenuDef>& menuTable() {
    static const std::vector<MenuDef> table = {
        {QStringLiteral("托盘"),
         false,
         {
             {QStringLiteral("关于..."), 0},
             {separatorText, 0},
             {QStringLiteral("显示界面"), 0},
             {QStringLiteral("退出程序"), 0},
         }},
        {QStringLiteral("收藏曲谱"),
         false,
         {
             {QStringLiteral("增加收藏"), 0},
             {separatorText, 0},
             {QStringLiteral("载入曲谱"), 0},
             {QStringLiteral("演奏曲谱"), 0},
             {separatorText, 0},
             {QStringLiteral("刷新显示"), 0},
             {separatorText, 0},
             {QStringLiteral("重命名"), 0},
             {QStringLiteral("删除曲谱"), 0},
         }},
        {QStringLiteral("收藏"),
         false,
         {
             {QStringLiteral("刷新显示"), 0},
             {separatorText, 0},
             {QStringLiteral("重命名"), 0},
             {QStringLiteral("新建分类"), 0},
             {QStringLiteral("删除分类"), 0},
         }},
        {QStringLiteral("曲谱库列表"),
         false,
         {
             {QStringLiteral("&F.查找曲谱"), Checked},
             {separatorText, 0},
             {QStringLiteral("&X.下载当前"), 0},
             {QStringLiteral("&C.取消下载"), 0},
             {separatorText, 0},
             {QStringLiteral("&P.欣赏所选"), Checked},
             {QStringLiteral("&B.收藏本曲"), 0},
             {QStringLiteral("&O.载入曲谱"), 0},
             {QStringLiteral("&Q.欣赏全部"), 0},
             {separatorText, 0},
             {QStringLiteral("&D.删除"), 0},
             {separatorText, 0},
             {QStringLiteral("&L.刷新列表"), Checked},
             {separatorText, 0},
             {QStringLiteral("&B.排列方式"), 0},
             {QStringLiteral(" 不排序"), Checked | InSubmenu},
             {QStringLiteral("正向打乱"), InSubmenu},
             {QStringLiteral("逆向打乱"), InSubmenu},
             {separatorText, 0},
             {QStringLiteral("&S.收起列表"), Checked},
         }},
        {QStringLiteral("曲谱框"),
         false,
         {
             {QStringLiteral("&P.自动演奏"), 0},
             {QStringLiteral("&Q.更多..."), 0},
             {QStringLiteral("T&.字体设置"), InSubmenu},
             {QStringLiteral("K&.曲谱参照"), InSubmenu},
             {separatorText, 0},
             {QStringLiteral("载入"), 0},
             {QStringLiteral("保存"), 0},
             {QStringLiteral("导入MIDI文件..."), 0},
             {QStringLiteral("导出MIDI文件..."), 0},
             {separatorText, 0},
             {QStringLiteral("录制曲谱"), 0},
             {separatorText, 0},
             {QStringLiteral("编辑"), 0},
             {separatorText, 0},
             {QStringLiteral("新建曲谱"), 0},
             {separatorText, 0},
             {QStringLiteral("全选"), 0},
             {QStringLiteral("撤销"), 0},
             {QStringLiteral("复制"), 0},
             {QStringLiteral("粘贴"), 0},
             {QStringLiteral("清空"), 0},
             {separatorText, 0},
             {QStringLiteral("&F.曲谱列表"), 0},
         }},
        {QStringLiteral("S&.程序"),
         true,
         {
             {QStringLiteral("双音效果"), 0},
             {QStringLiteral("自动延音"), 0},
             {QStringLiteral("自动演奏实时显示"), 0},
         }},
        {QStringLiteral("T&.选项"),
         true,
         {
             {QStringLiteral("&D.曲谱去乱码"), 0},
             {separatorText, 0},
             {QStringLiteral("&Z.打开曲谱"), 0},
             {QStringLiteral("&C.保存曲谱"), 0},
             {separatorText, 0},
             {QStringLiteral("&H.查看曲谱库"), 0},
         }},
        {QStringLiteral("V&.功能"),
         true,
         {
             {QStringLiteral("&M.界面设置"), 0},
             {QStringLiteral("&J.皮肤获取"), Hidden},
             {separatorText, 0},
             {QStringLiteral("&D.按键定义"), 0},
             {separatorText, 0},
             {QStringLiteral("&H.音频转换"), 0},
             {QStringLiteral("&L.声音录制"), 0},
             {separatorText, Hidden},
             {QStringLiteral("&F.检测更新"), Hidden},
         }},
        {QStringLiteral("H&.帮助"),
         true,
         {
             {QStringLiteral("&H.使用说明"), 0},
             {QStringLiteral("&L.在线留言"), 0},
             {QStringLiteral("&G.官方站点"), 0},
             {QStringLiteral("&A.关于程序"), 0},
         }},
        {QStringLiteral("        快速切换        "),
         true,
         {
             {QStringLiteral("     关闭程序"), 0},
             {separatorText, 0},
             {QStringLiteral("     显示曲谱      "), 0},
             {QStringLiteral("      曲谱库      "), 0},
             {QStringLiteral("      收藏夹      "), 0},
             {QStringLiteral("     曲谱上传"), 0},
             {separatorText, 0},
             {QStringLiteral("     停止演奏"), 0},
         }},
    };
    return table;
}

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
        action = menu->addAction(item.text);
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
        submenu = new QMenu(item.text, menu);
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

// Only a marked item is checkable: the style draws an empty box beside every checkable item.
void setCheckMark(QAction* action, bool checked) {
    action->setCheckable(checked);
    action->setChecked(checked);
}

MainMenus::MainMenus(QMainWindow* window) {
    for (const MenuDef& def : menuTable()) {
        QMenu* menu = nullptr;
        if (def.inMenuBar) {
            menu = window->menuBar()->addMenu(def.title);
        } else {
            menu = new QMenu(def.title, window);
        }
        menu->setObjectName(def.title);
        fillMenu(menu, def.items);
        m_menus.append(menu);
        m_inMenuBar.append(def.inMenuBar);
    }
}

QMenu* MainMenus::menu(const QString& title) const {
    for (QMenu* menu : m_menus) {
        if (menu->title() == title) {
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
        result.append(menu->title());
    }
    return result;
}

bool MainMenus::isInMenuBar(const QString& title) const {
    for (qsizetype i = 0; i < m_menus.size(); ++i) {
        if (m_menus[i]->title() == title) {
            return m_inMenuBar[i];
        }
    }
    return false;
}

} // namespace tastoria
