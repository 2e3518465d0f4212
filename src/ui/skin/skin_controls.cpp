/*
 * Ties the skin engine, the stored look values and the main window together. The constructor
 * builds the engine and SkinSetup, whose after-application callback dresses the window, points the
 * glass at the main window and hooks the menu command. Each opening of the settings window builds
 * a new one on the stack and runs it modally.
 */
#include "ui/skin/skin_controls.h"

#include "ui/frame/main_window.h"
#include "ui/frame/picture_shape.h"
#include "ui/keyboard/keyboard_picture.h"
#include "ui/keyboard/piano_strip_view.h"

#include <QAction>
#include <QApplication>
#include <QLabel>

namespace tastoria {

// m_setup is declared after m_engine, so the engine it is handed is already built.
SkinControls::SkinControls(QApplication& app, MainWindow& window, const std::string& userIni,
                           InterfaceSettingsWindow::ChooseSkinFile chooseSkinFile)
    : m_window(window), m_engine(app),
      m_setup(m_engine, SkinSettings(userIni), defaultSkinFile(), [this] { dressWindow(); }),
      m_chooseSkinFile(std::move(chooseSkinFile)) {
    m_engine.setGlassWindow(&window);
    // The action is found by menu title and item text; the Q_ASSERT checks this only in debug
    // builds.
    QAction* open = window.menus().action(QStringLiteral("V&.功能"), QStringLiteral("&M.界面设置"));
    Q_ASSERT(open != nullptr);
    connect(open, &QAction::triggered, this, &SkinControls::openInterfaceSettings);
}

void SkinControls::openInterfaceSettings() {
    // The window receives its own SkinSettings value, made when it opens.
    InterfaceSettingsWindow settingsWindow(
        m_setup.settings(), m_engine, [this] { m_setup.applySkin(); }, m_chooseSkinFile, &m_window);
    // Emitted before exec, so a connected slot can reach the window while it runs.
    emit interfaceSettingsOpened(&settingsWindow);
    settingsWindow.exec();
}

// After every application of the look: the keyboard's deck as the skin has it, the decorative
// pictures shaped anew.
void SkinControls::dressWindow() {
    const auto& skin = m_engine.skin();
    // The skin's deck is used when a skin is attached and names one; otherwise the keyboard
    // picture's own deck is used.
    const auto [top, bottom] =
        skin && skin->keyboardDeck ? *skin->keyboardDeck : KeyboardPicture::ownDeck();
    m_window.keyboardPicture()->setDeck(top, bottom);
    // Without a skin, the guide colours are the default-constructed ones.
    const GuideColours guideColours = skin ? skin->guideColours : GuideColours{};
    m_window.keyboardPicture()->setGuideColours(guideColours);
    m_window.pianoStrip()->setGuideColours(guideColours);
    reshapePictures();
}

void SkinControls::reshapePictures() {
    for (const char* name : {"图片框4", "图片框1"}) {
        shapePictureBox(m_window.control<QWidget>(QString::fromUtf8(name)));
    }
}

} // namespace tastoria
