/*
 * Drives the status line. The banner timer starts at once and each tick shows or hides the link
 * label. The counter timer runs only when a counter service address is found, and each tick asks
 * OnlineCounter to work. setOnlineCaption posts its label update to this object's thread through a
 * queued call.
 */
#include "ui/frame/online_line.h"

#include "app/app_state.h"
#include "base/paths.h"
#include "net/service_addresses.h"
#include "ui/frame/engine_texts.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/frame/link_label.h"
#include "ui/frame/main_window.h"

#include <QLabel>
#include <QTimer>

namespace tastoria {

OnlineLine::OnlineLine(MainWindow& window, AppState& state)
    : m_label(window.builtControl<QLabel>(QStringLiteral("键盘处理"))),
      m_link(window.builtControl<LinkLabel>(QStringLiteral("超级链接框"))),
      m_counterTimer(new QTimer(this)), m_bannerTimer(new QTimer(this)) {
    m_counterTimer->setObjectName(QStringLiteral("在线人数"));
    m_counterTimer->setInterval(OnlineCounter::kPeriodMs);
    connect(m_counterTimer, &QTimer::timeout, this, &OnlineLine::counterTick);
    m_bannerTimer->setObjectName(QStringLiteral("链接广告"));
    m_bannerTimer->setInterval(LinkBanner::kPeriodMs);
    connect(m_bannerTimer, &QTimer::timeout, this, &OnlineLine::bannerTick);
    m_bannerTimer->start();
    // An empty address leaves m_counter null, so counterTick and stop skip the counter.
    const std::string service = serviceAddress(NetworkService::Counter, state.userIni,
                                               resourcesDirectory() + "/services.ini");
    if (!service.empty()) {
        m_counter = std::make_unique<OnlineCounter>(state.http, service, *this);
        m_counterTimer->start();
    }
}

OnlineLine::~OnlineLine() {
    // Both timers and the counter are stopped before the members are destroyed.
    stop();
}

void OnlineLine::start() {
    // Asks for a count at once instead of waiting a full period.
    counterTick();
}

void OnlineLine::stop() {
    m_counterTimer->stop();
    m_bannerTimer->stop();
    if (m_counter) {
        m_counter->stop();
    }
}

void OnlineLine::counterTick() {
    if (m_counter) {
        m_counter->tick();
    }
}

void OnlineLine::bannerTick() {
    const std::optional<BannerEntry> entry = m_banner.tick();
    // With no entry this tick, the link stays hidden until one comes.
    if (!entry) {
        m_link.hide();
        return;
    }
    m_link.setLink(fromGbk(entry->caption), QUrl(fromGbk(entry->target)));
    m_link.show();
}

void OnlineLine::setOnlineCaption(std::string caption) {
    QMetaObject::invokeMethod(
        this, [this, caption = std::move(caption)] { m_label.setText(engineText(caption)); },
        Qt::QueuedConnection);
}

} // namespace tastoria
