#include "ui/frame/main_window.h"
#include "ui/keyboard/keyboard_picture.h"
#include "ui/keyboard/piano_strip_view.h"
#include "ui_test_support.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>
#include <memory>

namespace tastoria {
namespace {

// Renders the window with a few keys lit and checks the colours where the keys are drawn.
// With TASTORIA_SCREENSHOT_DIR set it also saves PNGs of the window's views and popup menus
// there, for looking at the design (scripts/screenshots.sh).
class WindowLook : public ::testing::Test {
protected:
    void SetUp() override {
        test::testApplication();
        m_window = std::make_unique<MainWindow>();
        m_window->pianoStrip()->setKeys(test::designStripKeys());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    QImage grabClient() {
        QCoreApplication::processEvents(); // let layouts follow changed texts first
        return m_window->clientArea()->grab().toImage();
    }

    // Colour of the client-area pixel at pos inside a child widget.
    QColor pixel(const QImage& client, const QWidget* child, QPoint pos) const {
        return client.pixelColor(child->mapTo(m_window->clientArea(), pos));
    }

    void save(const QImage& image, const QString& name) {
        const QString dir = qEnvironmentVariable("TASTORIA_SCREENSHOT_DIR");
        if (dir.isEmpty()) {
            return;
        }
        QDir().mkpath(dir);
        EXPECT_TRUE(image.save(dir + QStringLiteral("/") + name + QStringLiteral(".png")));
    }

    void savePopup(const QString& title) {
        QMenu* menu = m_window->menus().menu(title);
        menu->popup(m_window->mapToGlobal(QPoint(40, 40)));
        QCoreApplication::processEvents();
        save(menu->grab().toImage(), QStringLiteral("menu-") + title.trimmed());
        menu->hide();
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(WindowLook, DrawsLitAndIdleKeysInTheDesignColours) {
    KeyboardPicture* picture = m_window->keyboardPicture();
    PianoStripView* strip = m_window->pianoStrip();
    for (const char* name : {"按键65", "按键13", "标签68", "按键32"}) {
        picture->setLit(QString::fromUtf8(name), true);
    }
    strip->setLit(60, true);
    strip->setLit(61, true);
    // The longest states of the value row, for the screenshot.
    const std::pair<const char*, const char*> states[] = {
        {"延音", "开启"},
        {"八度", "加8度"},
        {"踏板", "右踏板"},
        {"定义", "曲谱定义模式 - 按Esc使用软件定义"},
        {"标签6", "G#"}};
    for (const auto& [name, text] : states) {
        m_window->control<QLabel>(QString::fromUtf8(name))->setText(QString::fromUtf8(text));
    }
    const QImage client = grabClient();
    save(m_window->grab().toImage(), QStringLiteral("window-lit"));

    // A point inside a key's face, clear of its border and its centred caption.
    auto face = [&](const QString& name) {
        return pixel(client, picture, picture->keyRect(name).topLeft() + QPoint(2, 2));
    };
    EXPECT_EQ(face(QStringLiteral("按键65")), keyLitColour());
    EXPECT_EQ(face(QStringLiteral("标签68")), keyLitColour());
    EXPECT_EQ(face(QStringLiteral("按键83")), keyIdleColour());
    const QRect esc = picture->keys().front().rect;
    EXPECT_EQ(pixel(client, picture, esc.topLeft() + QPoint(2, 2)), keyIdleColour());

    // White keys below the black keys' ends, black keys near their tops.
    auto stripFace = [&](int note, int y) {
        return pixel(client, strip, QPoint(strip->keyRect(note).center().x(), y));
    };
    EXPECT_EQ(stripFace(60, 60), keyLitColour());
    EXPECT_EQ(stripFace(62, 60), QColor(Qt::white));
    EXPECT_EQ(stripFace(61, 10), keyLitColour());
    EXPECT_EQ(stripFace(63, 10), QColor(Qt::black));
}

TEST_F(WindowLook, ScoreBoxShowsWhereTheLibraryWasHidden) {
    auto* tabs = m_window->control<QTabWidget>(QStringLiteral("选择夹1"));
    auto* box = m_window->control<QPlainTextEdit>(QStringLiteral("曲谱编辑框"));
    save(m_window->grab().toImage(), QStringLiteral("window-library"));
    for (int tab = 1; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        save(m_window->grab().toImage(), QStringLiteral("window-tab%1").arg(tab));
    }
    tabs->setCurrentIndex(0);
    auto coveredBy = [&](const QWidget* widget) {
        QWidget* top = m_window->clientArea()->childAt(box->geometry().center());
        return top == widget || widget->isAncestorOf(top);
    };
    EXPECT_TRUE(coveredBy(tabs));
    tabs->hide();
    EXPECT_TRUE(coveredBy(box));
    box->setPlainText(QStringLiteral("QWER TYU IOP\n[AD] G H J K L\nZXCV BNM\n"));
    QTextCursor played = box->textCursor();
    played.setPosition(0);
    played.setPosition(9, QTextCursor::KeepAnchor);
    box->setTextCursor(played);
    save(m_window->grab().toImage(), QStringLiteral("window-score"));
    for (const QString& title : m_window->menus().titles()) {
        savePopup(title);
    }
}

} // namespace
} // namespace tastoria
