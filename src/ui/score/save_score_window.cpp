/*
 * Shows a modal, fixed-size dialog that writes into the caller's nickname and category strings
 * while it is open. The edit box pushes every change into the nickname at once. The radio buttons
 * feed updateCategory, which confirmSave runs again before it calls the caller's confirm and
 * accepts. Cancel only rejects.
 */
#include "ui/score/save_score_window.h"

#include "library/score_file.h"
#include "ui/frame/engine_texts.h"
#include "ui/frame/gbk_qstring.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tastoria {

SaveScoreWindow::SaveScoreWindow(QWidget* parent, std::string& nickname, std::string& category,
                                 std::function<void()> confirm)
    : QDialog(parent), m_nickname(nickname), m_category(category), m_confirm(std::move(confirm)) {
    setObjectName(QStringLiteral("作者昵称及难度分类设置"));
    setWindowTitle(tr("作者昵称及难度分类设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(ClientWidth, ClientHeight);

    auto* prompt = new QLabel(tr("  请输入您的呢称,此信息将在载入曲谱时被程序显示。"
                                 "当然,您也可以不设置此项,直接留空。"),
                              this);
    prompt->setObjectName(QStringLiteral("标签1"));
    prompt->setWordWrap(true);
    prompt->setGeometry(8, 4, 261, 32);

    // Starts from the caller's nickname, converted from GBK. Each keystroke writes the whole text
    // back as GBK.
    m_nicknameBox = new QLineEdit(fromGbk(nickname), this);
    m_nicknameBox->setObjectName(QStringLiteral("编辑框1"));
    m_nicknameBox->setGeometry(8, 38, 261, 22);
    connect(m_nicknameBox, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_nickname = toGbk(text); });

    auto* group = new QGroupBox(tr("难度分类"), this);
    group->setObjectName(QStringLiteral("分组框1"));
    group->setGeometry(8, 64, 186, 58);
    // Two buttons per row: i = 0…3 are placed at (8,18), (96,18), (8,37) and (96,37).
    // ScoreFile::categories() is indexed for all four, so it needs at least four entries.
    for (std::size_t i = 0; i < m_categoryButtons.size(); ++i) {
        auto* button = new QRadioButton(engineText(ScoreFile::categories()[i]), group);
        button->setObjectName(QStringLiteral("单选框") + QString::number(i + 1));
        button->setGeometry(8 + static_cast<int>(i % 2) * 88, 18 + static_cast<int>(i / 2) * 19, 84,
                            18);
        connect(button, &QRadioButton::clicked, this, &SaveScoreWindow::updateCategory);
        m_categoryButtons[i] = button;
    }
    // The first category is checked at the start, but m_category is set only by a click or by
    // confirming.
    m_categoryButtons[0]->setChecked(true);

    auto* confirmButton = new QPushButton(tr("确认"), this);
    confirmButton->setObjectName(QStringLiteral("按钮1"));
    confirmButton->setGeometry(202, 70, 67, 24);
    confirmButton->setDefault(true);
    connect(confirmButton, &QPushButton::clicked, this, &SaveScoreWindow::confirmSave);

    auto* cancelButton = new QPushButton(tr("取消"), this);
    cancelButton->setObjectName(QStringLiteral("按钮2"));
    cancelButton->setGeometry(202, 98, 67, 24);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The buttons are looked at in order; the first one checked gives the category, and the others
// are cleared.
void SaveScoreWindow::updateCategory() {
    bool found = false;
    for (std::size_t i = 0; i < m_categoryButtons.size(); ++i) {
        QRadioButton* button = m_categoryButtons[i];
        if (!found && button->isChecked()) {
            m_category = ScoreFile::categories()[i];
            found = true;
        } else if (button->isChecked()) {
            // An auto-exclusive radio button cannot be unchecked with setChecked(false), so
            // exclusivity is turned off for the moment it takes.
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }
}

void SaveScoreWindow::confirmSave() {
    // Runs first, so that confirm sees the checked category even when no button was clicked; with
    // no click it is the first category.
    updateCategory();
    m_confirm();
    // Closes only after confirm has returned, and exec gives Accepted.
    accept();
}

} // namespace tastoria
