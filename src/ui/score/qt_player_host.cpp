#include "ui/score/qt_player_host.h"

#include "ui/frame/gbk_qstring.h"
#include "ui/frame/main_menus.h"
#include "ui/score/score_box_lock.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace tastoria {

QtPlayerHost::QtPlayerHost(QPlainTextEdit& editor, QComboBox& speedBox, QAction& playItem,
                           QAction& quickSwitchItem)
    : m_editor(editor), m_playItem(playItem), m_quickSwitchItem(quickSwitchItem) {
    m_text = ScoreBoxText::fromWidget(editor.toPlainText());
    m_speedText = toGbk(speedBox.currentText());
    connect(&editor, &QPlainTextEdit::textChanged, this, &QtPlayerHost::takeTextFromEditor);
    connect(&editor, &QPlainTextEdit::cursorPositionChanged, this,
            &QtPlayerHost::takeSelectionFromEditor);
    connect(&editor, &QPlainTextEdit::selectionChanged, this,
            &QtPlayerHost::takeSelectionFromEditor);
    connect(&speedBox, &QComboBox::editTextChanged, this, &QtPlayerHost::takeSpeedFromBox);
}

std::string QtPlayerHost::editorText() const {
    std::lock_guard lock(m_mutex);
    return m_text.gbk();
}

void QtPlayerHost::setEditorText(std::string text) {
    QString shown;
    {
        std::lock_guard lock(m_mutex);
        m_text = ScoreBoxText::fromGbk(std::move(text));
        m_selection = {};
        shown = m_text.widgetText();
    }
    post([this, shown] { replaceEditorText(shown); });
}

// What the editor's setPlainText does (the text replaced, the undo history cleared, unmodified,
// the cursor at the start and in view), less its final pass that gives every character the
// character format the cursor had: the box holds plain text, all of it in the default format
// already, and for a score of many lines that pass is a sixth of the whole. The cursor moves
// twice on the way; its signal is not taken while a posted change is applied.
void QtPlayerHost::replaceEditorText(const QString& text) {
    QTextDocument& document = *m_editor.document();
    document.setPlainText(text);
    document.setModified(false);
    m_editor.setTextCursor(QTextCursor(&document));
}

EditorSelection QtPlayerHost::editorSelection() const {
    std::lock_guard lock(m_mutex);
    return m_selection;
}

void QtPlayerHost::setEditorSelection(EditorSelection selection) {
    int anchor = 0;
    int position = 0;
    {
        std::lock_guard lock(m_mutex);
        const std::size_t size = m_text.gbk().size();
        selection.start = std::min(selection.start, size);
        selection.length = std::min(selection.length, size - selection.start);
        m_selection = selection;
        anchor = m_text.widgetPosition(selection.start);
        position = m_text.widgetPosition(selection.start + selection.length, true);
    }
    post([this, anchor, position] {
        QTextCursor cursor(m_editor.document());
        const int end = m_editor.document()->characterCount() - 1;
        cursor.setPosition(std::min(anchor, end));
        cursor.setPosition(std::min(position, end), QTextCursor::KeepAnchor);
        m_editor.setTextCursor(cursor);
        m_editor.ensureCursorVisible();
    });
}

void QtPlayerHost::setEditorReadOnly(bool readOnly) {
    post([this, readOnly] { setScoreBoxLocked(m_editor, readOnly); });
}

std::string QtPlayerHost::speedText() const {
    std::lock_guard lock(m_mutex);
    return m_speedText;
}

void QtPlayerHost::setPlayCaption(std::string_view caption) {
    post([this, text = menuCaption(fromGbk(caption))] { m_playItem.setText(text); });
}

void QtPlayerHost::setQuickSwitchCaption(std::string_view caption) {
    post([this, text = menuCaption(fromGbk(caption))] { m_quickSwitchItem.setText(text); });
}

// Queued even on the GUI thread, so that a change made there cannot overtake changes that a
// playback thread posted before it.
void QtPlayerHost::post(std::function<void()> change) {
    QMetaObject::invokeMethod(
        this,
        [this, change = std::move(change)] {
            m_applyingPosted = true;
            change();
            m_applyingPosted = false;
        },
        Qt::QueuedConnection);
}

void QtPlayerHost::takeTextFromEditor() {
    if (m_applyingPosted) {
        return;
    }
    ScoreBoxText text = ScoreBoxText::fromWidget(m_editor.toPlainText());
    {
        std::lock_guard lock(m_mutex);
        m_text = std::move(text);
    }
    // The cursor may have moved before the text was taken; its byte offsets follow the new text.
    takeSelectionFromEditor();
}

void QtPlayerHost::takeSelectionFromEditor() {
    if (m_applyingPosted) {
        return;
    }
    const QTextCursor cursor = m_editor.textCursor();
    std::lock_guard lock(m_mutex);
    const std::size_t start = m_text.byteOffset(cursor.selectionStart());
    m_selection = {start, m_text.byteOffset(cursor.selectionEnd()) - start};
}

void QtPlayerHost::takeSpeedFromBox(const QString& text) {
    std::lock_guard lock(m_mutex);
    m_speedText = toGbk(text);
}

} // namespace tastoria
