/*
 * Both paste paths refuse a source that is null or lists no formats before handing it to
 * QPlainTextEdit.
 */
#include "ui/frame/plain_text_box.h"

#include <QMimeData>

namespace tastoria {

PlainTextBox::PlainTextBox(QWidget* parent) : QPlainTextEdit(parent) {}

bool PlainTextBox::canInsertFromMimeData(const QMimeData* source) const {
    return source != nullptr && !source->formats().isEmpty() &&
           QPlainTextEdit::canInsertFromMimeData(source);
}

void PlainTextBox::insertFromMimeData(const QMimeData* source) {
    // Such a source is dropped without a word, so the paste does nothing.
    if (source != nullptr && !source->formats().isEmpty()) {
        QPlainTextEdit::insertFromMimeData(source);
    }
}

} // namespace tastoria
