/*
 * Checks the menus that the main window builds. It compares each menu's items, separators and
 * states against a design table and checks which menus sit in the menu bar. It also checks that
 * items are found by their design text after captions change, that check marks behave as designed
 * on trigger, and that right-clicking four controls pops up their menus. describe flattens a menu
 * into strings so that a whole menu compares as one list.
 */
#include "ui/frame/main_menus.h"
#include "ui/frame/main_window.h"
#include "ui_test_support.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace tastoria {
namespace {

// A menu written out item by item: "-" for a separator, " (hidden)" and " (checked)" after an
// item in those states, and "> " before the items of a submenu.
QStringList describe(const QMenu* menu, const QString& indent = QString()) {
    QStringList lines;
    for (const QAction* action : menu->actions()) {
        // Separators have no text, so they are written as "-".
        QString line = indent + (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (!action->isVisible()) {
            line += QStringLiteral(" (hidden)");
        }
        if (action->isChecked()) {
            line += QStringLiteral(" (checked)");
        }
        // Qt reports hidden actions as disabled; they still run when triggered (below).
        EXPECT_TRUE(action->isEnabled() || !action->isVisible()) << line.toStdString();
        lines.append(line);
        if (action->menu() != nullptr) {
            // Submenu items follow their parent item, and each level adds "> " to the indent.
            lines += describe(action->menu(), indent + QStringLiteral("> "));
        }
    }
    return lines;
}

// One designed menu: its title, whether the menu bar holds it, and its items in describe's
// notation.
struct MenuCase {
    const char* title;
    bool inMenuBar;
    std::vector<const char*> items;
};

// In the order titles() must return. The first five menus only pop up and the last five form the
// menu bar, which is why the first test takes titles.mid(5).
const std::vector<MenuCase> designedMenus = {
    {"托盘", false, {"关于...", "-", "显示界面", "退出程序"}},
    {"收藏曲谱",
     false,
     {"增加收藏", "-", "载入曲谱", "演奏曲谱", "-", "刷新显示", "-", "重命名", "删除曲谱"}},
    {"收藏", false, {"刷新显示", "-", "重命名", "新建分类", "删除分类"}},
    {"曲谱库列表",
     false,
     {"&F.查找曲谱 (checked)",
      "-",
      "&X.下载当前",
      "&C.取消下载",
      "-",
      "&P.欣赏所选 (checked)",
      "&B.收藏本曲",
      "&O.载入曲谱",
      "&Q.欣赏全部",
      "-",
      "&D.删除",
      "-",
      "&L.刷新列表 (checked)",
      "-",
      "&B.排列方式",
      ">  不排序 (checked)",
      "> 正向打乱",
      "> 逆向打乱",
      "-",
      "&S.收起列表 (checked)"}},
    {"曲谱框",
     false,
     {"&P.自动演奏",
      "&Q.更多...",
      "> T&.字体设置",
      "> K&.曲谱参照",
      "-",
      "载入",
      "保存",
      "导入MIDI文件...",
      "导出MIDI文件...",
      "-",
      "录制曲谱",
      "-",
      "编辑",
      "-",
      "新建曲谱",
      "-",
      "全选",
      "撤销",
      "复制",
      "粘贴",
      "清空",
      "-",
      "&F.曲谱列表"}},
    {"S&.程序", true, {"双音效果", "自动延音", "自动演奏实时显示"}},
    {"T&.选项", true, {"&D.曲谱去乱码", "-", "&Z.打开曲谱", "&C.保存曲谱", "-", "&H.查看曲谱库"}},
    {"V&.功能",
     true,
     {"&M.界面设置", "&J.皮肤获取 (hidden)", "-", "&D.按键定义", "-", "&H.音频转换", "&L.声音录制",
      "- (hidden)", "&F.检测更新 (hidden)"}},
    {"H&.帮助", true, {"&H.使用说明", "&L.在线留言", "&G.官方站点", "&A.关于程序"}},
    {"        快速切换        ",
     true,
     {"     关闭程序", "-", "     显示曲谱      ", "      曲谱库      ", "      收藏夹      ",
      "     曲谱上传", "-", "     停止演奏"}},
};

// Converts the UTF-8 literals in which the table and the tests spell menu text.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

class MainMenusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::testApplication(); }
    // A new window for each test, so caption changes and check marks don't carry over.
    void SetUp() override { window = std::make_unique<MainWindow>(); }
    const MainMenus& menus() const { return window->menus(); }
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainMenusTest, BuildsEveryMenuExactlyAsDesigned) {
    QStringList titles;
    for (const MenuCase& expected : designedMenus) {
        const QString title = u(expected.title);
        titles.append(title);
        SCOPED_TRACE(expected.title);
        const QMenu* menu = menus().menu(title);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), title);
        EXPECT_EQ(menus().isInMenuBar(title), expected.inMenuBar);
        QStringList items;
        for (const char* item : expected.items) {
            items.append(u(item));
        }
        EXPECT_EQ(describe(menu), items);
    }
    // titles() must list every menu in table order, with none extra.
    EXPECT_EQ(menus().titles(), titles);

    // The menu bar holds exactly the five shown menus, in design order.
    QStringList bar;
    for (const QAction* action : window->menuBar()->actions()) {
        bar.append(action->text());
    }
    // mid(5) skips the five pop-up-only menus.
    EXPECT_EQ(bar, titles.mid(5));
}

TEST_F(MainMenusTest, FindsItemsByTheirDesignTextAfterCaptionsChange) {
    QAction* play = menus().action(u("曲谱框"), u("&P.自动演奏"));
    ASSERT_NE(play, nullptr);
    // Changing the visible caption must not change how the item is found.
    play->setText(u("&P.停止演奏"));
    EXPECT_EQ(menus().action(u("曲谱框"), u("&P.自动演奏")), play);

    // Submenu items, and the same caption in two menus being two items.
    ASSERT_NE(menus().action(u("曲谱库列表"), u(" 不排序")), nullptr);
    ASSERT_NE(menus().action(u("曲谱框"), u("K&.曲谱参照")), nullptr);
    EXPECT_NE(menus().action(u("收藏"), u("刷新显示")),
              menus().action(u("收藏曲谱"), u("刷新显示")));

    // A hidden command still runs when other code invokes it.
    QAction* check = menus().action(u("V&.功能"), u("&F.检测更新"));
    ASSERT_NE(check, nullptr);
    int runs = 0;
    QObject::connect(check, &QAction::triggered, [&] { ++runs; });
    check->trigger();
    EXPECT_EQ(runs, 1);

    // Neither the new caption, nor a separator, nor an unknown menu finds an item.
    EXPECT_EQ(menus().action(u("曲谱框"), u("&P.停止演奏")), nullptr);
    EXPECT_EQ(menus().action(u("曲谱框"), u("-")), nullptr);
    EXPECT_EQ(menus().action(u("没有"), u("载入")), nullptr);
    EXPECT_EQ(menus().menu(u("快速切换")), nullptr); // the blanks belong to the title
}

TEST_F(MainMenusTest, AClickRunsTheCommandButLeavesTheCheckMark) {
    QAction* refresh = menus().action(u("曲谱库列表"), u("&L.刷新列表"));
    QAction* dualTone = menus().action(u("S&.程序"), u("双音效果"));
    bool seenBeforeClick = false;
    int runs = 0;
    QObject::connect(refresh, &QAction::triggered, [&] {
        ++runs;
        seenBeforeClick = refresh->isChecked();
    });

    // The slot runs with refresh's mark already on, and triggering leaves that mark as it was.
    refresh->trigger();
    dualTone->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(seenBeforeClick);
    EXPECT_TRUE(refresh->isChecked());
    // dualTone is not checkable, so triggering it leaves it unchecked.
    EXPECT_FALSE(dualTone->isChecked());

    // setCheckMark puts the mark on, and a later trigger keeps it.
    setCheckMark(dualTone, true);
    dualTone->trigger();
    EXPECT_TRUE(dualTone->isChecked());
    setCheckMark(dualTone, false);
    EXPECT_FALSE(dualTone->isChecked());
    EXPECT_FALSE(dualTone->isCheckable()); // no empty box is drawn beside it
}

TEST_F(MainMenusTest, RightClickOnAListOrTheScoreBoxPopsUpItsMenu) {
    // Shown so that the viewports have on-screen positions for mapToGlobal and the menus can pop
    // up.
    window->show();
    const std::pair<const char*, const char*> cases[] = {
        {"曲谱编辑框", "曲谱框"},
        {"曲谱列表框", "曲谱库列表"},
        {"收藏分类", "收藏"},
        {"曲谱列表框1", "收藏曲谱"},
    };
    for (const auto& [control, title] : cases) {
        SCOPED_TRACE(control);
        auto* area = window->control<QAbstractScrollArea>(u(control));
        ASSERT_NE(area, nullptr);
        QMenu* menu = menus().menu(u(title));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                area->viewport()->mapToGlobal(QPoint(5, 5)));
        // Sent straight to the viewport, where a scroll area receives mouse events.
        QApplication::sendEvent(area->viewport(), &event);
        EXPECT_TRUE(menu->isVisible());
        // Hidden before the next case so that each menu's visibility is checked on its own.
        menu->hide();
    }
}

} // namespace
} // namespace tastoria
