/*
 * Keeps a separate reference window in step with the main score box's text. open builds the window
 * once, wires its refresh and activation signals, copies the text in and brings the window
 * forward. mainTextChanged gathers the box's edits into one queued copy through m_refreshPending,
 * which refreshReference also clears.
 */
#include "ui/score/score_reference.h"

#include "ui/frame/main_window.h"
#include "ui/score/reference_window.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTimer>

namespace tastoria {

ScoreReference::ScoreReference(MainWindow& window)
    : m_window(window),
      m_mainBox(window.builtControl<QPlainTextEdit>(QStringLiteral("曲谱编辑框"))) {
    QAction* opener =
        window.menus().action(QStringLiteral("曲谱框"), QStringLiteral("K&.曲谱参照"));
    Q_ASSERT(opener != nullptr);
    connect(opener, &QAction::triggered, this, &ScoreReference::open);
    connect(&m_mainBox, &QPlainTextEdit::textChanged, this, &ScoreReference::mainTextChanged);
}

// The main window is the parent, and m_reference is a QPointer, so if the main window has already
// destroyed the reference window this pointer reads null and the delete does nothing.
ScoreReference::~ScoreReference() {
    delete m_reference;
}

void ScoreReference::open() {
    if (m_reference == nullptr) {
        // A window of its own, owned by the main window so that it goes when that goes.
        m_reference = new ReferenceWindow(&m_window);
        connect(m_reference, &ReferenceWindow::refreshRequested, this,
                &ScoreReference::refreshReference);
        connect(m_reference, &ReferenceWindow::activated, this, &ScoreReference::activated);
        connect(m_reference, &ReferenceWindow::deactivated, this, &ScoreReference::deactivated);
    }
    // The text is copied on every open, because edits made while the window was hidden were
    // skipped by mainTextChanged.
    refreshReference();
    m_reference->show();
    m_reference->raise();
    m_reference->activateWindow();
    m_reference->focusLabel().setFocus(Qt::OtherFocusReason);
}

void ScoreReference::refreshReference() {
    // This is cleared first, so an explicit refresh also cancels a queued one: the queued lambda
    // then sees false and does not copy again.
    m_refreshPending = false;
    if (m_reference != nullptr) {
        m_reference->setScoreText(m_mainBox.toPlainText());
    }
}

bool ScoreReference::isOpen() const {
    return m_reference != nullptr && m_reference->isVisible();
}

bool ScoreReference::isActive() const {
    return m_reference != nullptr && m_reference->isActiveWindow();
}

void ScoreReference::mainTextChanged() {
    if (!isOpen() || m_refreshPending) {
        return;
    }
    m_refreshPending = true;
    // A zero delay runs the copy after the events already waiting, so a paste that emits
    // textChanged several times copies once. The check inside drops the copy if the window was
    // closed meanwhile.
    QTimer::singleShot(0, this, [this] {
        if (m_refreshPending && isOpen()) {
            refreshReference();
        }
        m_refreshPending = false;
    });
}

} // namespace tastoria
