#pragma once

#include "score/player_host.h"
#include "ui/score/score_box_text.h"

#include <QObject>
#include <functional>
#include <mutex>

class QAction;
class QComboBox;
class QPlainTextEdit;

namespace tastoria {

// The main window as auto-play sees it (see PlayerHost): the score edit box "曲谱编辑框", the
// speed box "速度", the auto-play item of the score-box menu and the quick-switch item.
//
// The getters answer from a copy of the widgets' state. The copy follows the user's edits and
// selections in the widgets (on the GUI thread) and every setter (on any thread); setters then
// post the widget change to the GUI thread, where posted changes are applied in call order.
// While a posted change is being applied, the widgets' own change signals do not feed back into
// the copy, which may already hold later values. Growing selections are scrolled into view.
class QtPlayerHost : public QObject, public PlayerHost {
    Q_OBJECT

public:
    QtPlayerHost(QPlainTextEdit& editor, QComboBox& speedBox, QAction& playItem,
                 QAction& quickSwitchItem);

    std::string editorText() const override;
    void setEditorText(std::string text) override;
    EditorSelection editorSelection() const override;
    void setEditorSelection(EditorSelection selection) override;
    void setEditorReadOnly(bool readOnly) override;
    std::string speedText() const override;
    void setPlayCaption(std::string_view caption) override;
    void setQuickSwitchCaption(std::string_view caption) override;

private:
    void post(std::function<void()> change);
    void replaceEditorText(const QString& text);
    void takeTextFromEditor();
    void takeSelectionFromEditor();
    void takeSpeedFromBox(const QString& text);

    QPlainTextEdit& m_editor;
    QAction& m_playItem;
    QAction& m_quickSwitchItem;
    bool m_applyingPosted = false; // GUI thread only

    mutable std::mutex m_mutex;
    ScoreBoxText m_text;
    EditorSelection m_selection;
    std::string m_speedText;
};

} // namespace tastoria
