/*
 * Builds the non-modal key-map editor and carries values between its fields and KeyMapEditing. The
 * constructor lays out a grid, loads the engine's description and shows any pending own-file note
 * in the status line; showKey later fills the key label and the note box from a KeyChoice.
 * Confirming and saving read the label's tag and the note box's text, convert them to GBK and hand
 * them to KeyMapEditing. Loading and saving go through chooseFile, which remembers the folder of
 * the last chosen file, and the engine's GBK replies come back as warning boxes through tell.
 */
#include "ui/keyboard/key_map_editor_window.h"

#include "keyboard/key_map_editing.h"
#include "ui/frame/engine_texts.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/message_box.h"
#include "ui/frame/plain_text_box.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tastoria {
namespace {

// The edited key's tag lives as a dynamic property on the key label: showKey writes it and keyTag
// reads it back, so before the first showKey keyTag gives an empty string.
const char* const kTagProperty = "tag";

QPushButton* makeButton(QWidget* parent, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(caption);
    // Not auto-default, so none of these buttons becomes the default button when it takes the
    // focus.
    button->setAutoDefault(false);
    return button;
}

} // namespace

QString KeyMapEditorWindow::caption() {
    return tr("VKB按键MIDI映射修改");
}

KeyMapEditorWindow::KeyMapEditorWindow(QWidget* parent, KeyMapEditing& editing, QString dataFolder)
    : QWidget(parent, Qt::Window), m_editing(editing), m_folder(std::move(dataFolder)),
      m_key(new QLabel(this)), m_notes(new QComboBox(this)), m_description(new PlainTextBox(this)),
      m_status(new QLabel(this)) {
    setObjectName(QStringLiteral("按键定义"));
    setWindowTitle(caption());
    // Every way out (confirm, cancel, Escape, the close box) destroys the window, so
    // KeyMapEditor's QPointer goes null and its next open builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);

    m_key->setObjectName(QStringLiteral("键"));
    m_key->setTextFormat(Qt::PlainText);
    m_key->setMinimumWidth(40);
    m_notes->setObjectName(QStringLiteral("组合框1"));
    m_notes->setEditable(true);
    // The user may type a note that is not in the list; noteText reads that typed text, and
    // NoInsert keeps it from being added as an item.
    m_notes->setInsertPolicy(QComboBox::NoInsert);
    m_notes->setMaxVisibleItems(16);
    m_description->setObjectName(QStringLiteral("编辑框2"));
    // Tab moves on to the next control instead of typing a tab into the description.
    m_description->setTabChangesFocus(true);

    QPushButton* load = makeButton(this, tr("加载定义文件"));
    QPushButton* save = makeButton(this, tr("保存定义文件"));
    QPushButton* confirm = makeButton(this, tr("确认修改"));
    QPushButton* help = makeButton(this, tr("？帮助"));
    QPushButton* cancel = makeButton(this, tr("取消操作"));
    connect(load, &QPushButton::clicked, this, &KeyMapEditorWindow::loadFile);
    connect(save, &QPushButton::clicked, this, &KeyMapEditorWindow::saveFile);
    connect(confirm, &QPushButton::clicked, this, &KeyMapEditorWindow::confirm);
    connect(help, &QPushButton::clicked, this, &KeyMapEditorWindow::showHelp);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    auto* group = new QGroupBox(tr("说明"), this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(4, 2, 4, 4);
    groupLayout->addWidget(m_description);

    m_status->setObjectName(QStringLiteral("状态栏"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->hide();

    // The buttons stand one under the other at the right, each as wide as the widest caption.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    grid->addWidget(new QLabel(tr("键:"), this), 0, 0);
    grid->addWidget(m_key, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("MIDI:"), this), 0, 2);
    grid->addWidget(m_notes, 0, 3);
    // The description group spans rows 1 to 4 of columns 0 to 3, beside the five buttons of column
    // 4; the status line takes row 5 across all five columns.
    grid->addWidget(group, 1, 0, 4, 4);
    int row = 0;
    for (QPushButton* button : {load, save, confirm, help, cancel}) {
        grid->addWidget(button, row++, 4);
    }
    grid->addWidget(m_status, 5, 0, 1, 5);
    // The note box takes the extra width and the group's last row the extra height.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(4, 1);
    // Called only once the layout is complete, since it reads the layout's minimum size.
    fitToContents();

    m_description->setPlainText(fromGbk(m_editing.description()));
    // An edit confirmed in an earlier opening may have moved the edits to the user's own file.
    showStatus(engineText(m_editing.takeOwnFileNote()));
}

// The design's client area, or more where the skin's captions need it: no caption is cut.
void KeyMapEditorWindow::fitToContents() {
    const QSize needed = layout()->totalMinimumSize();
    // Fixed, so the user cannot resize it: a layout needing 320 × 150 gives a 320 × 157 window.
    setFixedSize(std::max(ClientWidth, needed.width()), std::max(ClientHeight, needed.height()));
}

// Escape cancels, as in the program's dialogs; the fields leave it to the window.
void KeyMapEditorWindow::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape closes; with a modifier held the key goes on to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KeyMapEditorWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        // A style change can change the controls' minimum sizes, so the window is fitted again.
        fitToContents();
    }
}

void KeyMapEditorWindow::showStatus(const QString& text) {
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    // Refitted so the window grows for a long wrapped status text and shrinks back when the line
    // is hidden.
    fitToContents();
}

void KeyMapEditorWindow::showKey(const KeyChoice& choice) {
    m_key->setText(fromGbk(choice.caption));
    m_key->setProperty(kTagProperty, QString::fromStdString(choice.keyTag));
    m_notes->clear();
    for (const std::string& note : choice.notes) {
        m_notes->addItem(QString::fromStdString(note));
    }
    // A choice with no selected note shows no item as chosen.
    m_notes->setCurrentIndex(choice.selected ? static_cast<int>(*choice.selected) : -1);
}

QString KeyMapEditorWindow::keyTag() const {
    return m_key->property(kTagProperty).toString();
}

std::string KeyMapEditorWindow::noteText() const {
    return toGbk(m_notes->currentText());
}

std::string KeyMapEditorWindow::descriptionText() const {
    return toGbk(m_description->toPlainText());
}

void KeyMapEditorWindow::confirm() {
    // close then destroys the window, as it is deleted on close.
    m_editing.confirm(keyTag().toStdString(), noteText(), descriptionText());
    close();
}

void KeyMapEditorWindow::showHelp() {
    tellUser(this, QMessageBox::Information, tr("帮助"),
             tr("双击软件上的,模拟键盘对应按键,即可进行对应的映射定义!   "));
}

void KeyMapEditorWindow::loadFile() {
    const QString path = chooseFile(false);
    if (path.isEmpty()) {
        return;
    }
    // The engine's reply is always shown; afterwards only the description is refreshed, while the
    // key and note fields keep what they showed.
    tell(m_editing.loadFile(QFile::encodeName(path).toStdString()));
    m_description->setPlainText(fromGbk(m_editing.description()));
}

void KeyMapEditorWindow::saveFile() {
    // The entry on screen is stored before the dialog opens, so the saved file holds it even when
    // it was never confirmed.
    m_editing.storeCurrentKey(keyTag().toStdString(), noteText());
    if (const std::string note = m_editing.takeOwnFileNote(); !note.empty()) {
        // Only a non-empty note is shown, so an earlier status text is not cleared here.
        showStatus(engineText(note));
    }
    const QString path = chooseFile(true);
    if (path.isEmpty()) {
        return;
    }
    tell(m_editing.saveFile(QFile::encodeName(path).toStdString(), descriptionText()));
}

QString KeyMapEditorWindow::chooseFile(bool save) {
    QFileDialog dialog(this, save ? tr("请填写欲存为的定义文件名") : tr("请选择欲加载的定义文件"),
                       m_folder, tr("VKB按键MIDI映射文件 (*.vmi)"));
    dialog.setObjectName(QStringLiteral("通用对话框"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("vmi"));
    // A cancelled dialog or one with no selection gives an empty path, which loadFile and saveFile
    // take as doing nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    const QString chosen = dialog.selectedFiles().front();
    // The next dialog opens in the folder of this file.
    m_folder = QFileInfo(chosen).absolutePath();
    return chosen;
}

void KeyMapEditorWindow::tell(const std::string& gbkText) {
    tellUser(this, QMessageBox::Warning, tr("提示"), engineText(gbkText));
}

} // namespace tastoria
