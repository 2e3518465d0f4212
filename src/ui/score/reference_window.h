#pragma once

#include <QWidget>

class QMenu;
class QPlainTextEdit;

namespace tastoria {

// The window "曲谱参照 -- 在此窗口也可以直接进行演奏": a large, resizable copy of the score for
// reading while playing by hand. Its text box "曲谱编辑框" (its own, named like the main
// window's) holds the copy and is changed only by setScoreText; it never takes the keyboard
// focus, so keys pressed here play notes instead of editing it. The transparent label
// "透明标签1" over the text takes the focus whenever the text is clicked, and its right click
// opens the menu "字体" ("字体设置", "刷新显示"); the mouse wheel over it scrolls the text.
//
// Opens with a 600 × 458 client area. The text box stays 18 pixels narrower and 38 shorter than
// the window's outer size, the label 45 narrower and 38 shorter (both within the client area).
// The font is this window's own; the main window's box keeps its font. GUI thread.
class ReferenceWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 600;
    static constexpr int ClientHeight = 458;

    explicit ReferenceWindow(QWidget* parent = nullptr);

    void setScoreText(const QString& text);
    QPlainTextEdit& textBox() const { return *m_text; }
    QWidget& focusLabel() const { return *m_label; }
    QMenu& fontMenu() const { return *m_fontMenu; }

    static QString caption();

signals:
    // "刷新显示": the copy is to be taken again.
    void refreshRequested();
    void activated();
    void deactivated();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeControls();
    void chooseFont();

    QPlainTextEdit* m_text;
    QWidget* m_label;
    QMenu* m_fontMenu;
};

} // namespace tastoria
