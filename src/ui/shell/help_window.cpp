/*
 * Shows the shipped help pages in a top-level window of its own, built around one text browser
 * whose link clicks are routed by hand.
 */
#include "ui/shell/help_window.h"

#include <QDesktopServices>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tastoria {

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("使用说明"));
    setWindowTitle(tr("使用说明"));
    m_browser->setObjectName(QStringLiteral("帮助页"));
    // A shipped page or a section of one opens here; a web address is the desktop's to open.
    m_browser->setOpenLinks(false);
    // Each link is resolved against the page shown, so a relative link or a bare "#section"
    // becomes a full address. A local file loads in the browser and anything else goes to the
    // desktop.
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl target = m_browser->source().resolved(link);
        if (target.isLocalFile()) {
            m_browser->setSource(target);
        } else {
            QDesktopServices::openUrl(target);
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(Width, Height);
}

void HelpWindow::showPage(const QUrl& page) {
    m_browser->setSource(page);
    show();
    raise();
    activateWindow();
}

QUrl HelpWindow::page() const {
    return m_browser->source();
}

} // namespace tastoria
