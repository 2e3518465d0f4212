#include "ui/score/score_box_lock.h"

#include <QPalette>
#include <QPlainTextEdit>

namespace tastoria {

void setScoreBoxLocked(QPlainTextEdit& box, bool locked) {
    box.setReadOnly(locked);
    // Selecting by keyboard would bring the text cursor back.
    box.setTextInteractionFlags(locked ? Qt::TextSelectableByMouse : Qt::TextEditorInteraction);
    box.viewport()->setBackgroundRole(locked ? QPalette::Window : QPalette::Base);
}

} // namespace tastoria
