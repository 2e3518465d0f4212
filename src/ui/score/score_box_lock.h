#pragma once

class QPlainTextEdit;

namespace tastoria {

// Locks the score box (read-only) or opens it for typing, and shows which at a glance: a locked
// box has no text cursor and the desktop's read-only look (the window colour behind its text);
// its text can still be selected with the mouse and copied. An open box is an ordinary editor.
void setScoreBoxLocked(QPlainTextEdit& box, bool locked);

} // namespace tastoria
