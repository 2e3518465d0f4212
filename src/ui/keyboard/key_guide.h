#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <vector>

namespace tastoria {

// Practice's marks on a key, apart from its pressed (lit) state: whether it belongs to the chord
// to play next or to the one after it, and a short flash after a strike that was right or wrong.
enum class KeyGuide { None, Next, AfterNext };
enum class KeyFlash { None, Right, Wrong };

// The colours of practice's marks. A skin may set any of them ([keyboard] next, after-next,
// right, wrong); a colour it leaves out keeps the program's own.
struct GuideColours {
    QColor next{32, 112, 224};
    QColor afterNext{132, 172, 236}; // the same blue, fainter
    QColor right{40, 176, 72};
    QColor wrong{216, 44, 44};

    bool operator==(const GuideColours&) const = default;
};

// The guide and flash of every key of one picture, by the picture's own key index. A flash lasts
// kFlashMs and then goes by itself (expire); a new flash on the same key starts it again.
// What a key shows: a flash over the pressed colour, the pressed colour over the guide.
class KeyGuideMarks {
public:
    static constexpr int kFlashMs = 220;

    void resize(std::size_t keys);

    // True when the mark changed.
    bool setGuide(std::size_t index, KeyGuide guide);
    KeyGuide guide(std::size_t index) const;
    bool setFlash(std::size_t index, KeyFlash flash);
    KeyFlash flash(std::size_t index) const;

    // The keys whose flash has run out, now back to no flash.
    std::vector<std::size_t> expire();
    // Milliseconds until the next flash runs out; -1 when none is on.
    int msToNextExpiry() const;

    // The face a key is drawn with, or an invalid colour when practice marks nothing on it.
    QColor face(std::size_t index, bool pressed, const GuideColours& colours) const;

private:
    struct Marks {
        KeyGuide guide = KeyGuide::None;
        KeyFlash flash = KeyFlash::None;
        qint64 flashEndsMs = 0;
    };
    std::vector<Marks> m_marks;
    QElapsedTimer m_clock;
};

} // namespace tastoria
