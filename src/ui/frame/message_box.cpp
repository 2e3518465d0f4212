/*
 * Both helpers run a stack-built QMessageBox modally over the parent; tellUser offers only OK and
 * drops the answer.
 */
#include "ui/frame/message_box.h"

namespace tastoria {

QMessageBox::StandardButton askUser(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, text, buttons, parent);
    // exec() returns the chosen button's value, cast back to the enum.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void tellUser(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    askUser(parent, icon, title, text, QMessageBox::Ok);
}

} // namespace tastoria
