#pragma once

#include "app/skin_setup.h"
#include "ui/skin/interface_settings_window.h"
#include "ui/skin/skin_engine.h"

#include <QObject>

class QApplication;

namespace tastoria {

class MainWindow;

// The look of the program: the skin engine drawing every window, the stored skin and look values
// applied to it (SkinSetup), the keyboard picture's deck set from the skin and the decorative
// pictures "图片框4" and "图片框1" reshaped after every application, and the menu command
// "&M.界面设置" of "V&.功能", which opens the window "界面参数调整" modally. GUI thread.
class SkinControls : public QObject {
    Q_OBJECT

public:
    SkinControls(QApplication& app, MainWindow& window, const std::string& userIni,
                 InterfaceSettingsWindow::ChooseSkinFile chooseSkinFile =
                     &InterfaceSettingsWindow::askForSkinFile);

    void applySkin() { m_setup.applySkin(); }
    void applySkinAdjustments() { m_setup.applySkinAdjustments(); }

    // Opens "界面参数调整" over the main window and returns when it closes.
    void openInterfaceSettings();

    SkinEngine& engine() { return m_engine; }

signals:
    // The window "界面参数调整" has been made and is about to be shown (for tests).
    void interfaceSettingsOpened(InterfaceSettingsWindow* window);

private:
    void dressWindow();
    void reshapePictures();

    MainWindow& m_window;
    SkinEngine m_engine;
    SkinSetup m_setup;
    InterfaceSettingsWindow::ChooseSkinFile m_chooseSkinFile;
};

} // namespace tastoria
