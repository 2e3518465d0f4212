#include "ui/keyboard/key_map_editor.h"

#include "ui/frame/main_window.h"
#include "ui/keyboard/key_map_editor_window.h"
#include "ui/keyboard/keyboard_picture.h"

#include <QAction>

namespace tastoria {
namespace {

// The label of a double-click: a key's own label, Enter's lower label, or none of the keys.
std::optional<EditedLabel> editedLabel(const QString& name) {
    if (name == QStringLiteral("标签68")) {
        return EditedLabel::lowerEnterLabel();
    }
    const QString prefix = QStringLiteral("按键");
    if (!name.startsWith(prefix)) {
        return std::nullopt;
    }
    bool isNumber = false;
    const int vk = name.mid(prefix.size()).toInt(&isNumber);
    return isNumber ? std::optional(EditedLabel::keyLabel(vk)) : std::nullopt;
}

} // namespace

KeyMapEditor::KeyMapEditor(MainWindow& window, KeyMapEditingServices services, QString dataFolder)
    : m_window(window), m_editing(std::move(services)), m_dataFolder(std::move(dataFolder)) {
    QAction* opener =
        window.menus().action(QStringLiteral("V&.功能"), QStringLiteral("&D.按键定义"));
    Q_ASSERT(opener != nullptr);
    connect(opener, &QAction::triggered, this, [this] { open(); });
    connect(window.keyboardPicture(), &KeyboardPicture::doubleClicked, this,
            &KeyMapEditor::editKeyUnderMouse);
}

KeyMapEditor::~KeyMapEditor() {
    delete m_editor;
}

KeyMapEditorWindow& KeyMapEditor::open() {
    if (m_editor == nullptr) {
        m_editor = new KeyMapEditorWindow(&m_window, m_editing, m_dataFolder);
        // Over the main window, where the user is looking, not at the screen's corner.
        m_editor->adjustSize();
        QRect place(QPoint(0, 0), m_editor->size());
        place.moveCenter(m_window.frameGeometry().center());
        m_editor->move(place.topLeft());
    }
    m_editor->show();
    m_editor->raise();
    m_editor->activateWindow();
    return *m_editor;
}

void KeyMapEditor::editKeyUnderMouse(const QString& labelName) {
    const std::optional<EditedLabel> label = editedLabel(labelName);
    if (!label) {
        return;
    }
    // A window being created applies the remembered file again first; the choice shows the map
    // after that.
    KeyMapEditorWindow& editor = open();
    editor.showKey(m_editing.chooseKey(*label));
}

} // namespace tastoria
