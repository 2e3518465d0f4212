#include "updater/updater_window.h"

#include "ui/skin/interface_look.h"

#include <QEvent>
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
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void UpdaterWindow::tick() {
    m_status->setText(m_phase ? QStringLiteral("卐 正在进行数据更新，请稍候......")
                              : QStringLiteral("卍 正在进行数据更新，请稍候......"));
    m_phase = !m_phase;
}

void UpdaterWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        reportFirstActivation();
    }
}

void UpdaterWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_everActivated) {
        QTimer::singleShot(0, this, &UpdaterWindow::reportFirstActivation);
    }
}

void UpdaterWindow::reportFirstActivation() {
    if (!m_everActivated) {
        m_everActivated = true;
        emit firstActivated();
    }
}

} // namespace tastoria
