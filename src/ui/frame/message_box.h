#pragma once

#include <QMessageBox>
#include <QString>

namespace tastoria {

// A message box of the design's words over parent, modal, run to its end: the button chosen
// (one of buttons; Escape and the close box count as the cancelling button). GUI thread.
QMessageBox::StandardButton askUser(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons);

// The same with an OK button only.
void tellUser(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text);

} // namespace tastoria
