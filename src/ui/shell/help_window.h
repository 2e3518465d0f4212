#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace tastoria {

// The shipped help page in a window of the program's own, for a desktop that has no program to
// open it with: "使用说明", not modal, a text browser whose links move within the page and
// between the shipped pages; a web address is handed to the desktop (which may open nothing).
// GUI thread.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int Width = 640;
    static constexpr int Height = 520;

    explicit HelpWindow(QWidget* parent);

    // Shows page (a shipped page, with an optional #section) in front.
    void showPage(const QUrl& page);
    QUrl page() const;

private:
    QTextBrowser* m_browser;
};

} // namespace tastoria
