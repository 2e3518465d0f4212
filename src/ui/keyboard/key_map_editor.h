#pragma once

#include "keyboard/key_map_editing.h"
#include "ui/keyboard/key_map_editor_window.h"

#include <QObject>
#include <QPointer>

namespace tastoria {

class MainWindow;

// Opens the key-map editor (see KeyMapEditorWindow): the item "&D.按键定义" of the menu
// "V&.功能" opens it with no key chosen, and a double-click on a key of the keyboard picture
// (one of the 60 key labels or Enter's lower label "标签68") runs editKeyUnderMouse. One editor
// window at a time: while it is open, a double-click fills it again for the new key. GUI thread.
class KeyMapEditor : public QObject {
    Q_OBJECT

public:
    // dataFolder: where its file dialogs open first (the folder of the definition files).
    KeyMapEditor(MainWindow& window, KeyMapEditingServices services, QString dataFolder);
    ~KeyMapEditor() override;

    // Opens the window (brought forward when it is open already).
    KeyMapEditorWindow& open();
    // The editor for the picture's label of that design name; other names are ignored.
    void editKeyUnderMouse(const QString& labelName);

    // nullptr while the window is closed.
    KeyMapEditorWindow* window() const { return m_editor; }

private:
    MainWindow& m_window;
    KeyMapEditing m_editing;
    QString m_dataFolder;
    QPointer<KeyMapEditorWindow> m_editor;
};

} // namespace tastoria
