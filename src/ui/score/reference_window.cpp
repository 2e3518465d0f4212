/*
 * Shows a separate top-level window with a read-only copy of the score, a font menu and a
 * transparent label. The label lies over the text and keeps the keyboard focus. Clicks on the text
 * and wheel turns on the label are sent through eventFilter, so the text box never takes the focus
 * yet still scrolls. placeControls sizes both children from the outer frame size, and runs again
 * on every resize and move. Activation changes are passed on as signals.
 */
#include "ui/score/reference_window.h"

#include "ui/frame/plain_text_box.h"
#include "ui/score/box_font_dialog.h"
#include "ui/skin/interface_look.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>

namespace tastoria {
namespace {

// Subtracted from the outer width and height. For example, an outer width of 616 with a 600-pixel
// client area gives a text width of 598 and a label width of 571.
constexpr int kTextWidthMargin = 18;
constexpr int kLabelWidthMargin = 45;
constexpr int kHeightMargin = 38;
constexpr qreal kStartPointSize = 14;

} // namespace

QString ReferenceWindow::caption() {
    return tr("曲谱参照 -- 在此窗口也可以直接进行演奏");
}

// Qt::Window makes it a top-level window of its own, although it has a parent.
ReferenceWindow::ReferenceWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_text(new PlainTextBox(this)), m_label(new QWidget(this)),
      m_fontMenu(new QMenu(tr("字体"), this)) {
    setObjectName(QStringLiteral("曲谱参照"));
    setWindowTitle(caption());

    m_text->setObjectName(QStringLiteral("曲谱编辑框"));
    m_text->setReadOnly(true);
    m_text->setFocusPolicy(Qt::NoFocus);
    m_text->setFont(interfaceFont(kStartPointSize));
    // Catches mouse releases on the text so that focus can go back to the label.
    m_text->viewport()->installEventFilter(this);

    // Transparent: it paints nothing, so the text shows through it.
    m_label->setObjectName(QStringLiteral("透明标签1"));
    // The label must be able to hold the keyboard focus, because the text box refuses it.
    m_label->setFocusPolicy(Qt::StrongFocus);
    // With no context menu event, the right button reaches eventFilter as a plain press, and the
    // font menu opens there.
    m_label->setContextMenuPolicy(Qt::NoContextMenu);
    m_label->installEventFilter(this);

    m_fontMenu->setObjectName(QStringLiteral("字体"));
    connect(m_fontMenu->addAction(tr("字体设置")), &QAction::triggered, this,
            &ReferenceWindow::chooseFont);
    connect(m_fontMenu->addAction(tr("刷新显示")), &QAction::triggered, this,
            &ReferenceWindow::refreshRequested);

    resize(ClientWidth, ClientHeight);
    placeControls();
}

void ReferenceWindow::setScoreText(const QString& text) {
    // The document's own replacement: the box holds plain text in one format, so the pass of the
    // box's setPlainText that formats every character again is not needed.
    m_text->document()->setPlainText(text);
}

// The design sizes the controls from the window's outer size; they are kept inside the client
// area, where a desktop draws a frame narrower than the design's.
void ReferenceWindow::placeControls() {
    const QSize outer = frameGeometry().size();
    // Both children take the smaller of (outer size minus margin) and the client size. The
    // std::max(0, …) calls keep a tiny window from giving negative sizes.
    const int height = std::min(outer.height() - kHeightMargin, this->height());
    m_text->setGeometry(0, 0, std::max(0, std::min(outer.width() - kTextWidthMargin, width())),
                        std::max(0, height));
    m_label->setGeometry(0, 0, std::max(0, std::min(outer.width() - kLabelWidthMargin, width())),
                         std::max(0, height));
    // The label is kept above the text so it gets the mouse first. The strip of text to its right,
    // 27 pixels wide, is left uncovered.
    m_label->raise();
}

void ReferenceWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

// The frame size is read again after a move as well as after a resize.
void ReferenceWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placeControls();
}

void ReferenceWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            emit activated();
        } else {
            emit deactivated();
        }
    }
}

bool ReferenceWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text->viewport() && event->type() == QEvent::MouseButtonRelease) {
        m_label->setFocus(Qt::MouseFocusReason);
    } else if (watched == m_label) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
                // The press is consumed, so the label does nothing else with it.
                m_fontMenu->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                return true;
            }
            break;
        case QEvent::Wheel:
            // Sent straight to the viewport, so the text scrolls as if the wheel had turned over
            // it. Returning true keeps the label from handling it too.
            QApplication::sendEvent(m_text->viewport(), event);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ReferenceWindow::chooseFont() {
    // The chosen font goes only to this window's box.
    BoxFontDialog::chooseFor(this, *m_text);
}

} // namespace tastoria
