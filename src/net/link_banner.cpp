/*
 * Steps the banner through its captions one per tick, hiding the box on the first tick and after
 * the last caption.
 */
#include "net/link_banner.h"

#include "text/gbk.h"

namespace tastoria {

bool isWebAddress(std::string_view target) {
    const std::string lower = asciiLower(target);
    return lower.starts_with("http://") || lower.starts_with("https://");
}

std::optional<BannerEntry> LinkBanner::tick() {
    if (!m_started) {
        m_started = true;
        return std::nullopt;
    }
    // The end resets the position to 0 and hides the box for one tick; with no captions every
    // later tick hides it.
    if (m_position >= m_links.captions.size()) {
        m_position = 0;
        return std::nullopt;
    }
    BannerEntry entry{m_links.captions[m_position], {}};
    if (m_position < m_links.targets.size() && isWebAddress(m_links.targets[m_position])) {
        entry.target = m_links.targets[m_position];
    }
    ++m_position;
    return entry;
}

} // namespace tastoria
