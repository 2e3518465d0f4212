#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tastoria {

// A selection of the score edit box, in bytes of its GBK text.
struct EditorSelection {
    std::size_t start = 0;
    std::size_t length = 0;
};

// The main window as auto-play sees it: the score edit box "曲谱编辑框", the speed box "速度"
// and the two menu items that start and stop playback. Text is GBK bytes and positions count
// bytes of it; the window maps them to its own character offsets.
//
// Thread safety: ScorePlayer calls these from the GUI thread and from its playback threads. No
// call may wait for the GUI thread, which may be blocked in togglePlay waiting for the playback
// thread to end:
// - the getters answer from a copy that the window keeps current, and return what the last
//   setter set even before the widget shows it;
// - the setters update that copy and post the widget change to the GUI thread. Posted changes
//   are applied in the order of the calls, whichever thread made them (post calls made on the
//   GUI thread too, rather than applying them at once ahead of earlier posted ones).
class PlayerHost {
public:
    virtual ~PlayerHost() = default;

    virtual std::string editorText() const = 0;
    virtual void setEditorText(std::string text) = 0;

    // A selection that reaches past the end of the text ends at the end.
    virtual EditorSelection editorSelection() const = 0;
    virtual void setEditorSelection(EditorSelection selection) = 0;

    virtual void setEditorReadOnly(bool readOnly) = 0;

    // The text of the speed box: the step time in milliseconds, read at every step.
    virtual std::string speedText() const = 0;

    // Caption of the auto-play item of the score-box menu: "&P.自动演奏" or "&P.停止演奏".
    virtual void setPlayCaption(std::string_view caption) = 0;

    // Caption of the quick-switch menu item: "     自动演奏" or "     停止演奏".
    virtual void setQuickSwitchCaption(std::string_view caption) = 0;
};

} // namespace tastoria
