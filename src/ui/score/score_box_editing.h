#pragma once

#include <QObject>

class QPlainTextEdit;

namespace tastoria {

class KeyMap;
class MainWindow;
class Notifier;
class ScoreBoxControls;

// The editing commands of the score box menu "曲谱框": "撤销", "复制", "粘贴", "全选", "清空",
// "新建曲谱" and "&Q.更多..." → "T&.字体设置".
//
// Undo, copy and paste are the box's own operations, run on the box after it has taken the
// keyboard focus; no keystroke is made up for them, so nothing reaches the performance controls
// (no Ctrl steps the transposition or moves a pedal). Undo and paste change a locked box no more
// than typing would. "全选" selects the whole text. "清空" empties the box after the question
// "本次操作将清除曲谱框中的内容，请确认是否继续！   "; the emptying can be undone. "新建曲谱"
// asks the same question, empties the box on OK and then offers to return the key map to the
// software definition; answered or not, the box is unlocked afterwards (as "编辑" does, so a
// running auto-play stops). The font command gives the box the face, size, style and colour the
// user chooses. GUI thread.
class ScoreBoxEditing : public QObject {
    Q_OBJECT

public:
    ScoreBoxEditing(MainWindow& window, ScoreBoxControls& boxControls, KeyMap& keyMap,
                    Notifier& notifier);

    void undo();
    void copy();
    void paste();
    void selectAll();
    void clear();
    void newScore();
    void chooseFont();

private:
    bool confirmEmptying();
    void emptyBox();

    MainWindow& m_window;
    ScoreBoxControls& m_boxControls;
    KeyMap& m_keyMap;
    Notifier& m_notifier;
    QPlainTextEdit& m_box;
};

} // namespace tastoria
