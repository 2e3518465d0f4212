/*
 * Lets the upload's worker drive the page's progress bar, status label and message boxes. Each
 * call only queues its change to this object's thread, where Qt applies the changes in the order
 * they were posted.
 */
#include "ui/upload/upload_page.h"

#include "ui/frame/engine_texts.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/main_window.h"
#include "ui/frame/message_box.h"

#include <QLabel>
#include <QProgressBar>

namespace tastoria {

UploadPage::UploadPage(MainWindow& window)
    : m_window(window), m_progress(window.builtControl<QProgressBar>(QStringLiteral("进度条1"))),
      m_status(window.builtControl<QLabel>(QStringLiteral("标签17"))) {}

void UploadPage::setProgress(int value) {
    QMetaObject::invokeMethod(
        this, [this, value] { m_progress.setValue(value); }, Qt::QueuedConnection);
}

void UploadPage::setStatus(std::string text) {
    QMetaObject::invokeMethod(
        this,
        [this, text = engineText(text)] {
            m_status.setText(text);
            // repaint paints the label at once, so it does not wait for the event loop's next
            // paint pass.
            m_status.repaint();
        },
        Qt::QueuedConnection);
}

void UploadPage::showMessage(UploadMessage message) {
    QMetaObject::invokeMethod(
        this,
        [this, message = std::move(message)] {
            // Any icon other than Warning is shown as Information; the title and text are
            // converted with engineText.
            tellUser(&m_window,
                     message.icon == UploadMessage::Icon::Warning ? QMessageBox::Warning
                                                                  : QMessageBox::Information,
                     engineText(message.title), engineText(message.text));
        },
        Qt::QueuedConnection);
}

} // namespace tastoria
