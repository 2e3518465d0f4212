/*
 * Keeps two marks per key: a lasting guide and a flash that ends kFlashMs after it is set. Flash
 * times come from one clock, started at the first resize. The setters report whether a repaint is
 * needed. expire() clears the flashes that are due, and msToNextExpiry says when to call it next.
 * face() picks each key's colour.
 */
#include "ui/keyboard/key_guide.h"

#include <algorithm>

namespace tastoria {

void KeyGuideMarks::resize(std::size_t keys) {
    // Resizing drops every mark. The clock is started only once, so all flash end times stay on
    // one time base.
    m_marks.assign(keys, Marks{});
    if (!m_clock.isValid()) {
        m_clock.start();
    }
}

bool KeyGuideMarks::setGuide(std::size_t index, KeyGuide guide) {
    if (index >= m_marks.size() || m_marks[index].guide == guide) {
        return false;
    }
    m_marks[index].guide = guide;
    return true;
}

KeyGuide KeyGuideMarks::guide(std::size_t index) const {
    return index < m_marks.size() ? m_marks[index].guide : KeyGuide::None;
}

bool KeyGuideMarks::setFlash(std::size_t index, KeyFlash flash) {
    if (index >= m_marks.size()) {
        return false;
    }
    Marks& marks = m_marks[index];
    const bool changed = marks.flash != flash;
    marks.flash = flash;
    // Setting a flash again restarts its time: a flash set at 1000 ms ends at 1000 + kFlashMs.
    marks.flashEndsMs = flash == KeyFlash::None ? 0 : m_clock.elapsed() + kFlashMs;
    // A repeated flash other than None still reports true, because its end time moved. Clearing a
    // key that is already clear reports false.
    return changed || flash != KeyFlash::None;
}

KeyFlash KeyGuideMarks::flash(std::size_t index) const {
    return index < m_marks.size() ? m_marks[index].flash : KeyFlash::None;
}

std::vector<std::size_t> KeyGuideMarks::expire() {
    std::vector<std::size_t> expired;
    const qint64 now = m_clock.isValid() ? m_clock.elapsed() : 0;
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        if (m_marks[i].flash != KeyFlash::None && m_marks[i].flashEndsMs <= now) {
            m_marks[i].flash = KeyFlash::None;
            expired.push_back(i);
        }
    }
    return expired;
}

int KeyGuideMarks::msToNextExpiry() const {
    qint64 next = -1;
    for (const Marks& marks : m_marks) {
        // Flashes ending at 1300 and 1200 ms, with the clock at 1250, give max(0, 1200 - 1250) =
        // 0, so an overdue flash asks for expire() at once.
        if (marks.flash != KeyFlash::None && (next < 0 || marks.flashEndsMs < next)) {
            next = marks.flashEndsMs;
        }
    }
    if (next < 0) {
        return -1;
    }
    return static_cast<int>(std::max<qint64>(0, next - m_clock.elapsed()));
}

QColor KeyGuideMarks::face(std::size_t index, bool pressed, const GuideColours& colours) const {
    if (index >= m_marks.size()) {
        return {};
    }
    const Marks& marks = m_marks[index];
    // A flash outranks both the pressed state and the guide. A pressed key without a flash, or a
    // key with no guide, gets a default, invalid QColor.
    if (marks.flash == KeyFlash::Right) {
        return colours.right;
    }
    if (marks.flash == KeyFlash::Wrong) {
        return colours.wrong;
    }
    if (pressed) {
        return {};
    }
    switch (marks.guide) {
    case KeyGuide::Next:
        return colours.next;
    case KeyGuide::AfterNext:
        return colours.afterNext;
    case KeyGuide::None:
        break;
    }
    return {};
}

} // namespace tastoria
