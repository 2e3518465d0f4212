/*
 * Checks the skin pieces together. .she text is parsed into a name, palette, glass opacity,
 * keyboard deck, guide colours and style sheet. HSV shifts are applied to single colours and whole
 * palettes. SkinEngine attaches shipped skins, refuses bad files, shifts colours live, and drives
 * menu and glass opacity. pictureShape masks cut the white ground out of a picture. The SkinEngine
 * tests share one QApplication, made once per suite, and a temp dir per test.
 */
#include "app/skin_settings.h"
#include "support/test_support.h"
#include "ui/frame/decorative_pictures.h"
#include "ui/frame/picture_shape.h"
#include "ui/skin/skin_colours.h"
#include "ui/skin/skin_engine.h"
#include "ui/skin/skin_file.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

// Path of a shipped skin inside the program's skin folder.
QString shippedSkin(const char* name) {
    return QString::fromStdString(programSkinFolder()) + QLatin1Char('/') + QLatin1String(name);
}

// Section and key names are read regardless of case ("[Skin]", "WINDOW", "Next"). Unknown keys are
// ignored, colours Qt cannot read are skipped, and the style section is kept verbatim, CRLF
// included.
TEST(SkinFile, ReadsTheThreePartsAndRefusesWhatIsNoSkin) {
    const std::optional<SkinFile> skin = parseSkinFile(
        "; comment\r\n[Skin]\r\nName = Test\r\n[palette]\r\nWINDOW = #102030\r\n"
        "text = nocolour\r\nunknown = #ffffff\r\ndisabled-text = red\r\n[glass]\r\n"
        "opacity = 0.8\r\n[keyboard]\r\ndeck = #2a4a9e, navy\r\n[style]\r\n"
        "QPushButton[flat=\"true\"] { color: #fff; }\r\n");
    ASSERT_TRUE(skin.has_value());
    EXPECT_EQ(skin->name, QStringLiteral("Test"));
    EXPECT_DOUBLE_EQ(skin->glassOpacity, 0.8);
    // The deck is a top and bottom pair; "navy" reads as Qt::darkBlue.
    EXPECT_EQ(skin->keyboardDeck, std::pair(QColor(0x2a, 0x4a, 0x9e), QColor(Qt::darkBlue)));
    EXPECT_EQ(skin->styleSheet, QStringLiteral("QPushButton[flat=\"true\"] { color: #fff; }\r\n"));
    const QPalette base(Qt::white);
    const QPalette palette = skin->paletteOver(base);
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Window), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Text), base.color(QPalette::Text))
        << "a colour Qt cannot read is skipped";
    // disabled-text reaches the Disabled group's ButtonText, while the Active ButtonText stays the
    // base's.
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::ButtonText), QColor(Qt::red));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::ButtonText),
              base.color(QPalette::Active, QPalette::ButtonText));

    // A deck of one colour is that colour at top and bottom; one that does not read is none.
    const struct {
        const char* deck;
        std::optional<std::pair<QColor, QColor>> read;
    } decks[] = {{"#123456", std::pair(QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56))},
                 {"#123456, nocolour", std::nullopt},
                 {"red, green, blue", std::nullopt}};
    // A deck of one readable colour or two readable colours parses. Three colours, or an
    // unreadable second one, give no deck.
    for (const auto& deck : decks) {
        const QByteArray file = QByteArray("[skin]\n[keyboard]\ndeck = ") + deck.deck + "\n";
        EXPECT_EQ(parseSkinFile(file)->keyboardDeck, deck.read) << deck.deck;
    }

    // Practice's colours: each one the skin gives, the program's own for the rest and for one
    // that does not read.
    const std::optional<SkinFile> guided = parseSkinFile(
        "[skin]\n[keyboard]\nNext = #102030\nafter-next = nocolour\nwrong = lime\n");
    ASSERT_TRUE(guided.has_value());
    // A default GuideColours holds the program's own colours. Only next and wrong change:
    // after-next stays default because "nocolour" does not read, and lime is Qt::green.
    GuideColours expected;
    expected.next = QColor(0x10, 0x20, 0x30);
    expected.wrong = QColor(Qt::green);
    EXPECT_EQ(guided->guideColours, expected);
    EXPECT_EQ(skin->guideColours, GuideColours{});

    // None of these is a skin. They are empty text, plain notes, a palette with no skin section,
    // and a key placed before the [skin] header.
    for (const char* notASkin : {"", "just some notes\nabout a song\n", "[palette]\nwindow=#000\n",
                                 "window = #000\n[skin]\n"}) {
        EXPECT_FALSE(parseSkinFile(notASkin).has_value()) << notASkin;
    }
}

// Worked cases: a hue shift of 90 turns hue 200 into 20, moving it 180 degrees and wrapping at
// 360. A saturation shift of 100 takes 100 to 200, and greys stay grey. A brightness shift of 100
// takes value 55 to 105. With 180,100,100, hue 10 wraps back to 10, and saturation and value cap
// at 255.
TEST(SkinColours, ShiftsSurfacesAndLeavesTextAlone) {
    const HsvShift none;
    const QColor blue = QColor::fromHsv(200, 100, 150);
    EXPECT_EQ(shiftedColour(blue, none), blue);
    const struct {
        HsvShift shift;
        QColor from;
        QColor to;
    } cases[] = {
        {{90, 0, 0}, QColor::fromHsv(200, 100, 150), QColor::fromHsv(20, 100, 150)},
        {{0, 100, 0}, QColor::fromHsv(200, 100, 150), QColor::fromHsv(200, 200, 150)},
        {{0, 100, 0}, QColor(128, 128, 128), QColor(128, 128, 128)}, // greys stay grey
        {{0, 0, 100}, QColor::fromHsv(200, 100, 55), QColor::fromHsv(200, 100, 105)},
        {{180, 100, 100}, QColor::fromHsv(10, 200, 255), QColor::fromHsv(10, 255, 255)},
    };
    for (const auto& c : cases) {
        // Compared in HSV so hue, saturation and value are checked directly.
        EXPECT_EQ(shiftedColour(c.from, c.shift).toHsv(), c.to.toHsv())
            << c.shift.hue << "," << c.shift.saturation << "," << c.shift.brightness;
    }

    const HsvShift half{90, 0, 0};
    QPalette palette(QColor(0xcc, 0xdd, 0xee));
    palette.setColor(QPalette::WindowText, QColor(0x10, 0x20, 0x30));
    // Surface roles such as Window are shifted; text roles such as WindowText keep their colour.
    const QPalette result = shiftedPalette(palette, half);
    EXPECT_EQ(result.color(QPalette::Window).rgb(),
              shiftedColour(QColor(0xcc, 0xdd, 0xee), half).rgb());
    EXPECT_NE(result.color(QPalette::Window).rgb(), QColor(0xcc, 0xdd, 0xee).rgb());
    EXPECT_EQ(result.color(QPalette::WindowText), QColor(0x10, 0x20, 0x30));

    // Text the shift leaves hard to read turns black or white, whichever reads better.
    QPalette dim(QColor(0x60, 0x60, 0x60));
    dim.setColor(QPalette::WindowText, QColor(0xa0, 0xa0, 0xa0));
    const QPalette brighter = shiftedPalette(dim, HsvShift{0, 0, 100});
    // Brightness 100 takes the grey 0x60 to 0x87, which leaves the 0xa0 text hard to read.
    EXPECT_EQ(brighter.color(QPalette::Window).rgb(), QColor(0x87, 0x87, 0x87).rgb());
    EXPECT_EQ(brighter.color(QPalette::Active, QPalette::WindowText), QColor(Qt::black));
    // Only the Active group's text is replaced; the Disabled WindowText keeps its value.
    EXPECT_EQ(brighter.color(QPalette::Disabled, QPalette::WindowText),
              dim.color(QPalette::Disabled, QPalette::WindowText));
}

class SkinEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::testApplication(); }
    QApplication& app = test::testApplication();
    test::TempDir dir;
};

// Attaching the three shipped skins in turn leaves the last one, Porcelain, active, with its
// window colour and a non-empty style sheet applied. A non-skin file gives kNotASkin and a missing
// one gives kUnreadable, and neither replaces Porcelain. adjustHsv changes Window but not
// WindowText.
TEST_F(SkinEngineTest, AttachesShippedSkinsAndKeepsTheLastOneOnRefusal) {
    const QPalette before = QApplication::palette();
    {
        // The inner block scopes the engine, so its destructor runs before the final checks on the
        // restored palette and the empty style sheet.
        SkinEngine engine(app);
        for (const char* name : {"aero.she", "midnight.she", "porcelain.she"}) {
            EXPECT_EQ(engine.attachEx(shippedSkin(name).toStdString(), {}), SkinEngine::kAttached)
                << name;
        }
        EXPECT_EQ(engine.skin()->name, QStringLiteral("Porcelain"));
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xf3, 0xed, 0xe1));
        EXPECT_FALSE(app.styleSheet().isEmpty());

        const std::string notes = dir.file("notes.she");
        test::writeFile(notes, "do re mi\n");
        EXPECT_EQ(engine.attachEx(notes, {}), SkinEngine::kNotASkin);
        EXPECT_EQ(engine.attachEx(dir.file("gone.she"), {}), SkinEngine::kUnreadable);
        EXPECT_EQ(engine.skin()->name, QStringLiteral("Porcelain"));

        engine.adjustHsv(90, 0, 0);
        const QColor window = QApplication::palette().color(QPalette::Window);
        EXPECT_NE(window, QColor(0xf3, 0xed, 0xe1));
        EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), QColor(0x1a, 0x2a, 0x55));
    }
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), before.color(QPalette::Window))
        << "the engine's end puts the program's own look back";
    EXPECT_TRUE(app.styleSheet().isEmpty());
}

TEST_F(SkinEngineTest, StyleSheetPaletteColoursFollowTheShifts) {
    const std::string path = dir.file("plain.she");
    test::writeFile(path, "[skin]\n[palette]\nbutton = #3366cc\n[style]\n"
                          "QPushButton { background: palette(button); border: none; }\n");
    SkinEngine engine(app);
    ASSERT_EQ(engine.attachEx(path, {}), SkinEngine::kAttached);
    QPushButton button(QStringLiteral("x"));
    button.resize(40, 20);
    button.show();
    // Samples pixel 3,3 inside the borderless button, which the style sheet fills with
    // palette(button).
    auto middle = [&button] {
        return button.grab().toImage().pixelColor(3, 3).rgb();
    };
    EXPECT_EQ(middle(), QColor(0x33, 0x66, 0xcc).rgb());
    engine.adjustHsv(90, 0, 0);
    // After adjustHsv, the freshly grabbed button shows the shifted button colour, so the style
    // sheet's palette() follows the shift.
    EXPECT_EQ(middle(), shiftedColour(QColor(0x33, 0x66, 0xcc), {90, 0, 0}).rgb());
}

// Alpha 51 gives opacity 0.2 (51/255). It reaches a menu made before the call at once, and a menu
// made after it once that menu is shown. Alpha 300 is clamped to 255, which gives 1.0.
TEST_F(SkinEngineTest, MenuOpacityReachesMenusMadeBeforeAndAfter) {
    SkinEngine engine(app);
    QMenu before;
    engine.setMenuAlpha(51);
    EXPECT_DOUBLE_EQ(before.windowOpacity(), 0.2);
    QMenu after;
    after.addAction(QStringLiteral("x"));
    // The menu is popped up before its opacity is read. EXPECT_NEAR allows for rounding.
    after.popup(QPoint(0, 0));
    EXPECT_NEAR(after.windowOpacity(), 0.2, 0.01);
    after.close();
    engine.setMenuAlpha(300);
    EXPECT_DOUBLE_EQ(before.windowOpacity(), 1.0) << "clamped to 255";
}

TEST_F(SkinEngineTest, GlassSetsTheWindowsOpacityWhileItIsOn) {
    SkinEngine engine(app);
    QWidget window;
    engine.setGlassWindow(&window);
    ASSERT_EQ(engine.attachEx(shippedSkin("aero.she").toStdString(), {}), SkinEngine::kAttached);
    // While glass is off the window stays opaque. The first argument later goes to 0, which gives
    // 1.0 again with glass on. glass() keeps the last three arguments as the tint and the second
    // as the shadow brightness.
    engine.adjustAero(255, 7, 8, 10, 0, 0, 10, 20, 30);
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0) << "glass off";
    engine.setAero(1);
    EXPECT_NEAR(window.windowOpacity(), 0.9, 0.01);
    engine.adjustAero(0, 7, 8, 10, 0, 0, 10, 20, 30);
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    EXPECT_EQ(engine.glass().tint, QColor(10, 20, 30));
    EXPECT_EQ(engine.glass().shadowBrightness, 7);
}

// Every white pixel is left out, including the white enclosed by the red frame, so the cut is not
// limited to the outside ground. The blue pixel inside stays in the shape.
TEST(PictureShape, LeavesOutEveryPixelOfTheKeyColourAlsoInside) {
    test::testApplication(); // a bitmap is a pixmap: it needs the application's display
    // White ground, a red frame with white inside it, and one blue pixel in that white.
    QImage picture(20, 12, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setPen(Qt::red);
        painter.drawRect(6, 2, 10, 8);
    }
    picture.setPixel(10, 6, qRgb(0, 0, 255));
    const QBitmap bitmap = pictureShape(picture);
    ASSERT_EQ(bitmap.size(), picture.size());
    const QRegion shape(bitmap);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool white = picture.pixel(x, y) == qRgb(255, 255, 255);
            EXPECT_EQ(shape.contains(QPoint(x, y)), !white) << x << "," << y;
        }
    }
    // A 3 × 3 picture gives a null bitmap.
    EXPECT_TRUE(pictureShape(QImage(3, 3, QImage::Format_RGB32)).isNull());
}

// The emblem loses its corner ground but keeps the off-white key at 7,12, so only the exact ground
// colour is cut. The shape's bounds are narrower than the label.
TEST(PictureShape, TheDecorativePicturesKeepTheirDrawingAndLoseTheirGround) {
    test::testApplication();
    QLabel label;
    label.setPixmap(pianoEmblemPicture());
    label.setFixedSize(label.pixmap().size());
    shapePictureBox(&label);
    const QRegion shape = label.mask();
    EXPECT_FALSE(shape.isEmpty());
    EXPECT_FALSE(shape.contains(QPoint(3, 3)));
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_TRUE(shape.contains(QPoint(7, 12))) << "an off-white key stays";
    EXPECT_LT(shape.boundingRect().width(), label.width());
}

} // namespace
} // namespace tastoria
