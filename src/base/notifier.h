#pragma once

#include <string_view>

namespace tastoria {

// Short notices for the user that need no answer: a balloon beside the tray icon, or, where the
// desktop has no tray, a short-lived notice inside the main window, so that no notice is lost.
//
// Thread safety: show may be called from any thread, the GUI thread and workers alike. It must
// return without waiting for the GUI thread (which may itself be waiting for the caller, for
// example while a playback is being stopped); an implementation posts the notice to the GUI
// thread and returns.
class Notifier {
public:
    virtual ~Notifier() = default;

    // Shows text (GBK bytes, the design's words exactly) with icon 0 or icon 1.
    virtual void show(std::string_view text, int icon) = 0;
};

} // namespace tastoria
