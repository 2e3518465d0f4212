/*
 * Tells the host which caption each menu item shows, under the mutex, so the play flag that
 * showsPlaying reads never disagrees with the last play caption sent.
 */
#include "score/play_captions.h"

#include "score/player_texts.h"

namespace tastoria {

void PlayCaptions::showPlaying() {
    std::lock_guard lock(m_mutex);
    m_playing = true;
    m_host.setPlayCaption(player_text::playCaptionStop());
}

void PlayCaptions::showStopped() {
    std::lock_guard lock(m_mutex);
    m_playing = false;
    m_host.setPlayCaption(player_text::playCaptionStart());
}

bool PlayCaptions::showsPlaying() const {
    std::lock_guard lock(m_mutex);
    return m_playing;
}

// Quick-switch captions leave m_playing as it is.
void PlayCaptions::showQuickSwitchPlaying() {
    std::lock_guard lock(m_mutex);
    m_host.setQuickSwitchCaption(player_text::quickSwitchCaptionStop());
}

void PlayCaptions::showQuickSwitchStopped() {
    std::lock_guard lock(m_mutex);
    m_host.setQuickSwitchCaption(player_text::quickSwitchCaptionStart());
}

} // namespace tastoria
