#pragma once

#include "score/page_cleanup.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace tastoria {

// The cleanup window "Tastoria软件曲谱去乱码专用工具" (560 × 635): it turns the rich text (HTML)
// of the clipboard, as copied from a forum page, into the plain note lines without the forum's
// hidden interference characters, ready to paste into the score box.
//
// Its controls carry their captions as object names: the working text "文本区" (at least
// 500 × 200), the buttons "转换(追加)", "转换(覆盖)", "复制到剪贴板", "预览曲谱 ", "清空内容",
// the line tools "分析超链接", "清除空行", "清除多余", "增加空行", the check boxes of
// CleanupOptions ("屏蔽图片" … "屏蔽下划线", "屏蔽字体属性" setting or clearing its six at once,
// "启用图片过滤"), the fields "查找" and "替换" with "使用正则语法", "开始替换" and "恢复默认".
//
// Every change of the working text is one undo step of the text area, so nothing a button does
// is lost. A clipboard without HTML gets the alert "剪贴版不存在超文本数据！" and leaves the text
// as it was, for both convert buttons. With "启用图片过滤" on, converting leaves the text as it
// was. GUI thread.
class CleanupWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 560;
    static constexpr int ClientHeight = 635;

    explicit CleanupWindow(QWidget* parent = nullptr);

    static QString title();
    static QString noHtmlAlert();

    // What the check boxes ask for.
    CleanupOptions options() const;

    // The buttons' work, callable without a click.
    void convertClipboard(bool append);
    void copyToClipboard();
    void showPreview();
    void replaceMatches();
    void restoreDefaults();

    // The working text with every match of find replaced (all of them, without regard to
    // letter case). With asRegularExpression find is a regular expression and replacement may
    // name what it matched as a script does ("$&", "$1" … "$99", "$$" for a dollar sign);
    // otherwise both are literal text. nullopt, with error set, for a find text that is no valid
    // regular expression; an empty find text changes nothing.
    static std::optional<QString> replaced(const QString& text, const QString& find,
                                           const QString& replacement, bool asRegularExpression,
                                           QString* error = nullptr);

private:
    QWidget* buildButtons();
    QWidget* buildCheckBoxes();
    QWidget* buildFindAndReplace();
    QWidget* buildInstructions();
    // Named by the design text, captioned in the interface's language.
    QCheckBox* addCheckBox(const char* designText, bool checked);
    void addButton(QLayout* layout, const char* designText, std::function<void()> action);
    // Replaces the working text as one undo step.
    void setWorkingText(const QString& text);
    void applyLineTool(std::string (*tool)(std::string_view));
    void setFontAttributeBoxes(bool checked);

    QPlainTextEdit* m_text = nullptr;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_replacement = nullptr;
    std::map<QString, QCheckBox*> m_boxes;
    std::map<QString, bool> m_defaults;
    QString m_lastHtml;
};

} // namespace tastoria
