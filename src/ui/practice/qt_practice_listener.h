#pragma once

#include "score/practice_session.h"

#include <QObject>
#include <functional>

namespace tastoria {

class MidiOut;

// The practice's listener on the window's side: every notice from the practice thread is posted
// to the GUI thread and there emitted as a signal, in the order it came; nothing waits for the
// GUI thread. Metronome clicks are sent at once, on the practice thread, so they keep time.
class QtPracticeListener : public QObject, public PracticeListener {
    Q_OBJECT

public:
    explicit QtPracticeListener(MidiOut& midi);

    void showChords(std::optional<std::size_t> chord, const std::vector<int>& next,
                    const std::vector<int>& afterNext) override;
    void showStep(std::size_t textStart, std::size_t textEnd) override;
    void noteHeard(int pitch, bool right) override;
    void click(bool accent) override;
    void speedChanged(int percent) override;
    void runFinished(const PracticeRunResult& result) override;
    void practiceEnded() override;

signals:
    // chord: the index of the next chord, -1 for none.
    void chordsShown(qint64 chord, const std::vector<int>& next,
                     const std::vector<int>& afterNext);
    void stepShown(std::size_t textStart, std::size_t textEnd);
    void noteJudged(int pitch, bool right);
    void speedShown(int percent);
    void runResult(const PracticeRunResult& result);
    void ended();

private:
    void post(std::function<void()> emitter);

    MidiOut& m_midi;
};

} // namespace tastoria
