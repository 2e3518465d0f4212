#pragma once

#include <QPlainTextEdit>

namespace tastoria {

// A box of plain text that takes a paste from an empty clipboard as nothing to paste. Qt 6.4's
// text boxes read the first format of the clipboard's contents without looking whether there is
// one, so Ctrl+V or "粘贴" with an empty clipboard (a fresh desktop session, or after the
// program that owned the clipboard ended) would end the program. Every editable text box of the
// program is one of these. GUI thread.
class PlainTextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit PlainTextBox(QWidget* parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace tastoria
