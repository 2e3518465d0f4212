/*
 * Runs update checks. run fetches the page, saves it and judges it. judge reads the version and
 * decides between newer and not newer. start runs run on a worker and passes the result to done.
 * stop sets the stop flag before joining the workers, and the destructor calls stop, so no worker
 * outlives the members it uses.
 */
#include "net/update_check.h"

#include "net/http_client.h"
#include "text/file_bytes.h"

namespace tastoria {

UpdateCheck::UpdateCheck(HttpClient& http, std::string serverBase, std::string savedPage,
                         std::string ownVersion)
    : m_http(http), m_serverBase(std::move(serverBase)), m_savedPage(std::move(savedPage)),
      m_ownVersion(std::move(ownVersion)) {}

UpdateCheck::~UpdateCheck() {
    stop();
}

std::string UpdateCheck::pageUrl() const {
    return m_serverBase + std::string(kUpdatePagePath);
}

UpdateCheckResult UpdateCheck::run() {
    const std::string page = m_http.fetchPage(pageUrl());
    // The page is saved whatever it holds, including an empty reply, before it is judged.
    writeFileAtomically(m_savedPage, page);
    return judge(page);
}

UpdateCheckResult UpdateCheck::judge(std::string_view pageBytes) {
    const UpdatePage page = UpdatePage::read(pageBytes);
    UpdateCheckResult result;
    // The result returns with its default Failed outcome and no version.
    if (page.failed()) {
        return result;
    }
    result.version = page.version;
    if (page.hasBannerLinks()) {
        result.bannerLinks = page.bannerLinks();
    }
    if (page.isNewerThan(m_ownVersion)) {
        result.outcome = UpdateCheckResult::Outcome::Newer;
        // Stays empty when archiveUrlFrom refuses the reference.
        result.archiveUrl = page.archiveUrlFrom(pageUrl()).value_or("");
    } else {
        result.outcome = UpdateCheckResult::Outcome::NotNewer;
        // exchange returns the previous value: the first NotNewer check gets false and sets the
        // flag, and every later one gets true.
        result.showNotNewerBox = m_noUpdateSeen.exchange(true);
    }
    return result;
}

void UpdateCheck::start(Done done) {
    if (m_stopped) {
        return;
    }
    m_workers.start([this, done = std::move(done)] {
        UpdateCheckResult result = run();
        // The flag is read after the check returns, so a check that ends after stop() hands
        // nothing on.
        if (!m_stopped && done) {
            done(std::move(result));
        }
    });
}

void UpdateCheck::stop() {
    // The flag is set before joining, so workers that finish during the join skip done.
    m_stopped = true;
    m_workers.joinAll();
}

} // namespace tastoria
