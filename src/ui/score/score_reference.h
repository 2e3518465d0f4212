#pragma once

#include "ui/score/reference_window.h"

#include <QObject>
#include <QPointer>

class QPlainTextEdit;

namespace tastoria {

class MainWindow;

// The reference window of the main window's score box (see ReferenceWindow), opened by the item
// "K&.曲谱参照" of the score box menu. refreshReference copies the main box's text into it: when
// it opens, on its "刷新显示", and whenever the main box's text changes while it is open (the
// changes of one pass of the event loop copied once, so a paste or a loaded score is copied
// once, not once per piece). Closing hides it; it keeps its font for the run. GUI thread.
class ScoreReference : public QObject {
    Q_OBJECT

public:
    explicit ScoreReference(MainWindow& window);
    ~ScoreReference() override;

    // Opens the window (made on first use) with the main box's text and brings it forward.
    void open();
    void refreshReference();

    // nullptr until the window has been opened once.
    ReferenceWindow* window() const { return m_reference; }
    bool isOpen() const;
    bool isActive() const;

signals:
    // The window became, or stopped being, the active window.
    void activated();
    void deactivated();

private:
    void mainTextChanged();

    MainWindow& m_window;
    QPlainTextEdit& m_mainBox;
    QPointer<ReferenceWindow> m_reference;
    bool m_refreshPending = false;
};

} // namespace tastoria
