/*
 * Wires the box menu's editing items to the box widget "曲谱编辑框", with one method for each item. The
 * two emptying commands share one confirmation question and one undoable emptying step. "新建曲谱"
 * then resets the caption and may return the key map to its software definition with a notice.
 * Whether or not the user confirmed, it then hands the box to ScoreBoxControls to unlock.
 */
#include "ui/score/score_box_editing.h"

#include "base/notifier.h"
#include "keyboard/key_map.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/main_window.h"
#include "ui/frame/message_box.h"
#include "ui/score/box_font_dialog.h"
#include "ui/score/score_box_controls.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace tastoria {
namespace {

// The icon number for Notifier::show; ScoreMidiControls::notify passes the same 1 for its
// information notices.
constexpr int kNoticeIcon = 1;

} // namespace

ScoreBoxEditing::ScoreBoxEditing(MainWindow& window, ScoreBoxControls& boxControls, KeyMap& keyMap,
                                 Notifier& notifier)
    : m_window(window), m_boxControls(boxControls), m_keyMap(keyMap), m_notifier(notifier),
      m_box(window.builtControl<QPlainTextEdit>(QStringLiteral("曲谱编辑框"))) {
    const QString boxMenu = QStringLiteral("曲谱框");
    // Each design text is paired with the member it triggers; a text that does not match an item
    // of the box menu makes the lookup return null and trips the assertion.
    const std::pair<const char*, void (ScoreBoxEditing::*)()> commands[] = {
        {"撤销", &ScoreBoxEditing::undo},
        {"复制", &ScoreBoxEditing::copy},
        {"粘贴", &ScoreBoxEditing::paste},
        {"全选", &ScoreBoxEditing::selectAll},
        {"清空", &ScoreBoxEditing::clear},
        {"新建曲谱", &ScoreBoxEditing::newScore},
        {"T&.字体设置", &ScoreBoxEditing::chooseFont},
    };
    for (const auto& [text, command] : commands) {
        QAction* action = window.menus().action(boxMenu, QString::fromUtf8(text));
        Q_ASSERT(action != nullptr);
        connect(action, &QAction::triggered, this, command);
    }
}

void ScoreBoxEditing::undo() {
    // The box takes the focus first, so the keyboard stays with it after the menu closes; a locked
    // box gets no undo, since typing could not change it either.
    m_box.setFocus();
    if (!m_box.isReadOnly()) {
        m_box.undo();
    }
}

void ScoreBoxEditing::copy() {
    // No read-only check: a locked box still lets the mouse select text, and copying that
    // selection changes nothing.
    m_box.setFocus();
    m_box.copy();
}

void ScoreBoxEditing::paste() {
    m_box.setFocus();
    if (!m_box.isReadOnly()) {
        m_box.paste();
    }
}

void ScoreBoxEditing::selectAll() {
    m_box.selectAll();
}

void ScoreBoxEditing::clear() {
    if (confirmEmptying()) {
        emptyBox();
    }
}

void ScoreBoxEditing::newScore() {
    if (confirmEmptying()) {
        emptyBox();
        // The box holds no score file any more: the caption loses the old score's name.
        m_window.setWindowTitle(m_window.baseCaption());
        // The key-map question is asked only after the box was emptied, so declining it still
        // leaves a new, empty score.
        if (askUser(&m_window, QMessageBox::Question, tr("询问"),
                    tr("是否需要软件自动进行按键定义初始化操作？     "),
                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            m_keyMap.returnToSoftwareDefinition();
            m_notifier.show(gbk("按键定义信息已完成初始化刷新操作！"), kNoticeIcon);
        }
    }
    // Outside the if: a cancelled confirmation still unlocks the box and stops a running
    // auto-play.
    m_boxControls.unlock();
}

void ScoreBoxEditing::chooseFont() {
    BoxFontDialog::chooseFor(&m_window, m_box);
}

bool ScoreBoxEditing::confirmEmptying() {
    // Only Ok counts as consent; any other answer leaves the box as it is.
    return askUser(&m_window, QMessageBox::Warning, tr("提示"),
                   tr("本次操作将清除曲谱框中的内容，请确认是否继续！   "),
                   QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

// An edit of the document rather than a replacement of it, so that "撤销" brings the text back.
void ScoreBoxEditing::emptyBox() {
    QTextCursor cursor(m_box.document());
    cursor.select(QTextCursor::Document);
    // On an already empty box nothing is removed and the undo history gains no text to restore.
    cursor.removeSelectedText();
}

} // namespace tastoria
