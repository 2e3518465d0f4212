#pragma once

#include "ui/frame/main_menus.h"

#include <QMainWindow>
#include <memory>

namespace tastoria {

class KeyboardPicture;
class PianoStripView;

// The main window: the frame every feature fills. It holds the controls of the design, each
// with its design name as objectName (find them with findChild or control<T>(name)), the
// menus (menus()), the keyboard picture "画板3" and the piano strip "画板2". It builds and
// shows; it decides nothing. Engines are wired to it from outside.
//
// Client area: the central widget, exactly 600 × 458, below the menu bar. On the design's
// platform the menu bar belongs to the window frame and the client area is what lies below it;
// here the menu bar is a widget of the window, so the window is 600 wide and 458 plus the menu
// bar's height tall, and every design position is a position in the central widget.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 600;
    static constexpr int ClientHeight = 458;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // "Tastoria" + " 4.0 Deluxe 3": the caption after creation, which the single-instance
    // hand-off and the updater's command line use. The same text before any window exists.
    const QString& baseCaption() const { return m_baseCaption; }
    static QString baseCaptionText();

    QWidget* clientArea() const { return centralWidget(); }
    const MainMenus& menus() const { return *m_menus; }
    KeyboardPicture* keyboardPicture() const { return m_keyboardPicture; }
    PianoStripView* pianoStrip() const { return m_pianoStrip; }

    // A control by its design name; nullptr when there is none of that type.
    template <typename T> T* control(const QString& name) const { return findChild<T*>(name); }
    // A control the window always builds: its absence is a programming error.
    template <typename T> T& builtControl(const QString& name) const {
        T* found = control<T>(name);
        Q_ASSERT(found != nullptr);
        return *found;
    }

signals:
    // The window became the active window; firstActivated() comes once, before the first
    // activated(): at the first activation, or just after the window is first shown when the
    // desktop does not activate it (focus-stealing prevention, no window manager), so sound and
    // a score given at start do not wait for a click. The keyboard input is attached on
    // activation and detached on deactivation.
    void firstActivated();
    void activated();
    void deactivated();

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildUpperArea(QWidget* client);
    QWidget* buildLibraryPage();
    QWidget* buildFavouritesPage();
    QWidget* buildUploadPage();
    QWidget* buildUpdatePage();
    void buildValueRow(QWidget* client);
    void buildSoundDeck(QWidget* client);
    void buildReadoutLine(QWidget* client);
    void buildTrayIcon();
    void popUpOnRightClick(QWidget* widget, const QString& menuTitle);
    void placeOnScreen();

    QString m_baseCaption;
    std::unique_ptr<MainMenus> m_menus;
    KeyboardPicture* m_keyboardPicture = nullptr;
    PianoStripView* m_pianoStrip = nullptr;
};

} // namespace tastoria
