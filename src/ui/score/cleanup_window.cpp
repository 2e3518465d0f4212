/*
 * Builds the cleanup dialog from four stacked panels and keeps its check boxes in m_boxes, keyed
 * by their untranslated caption, which is also their object name, with their starting states in
 * m_defaults for restoreDefaults. Converting reads the clipboard's HTML, keeps it in m_lastHtml
 * for the preview, and runs cleanPage with the options read from the boxes. The line tools and
 * find-and-replace work on the text area's plain text. Every result goes through setWorkingText,
 * so each one is a single undo step.
 */
#include "ui/score/cleanup_window.h"

#include "score/cleanup_line_tools.h"
#include "ui/frame/plain_text_box.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

namespace tastoria {
namespace {

// The check boxes in the window's order, with their defaults.
struct BoxDef {
    // The untranslated caption, marked for translation in CleanupWindow's context; it also serves
    // as the box's key in m_boxes and its object name.
    const char* caption;
    bool checked;
};
// The grid takes the boxes in this order, four to a row, except "使用正则语法", which goes into the
// find-and-replace row; only "屏蔽干扰码" and "使用正则语法" start checked.
constexpr BoxDef kBoxes[] = {
    {QT_TRANSLATE_NOOP("tastoria::CleanupWindow", "屏蔽图片"), false},
    {QT_TRANSLATE_NOOP("tastoria::CleanupWindow", "屏蔽超链接"), false},
    {QT_TRANSLATE_NOOP("tastoria::CleanupWindow", "屏蔽对象"), false},
    {QT_TRANSLATE_NOOP("tastoria::CleanupWindow", "屏蔽文字"), false},
    {QT_TRANSLATE_NOOP("tastoria::CleanupWindow", "启用图片过滤"), false},
    {QT_TRANSLATE_NOOP("tastoria::CleanupWindow", "屏蔽字体属性"), false},
    {QT_TRANSLATE_NOOP("tastoria::CleanupWindow", "屏蔽干扰码"), true},
    {QT_TRANSLATE_NOOP("tastoria::CleanupWindow", "屏蔽字颜色"), false},
    {QT_TRANSLATE_NOOP("tastoria::CleanupWindow", "屏蔽字体尺寸"), false},
    {QT_TRANSLATE_NOOP("tastoria::CleanupWindow", "屏蔽字体类型"), false},
    {QT_TRANSLATE_NOOP("tastoria::CleanupWindow", "屏蔽粗体"), false},
    {QT_TRANSLATE_NOOP("tastoria::CleanupWindow", "屏蔽斜体"), false},
    {QT_TRANSLATE_NOOP("tastoria::CleanupWindow", "屏蔽下划线"), false},
    {QT_TRANSLATE_NOOP("tastoria::CleanupWindow", "使用正则语法"), true},
};
// The six boxes that "屏蔽字体属性" sets or clears together; each text must match a caption in kBoxes,
// since m_boxes.at throws for an unknown key.
constexpr const char* kFontAttributeBoxes[] = {"屏蔽字颜色", "屏蔽字体尺寸", "屏蔽字体类型",
                                               "屏蔽粗体",   "屏蔽斜体",     "屏蔽下划线"};
constexpr int kBoxColumns = 4;

// Keys and object names come from the UTF-8 design text rather than from the translation, so
// lookups work in any interface language.
QString caption(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// What "$&", "$1" … "$99" and "$$" in a replacement stand for in one match, as a page's script
// reads them; any other "$" is itself.
QString expandedReplacement(const QString& replacement, const QRegularExpressionMatch& match) {
    // Numbers past captureCount are not group references, so "$5" against a pattern with three
    // groups stays literal text.
    const int groups = match.regularExpression().captureCount();
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        const QChar next = i + 1 < replacement.size() ? replacement[i + 1] : QChar();
        if (c != u'$') {
            out += c;
        } else if (next == u'$') {
            out += u'$';
            ++i;
        } else if (next == u'&') {
            out += match.captured(0);
            ++i;
        } else if (next.isDigit()) {
            // Two digits are tried first and taken only when they name an existing group: with
            // three groups "$12" gives group 1 followed by a literal "2", while with twelve groups
            // it gives group 12.
            const QChar after = i + 2 < replacement.size() ? replacement[i + 2] : QChar();
            const int two = after.isDigit() ? next.digitValue() * 10 + after.digitValue() : -1;
            if (two >= 1 && two <= groups) {
                out += match.captured(two);
                i += 2;
            } else if (next.digitValue() >= 1 && next.digitValue() <= groups) {
                out += match.captured(next.digitValue());
                ++i;
            } else {
                // "$0", or a digit past the last group, keeps the "$" here and lets the digit be
                // copied on the next pass.
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

CleanupWindow::CleanupWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(title());
    setWindowTitle(title());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_text = new PlainTextBox(this);
    m_text->setObjectName(QStringLiteral("文本区"));
    m_text->setMinimumSize(500, 200);

    auto* layout = new QVBoxLayout(this);
    // The text area gets stretch 1, so resizing the window grows only it while the panels below
    // keep their height.
    layout->addWidget(m_text, 1);
    layout->addWidget(buildButtons());
    layout->addWidget(buildCheckBoxes());
    layout->addWidget(buildFindAndReplace());
    layout->addWidget(buildInstructions());
    resize(ClientWidth, ClientHeight);
}

QString CleanupWindow::title() {
    return tr("Tastoria软件曲谱去乱码专用工具");
}

QString CleanupWindow::noHtmlAlert() {
    return tr("剪贴版不存在超文本数据！");
}

QWidget* CleanupWindow::buildButtons() {
    auto* rows = new QWidget(this);
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* clipboardRow = new QHBoxLayout;
    // QT_TR_NOOP only marks the caption; addButton translates it for display and keeps the raw
    // text as the object name.
    addButton(clipboardRow, QT_TR_NOOP("转换(追加)"), [this] { convertClipboard(true); });
    addButton(clipboardRow, QT_TR_NOOP("转换(覆盖)"), [this] { convertClipboard(false); });
    addButton(clipboardRow, QT_TR_NOOP("复制到剪贴板"), [this] { copyToClipboard(); });
    addButton(clipboardRow, QT_TR_NOOP("预览曲谱 "), [this] { showPreview(); });
    // Clearing also goes through setWorkingText, so an emptied text can be brought back with undo.
    addButton(clipboardRow, QT_TR_NOOP("清空内容"), [this] { setWorkingText({}); });
    auto* lineRow = new QHBoxLayout;
    // The line tools take and return UTF-8 std::string; applyLineTool converts on both sides.
    addButton(lineRow, QT_TR_NOOP("分析超链接"), [this] { applyLineTool(markLinkLines); });
    addButton(lineRow, QT_TR_NOOP("清除空行"), [this] { applyLineTool(removeEmptyLines); });
    addButton(lineRow, QT_TR_NOOP("清除多余"), [this] { applyLineTool(keepOneEmptyLine); });
    addButton(lineRow, QT_TR_NOOP("增加空行"), [this] { applyLineTool(addEmptyLines); });
    layout->addLayout(clipboardRow);
    layout->addLayout(lineRow);
    return rows;
}

QWidget* CleanupWindow::buildCheckBoxes() {
    auto* boxes = new QWidget(this);
    auto* grid = new QGridLayout(boxes);
    grid->setContentsMargins(0, 0, 0, 0);
    int index = 0;
    for (const BoxDef& def : kBoxes) {
        QCheckBox* box = addCheckBox(def.caption, def.checked);
        // The index advances only for boxes that are placed, so the thirteen grid boxes fill rows
        // of 4, 4, 4 and 1 with no gap where "使用正则语法" would have been.
        if (box->objectName() != QStringLiteral("使用正则语法")) {
            grid->addWidget(box, index / kBoxColumns, index % kBoxColumns);
            ++index;
        }
    }
    // clicked is emitted only for the user's click, not for setChecked, so restoreDefaults
    // resetting "屏蔽字体属性" does not rewrite the six boxes it controls.
    connect(m_boxes.at(QStringLiteral("屏蔽字体属性")), &QCheckBox::clicked, this,
            &CleanupWindow::setFontAttributeBoxes);
    return boxes;
}

QWidget* CleanupWindow::buildFindAndReplace() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_find = new QLineEdit(row);
    m_find->setObjectName(QStringLiteral("查找"));
    m_replacement = new QLineEdit(row);
    m_replacement->setObjectName(QStringLiteral("替换"));
    layout->addWidget(new QLabel(tr("查找"), row));
    layout->addWidget(m_find, 1);
    layout->addWidget(new QLabel(tr("替换"), row));
    layout->addWidget(m_replacement, 1);
    // The box was created by buildCheckBoxes and left out of its grid, so this builder must run
    // after that one; adding the box to this layout moves it into this row.
    layout->addWidget(m_boxes.at(QStringLiteral("使用正则语法")));
    addButton(layout, QT_TR_NOOP("开始替换"), [this] { replaceMatches(); });
    addButton(layout, QT_TR_NOOP("恢复默认"), [this] { restoreDefaults(); });
    return row;
}

QWidget* CleanupWindow::buildInstructions() {
    auto* label = new QLabel(tr("去乱码工具使用说明：\n"
                                "1. 在网页上选中曲谱，复制；\n"
                                "2. 点击“转换（追加）”或“转换（覆盖）”；\n"
                                "3. 点击“复制到剪贴板”；\n"
                                "4. 将程序切换到曲谱界面，粘贴到曲谱框中。"),
                             this);
    label->setObjectName(QStringLiteral("去乱码工具使用说明"));
    label->setWordWrap(true);
    return label;
}

// Named by its design text (the key of m_boxes), captioned in the interface's language.
QCheckBox* CleanupWindow::addCheckBox(const char* designText, bool checked) {
    const QString name = caption(designText);
    auto* box = new QCheckBox(tr(designText), this);
    box->setObjectName(name);
    box->setChecked(checked);
    m_boxes[name] = box;
    m_defaults[name] = checked;
    return box;
}

void CleanupWindow::addButton(QLayout* layout, const char* designText,
                              std::function<void()> action) {
    auto* button = new QPushButton(tr(designText), this);
    button->setObjectName(caption(designText));
    // Turned off so that none of these buttons becomes the dialog's default and is pressed by
    // Enter.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, std::move(action));
    layout->addWidget(button);
}

CleanupOptions CleanupWindow::options() const {
    // Looks each box up by its design text; a text that is not a key of m_boxes makes map::at
    // throw std::out_of_range.
    auto checked = [this](const char* text) {
        return m_boxes.at(caption(text))->isChecked();
    };
    CleanupOptions options;
    options.dropImages = checked("屏蔽图片");
    options.dropLinks = checked("屏蔽超链接");
    options.dropObjects = checked("屏蔽对象");
    options.dropText = checked("屏蔽文字");
    options.dropInterference = checked("屏蔽干扰码");
    options.dropColors = checked("屏蔽字颜色");
    options.dropSizes = checked("屏蔽字体尺寸");
    options.dropFaces = checked("屏蔽字体类型");
    options.dropBold = checked("屏蔽粗体");
    options.dropItalic = checked("屏蔽斜体");
    options.dropUnderline = checked("屏蔽下划线");
    return options;
}

// Image-filter mode would filter against a base address that the window has no field for;
// until it has one, converting in that mode leaves the text alone.
void CleanupWindow::convertClipboard(bool append) {
    if (m_boxes.at(QStringLiteral("启用图片过滤"))->isChecked()) {
        return;
    }
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    // Missing mime data, data without HTML and empty HTML all count as no HTML.
    const QString html = copied != nullptr && copied->hasHtml() ? copied->html() : QString();
    if (html.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, tr("提示"), noHtmlAlert(), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    // Stored only after the check, so the preview keeps showing the last page that was actually
    // converted.
    m_lastHtml = html;
    // cleanPage works on UTF-8 std::string, hence the conversion on both sides.
    const QString text = QString::fromStdString(cleanPage(html.toStdString(), options()));
    // Appending puts the new text right after the old one with no separator.
    setWorkingText(append ? m_text->toPlainText() + text : text);
}

void CleanupWindow::copyToClipboard() {
    // Copies through the text area's own selection, so the whole text is copied and stays selected
    // afterwards.
    m_text->selectAll();
    m_text->copy();
}

void CleanupWindow::showPreview() {
    // Each click opens a new non-modal preview that deletes itself when closed; before any
    // conversion the page it shows is empty.
    auto* preview = new QDialog(this);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setObjectName(QStringLiteral("预览曲谱"));
    preview->setWindowTitle(tr("预览曲谱"));
    auto* browser = new QTextBrowser(preview);
    browser->setOpenExternalLinks(true);
    browser->setHtml(m_lastHtml);
    auto* layout = new QVBoxLayout(preview);
    layout->addWidget(browser);
    // 560 × 423, since 635 × 2 / 3 is rounded down in integers.
    preview->resize(ClientWidth, ClientHeight * 2 / 3);
    preview->show();
}

void CleanupWindow::replaceMatches() {
    QString error;
    const std::optional<QString> text =
        replaced(m_text->toPlainText(), m_find->text(), m_replacement->text(),
                 m_boxes.at(QStringLiteral("使用正则语法"))->isChecked(), &error);
    if (!text) {
        QMessageBox box(QMessageBox::Warning, tr("提示"),
                        tr("查找内容不是有效的正则表达式：") + error, QMessageBox::Ok, this);
        box.exec();
        return;
    }
    setWorkingText(*text);
}

void CleanupWindow::restoreDefaults() {
    for (const auto& [text, box] : m_boxes) {
        box->setChecked(m_defaults.at(text));
    }
    m_find->clear();
    m_replacement->clear();
}

std::optional<QString> CleanupWindow::replaced(const QString& text, const QString& find,
                                               const QString& replacement, bool asRegularExpression,
                                               QString* error) {
    // In literal mode the find text is escaped, so characters such as "." or "(" match themselves;
    // both modes ignore letter case.
    const QRegularExpression pattern(asRegularExpression ? find : QRegularExpression::escape(find),
                                     QRegularExpression::CaseInsensitiveOption);
    if (!pattern.isValid()) {
        if (error != nullptr) {
            *error = pattern.errorString();
        }
        return std::nullopt;
    }
    // An empty pattern matches at every position; returning here keeps the replacement from being
    // inserted between every pair of characters.
    if (find.isEmpty()) {
        return text;
    }
    QString out;
    qsizetype copied = 0;
    // Copies the text between matches, then the replacement for each match; e.g. find "a" with
    // replacement "b" on "Aba" matches at 0 and 2 and gives "bbb".
    for (QRegularExpressionMatchIterator matches = pattern.globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        out += text.mid(copied, match.capturedStart() - copied);
        // In literal mode the replacement goes in as typed, so "$1" stays "$1".
        out += asRegularExpression ? expandedReplacement(replacement, match) : replacement;
        copied = match.capturedEnd();
    }
    out += text.mid(copied);
    return out;
}

void CleanupWindow::setWorkingText(const QString& text) {
    // Select-all and insert inside one edit block form a single undo step, whereas setPlainText
    // would clear the undo history.
    QTextCursor cursor(m_text->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
}

void CleanupWindow::applyLineTool(std::string (*tool)(std::string_view)) {
    setWorkingText(QString::fromStdString(tool(m_text->toPlainText().toStdString())));
}

void CleanupWindow::setFontAttributeBoxes(bool checked) {
    // Called with the state after the click, so all six boxes end up matching "屏蔽字体属性".
    for (const char* text : kFontAttributeBoxes) {
        m_boxes.at(caption(text))->setChecked(checked);
    }
}

} // namespace tastoria
