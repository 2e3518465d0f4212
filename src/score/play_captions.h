#pragma once

#include "score/player_host.h"

#include <mutex>

namespace tastoria {

// The two menu items that show the playback state. The caption of the "&P." item is also the
// state that togglePlay decides by: "&P.停止演奏" means a playback is running. The quick-switch
// item follows its own rules (it still reads "     停止演奏" during the ten-second tail).
//
// Thread safety: any thread; the state and the caption the host is told change together.
class PlayCaptions {
public:
    explicit PlayCaptions(PlayerHost& host) : m_host(host) {}

    void showPlaying(); // "&P.停止演奏"
    void showStopped(); // "&P.自动演奏"
    bool showsPlaying() const;

    void showQuickSwitchPlaying(); // "     停止演奏"
    void showQuickSwitchStopped(); // "     自动演奏"

private:
    PlayerHost& m_host;
    mutable std::mutex m_mutex;
    bool m_playing = false;
};

} // namespace tastoria
