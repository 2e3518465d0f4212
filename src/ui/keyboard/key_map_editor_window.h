#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace tastoria {

struct KeyChoice;
class KeyMapEditing;

// The key-map editor "VKB按键MIDI映射修改" (client area 295 × 157, or more where the skin's
// captions need it; not modal): the key being edited (`键`, its virtual-key code kept as the
// label's tag), the note to bind (`组合框1`, whose text is what is written), the description
// (`编辑框2` in the group "说明"), the buttons "加载定义文件", "保存定义文件", "确认修改", "？帮助"
// and "取消操作", and a status line. It shows the engine's choice and hands the user's entries
// to KeyMapEditing; file dialogs and message boxes are its own. It lives until "确认修改",
// "取消操作", Escape or its close box. GUI thread.
class KeyMapEditorWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 295;
    static constexpr int ClientHeight = 157;

    // dataFolder: where the file dialogs open first.
    KeyMapEditorWindow(QWidget* parent, KeyMapEditing& editing, QString dataFolder);

    // Shows the key and its note choice; the description stays as it is.
    void showKey(const KeyChoice& choice);
    // The status line at the bottom ("状态栏"), shown while it has a text.
    void showStatus(const QString& text);
    QString keyTag() const;

    static QString caption();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitToContents();
    void confirm();
    void showHelp();
    void loadFile();
    void saveFile();
    QString chooseFile(bool save);
    void tell(const std::string& gbkText);
    std::string noteText() const;
    std::string descriptionText() const;

    KeyMapEditing& m_editing;
    QString m_folder; // where the last file dialog ended
    QLabel* m_key;
    QComboBox* m_notes;
    QPlainTextEdit* m_description;
    QLabel* m_status;
};

} // namespace tastoria
