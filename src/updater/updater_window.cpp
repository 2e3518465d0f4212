/*
 * Builds the updater's fixed-size status window. From creation on, a repeating timer swaps the
 * label between two waiting texts. showOutcome stops that timer and puts the wrapped result text
 * in their place, and the helper's first-activation signal is relayed as the window's own.
 */
#include "updater/updater_window.h"

#include "ui/frame/first_activation.h"
#include "ui/skin/interface_look.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tastoria {

UpdaterWindow::UpdaterWindow(QWidget* parent)
    : QWidget(parent), m_status(new QLabel(this)), m_timer(new QTimer(this)) {
    setWindowTitle(QString());
    setFixedSize(Width, Height);
    m_status->setObjectName(QStringLiteral("标签1"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setFont(interfaceFont(10.5));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    m_timer->setObjectName(QStringLiteral("时钟1"));
    m_timer->setInterval(kAnimationMs);
    connect(m_timer, &QTimer::timeout, this, &UpdaterWindow::tick);
    m_timer->start();
    // The helper's signal is relayed, so callers connect only to UpdaterWindow::firstActivated.
    connect(new FirstActivation(*this), &FirstActivation::firstActivated, this,
            &UpdaterWindow::firstActivated);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres the window on the primary screen's available area; with no screen it keeps its
        // default place.
        move(screen->availableGeometry().center() - rect().center());
    }
}

void UpdaterWindow::tick() {
    m_status->setText(m_phase ? tr("卐 正在进行数据更新，请稍候......")
                              : tr("卍 正在进行数据更新，请稍候......"));
    // The flag flips after each text, so the two texts alternate every kAnimationMs.
    m_phase = !m_phase;
}

void UpdaterWindow::showOutcome(const QString& text) {
    m_timer->stop();
    // Wrapping is turned on only for the outcome, whose texts can be wider than the window.
    m_status->setWordWrap(true);
    m_status->setText(text);
}

} // namespace tastoria
