// Time from a key event entering the application to the keyboard picture painted with the next
// chord lit, in a wait-mode practice: the press goes through the application event filter and
// the live keyboard to the practice thread, which grades it and posts the next chord; the GUI
// thread lights its keys and the picture repaints. Measured until the paint event in which the
// next chord's key shows lit has run. Run under Xvfb (QT_QPA_PLATFORM=xcb with a DISPLAY) for
// the figure of a real window system; offscreen when QT_QPA_PLATFORM is unset.
#include "support/window_program.h"
#include "ui/keyboard/keyboard_picture.h"
#include "ui/practice/practice_controls.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QWindow>
#include <algorithm>
#include <chrono>

namespace tastoria {
namespace {

constexpr int kPresses = 2000;
constexpr std::uint32_t kXKeycodeQ = 24;
constexpr std::uint32_t kXKeycodeW = 25;
constexpr int kVkQ = 81;
constexpr int kVkW = 87;

double percentile(const std::vector<double>& sorted, double fraction) {
    return sorted[static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1))];
}

void sendKey(QWindow* window, std::uint32_t keycode, bool press) {
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, 0, Qt::NoModifier, keycode, 0,
                    0, QString());
    QCoreApplication::sendEvent(window, &event);
}

// Notes the time of every paint of the picture that shows the awaited key as next.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(KeyboardPicture& picture) : m_picture(picture) {
        picture.installEventFilter(this);
    }
    void await(const QString& key) {
        m_key = key;
        m_painted = false;
    }
    bool painted() const { return m_painted; }
    std::chrono::steady_clock::time_point when() const { return m_when; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_picture && event->type() == QEvent::Paint && !m_painted &&
            m_picture.guide(m_key) == KeyGuide::Next) {
            // The paint runs after this filter returns: note it once it has.
            m_picture.removeEventFilter(this);
            QCoreApplication::sendEvent(watched, event);
            m_picture.installEventFilter(this);
            m_when = std::chrono::steady_clock::now();
            m_painted = true;
            return true;
        }
        return false;
    }

private:
    KeyboardPicture& m_picture;
    QString m_key;
    bool m_painted = false;
    std::chrono::steady_clock::time_point m_when;
};

void BM_KeyToNextChordLit(benchmark::State& state) {
    bench::WindowProgram program;
    if (!program.active()) {
        state.SkipWithError("the main window did not become active");
        return;
    }
    MainProgram& main = program.program();
    auto* box = main.window().control<QPlainTextEdit>(QStringLiteral("曲谱编辑框"));
    QString score;
    for (int i = 0; i < kPresses + 2; ++i) {
        score += QLatin1Char(i % 2 == 0 ? 'q' : 'w');
    }
    box->setPlainText(score);
    box->setTextCursor(QTextCursor(box->document()));
    PracticeControls& practice = main.practice();
    if (!practice.start()) {
        state.SkipWithError("the practice did not start");
        return;
    }
    KeyboardPicture& picture = *main.window().keyboardPicture();
    const QString q = KeyboardPicture::keyName(kVkQ);
    const QString w = KeyboardPicture::keyName(kVkW);
    QElapsedTimer bound;
    bound.start();
    while (picture.guide(q) != KeyGuide::Next && bound.elapsed() < 5000) {
        QCoreApplication::processEvents();
    }
    QWindow* window = main.window().windowHandle();
    PaintWatch watch(picture);
    std::vector<double> millis;
    millis.reserve(kPresses);
    for (auto _ : state) {
        for (int i = 0; i < kPresses; ++i) {
            const bool onQ = i % 2 == 0;
            watch.await(onQ ? w : q);
            const auto start = std::chrono::steady_clock::now();
            sendKey(window, onQ ? kXKeycodeQ : kXKeycodeW, true);
            bound.restart();
            while (!watch.painted() && bound.elapsed() < 5000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            if (!watch.painted()) {
                state.SkipWithError("the next chord was never painted lit");
                return;
            }
            millis.push_back(
                std::chrono::duration<double, std::milli>(watch.when() - start).count());
            sendKey(window, onQ ? kXKeycodeQ : kXKeycodeW, false);
        }
    }
    practice.stop();
    std::sort(millis.begin(), millis.end());
    state.counters["median_ms"] = percentile(millis, 0.5);
    state.counters["p99_ms"] = percentile(millis, 0.99);
    state.counters["max_ms"] = millis.back();
}
BENCHMARK(BM_KeyToNextChordLit)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tastoria

int main(int argc, char** argv) {
    return tastoria::bench::runWindowBenchmarks(argc, argv);
}
