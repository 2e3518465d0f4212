#pragma once

#include "net/link_banner.h"
#include "net/online_counter.h"

#include <QObject>
#include <memory>
#include <string>

class QLabel;
class QTimer;

namespace tastoria {

struct AppState;
class LinkLabel;
class MainWindow;

// The middle of the main window's bottom line: the users-online label "键盘处理" and the link
// banner "超级链接框" above it in the same place. The timer "在线人数" asks the counter service
// for the count every OnlineCounter::kPeriodMs (see OnlineCounter), the first time at the
// window's creation; the timer "链接广告" moves the banner on every LinkBanner::kPeriodMs (see
// LinkBanner). A click on a banner with a target opens it in the desktop's browser. Without a
// counter service nothing is asked and the label keeps its first caption; the banner runs all
// the same, with the entries of the update page once a check has read them.
//
// GUI thread; the counter's worker reaches the label through setOnlineCaption, which posts.
class OnlineLine : public QObject, public OnlineCounterHost {
    Q_OBJECT

public:
    OnlineLine(MainWindow& window, AppState& state);
    ~OnlineLine() override;

    // The window's creation: the counter's first visit.
    void start();
    // Shutdown: stops both timers, lets no count through any more and waits for the counter.
    void stop();

    void setBannerLinks(BannerLinks links) { m_banner.setLinks(std::move(links)); }
    void bannerTick();
    void counterTick();

    void setOnlineCaption(std::string caption) override;

    LinkBanner& banner() { return m_banner; }
    OnlineCounter* counter() { return m_counter.get(); }

private:
    QLabel& m_label;
    LinkLabel& m_link;
    QTimer* m_counterTimer; // "在线人数"
    QTimer* m_bannerTimer;  // "链接广告"
    LinkBanner m_banner;
    std::unique_ptr<OnlineCounter> m_counter;
};

} // namespace tastoria
