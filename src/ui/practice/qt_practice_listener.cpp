/*
 * Lets the practice thread notify the GUI. Each notice except click is copied into a lambda and
 * queued to this object's thread, where the matching signal is emitted. Because the lambdas hold
 * copies of the vectors and the result, the caller's data may go away as soon as the call returns.
 */
#include "ui/practice/qt_practice_listener.h"

#include "app/metronome_click.h"

namespace tastoria {

QtPracticeListener::QtPracticeListener(MidiOut& midi) : m_midi(midi) {}

void QtPracticeListener::post(std::function<void()> emitter) {
    // Queued to this object's thread and run in posting order; the caller never blocks.
    QMetaObject::invokeMethod(this, std::move(emitter), Qt::QueuedConnection);
}

void QtPracticeListener::showChords(std::optional<std::size_t> chord,
                                    const std::vector<int>& next,
                                    const std::vector<int>& afterNext) {
    // The optional index becomes -1 when there is no chord, since signals take a plain number.
    const qint64 index = chord ? static_cast<qint64>(*chord) : -1;
    post([this, index, next, afterNext] { emit chordsShown(index, next, afterNext); });
}

void QtPracticeListener::showStep(std::size_t textStart, std::size_t textEnd) {
    post([this, textStart, textEnd] { emit stepShown(textStart, textEnd); });
}

void QtPracticeListener::noteHeard(int pitch, bool right) {
    post([this, pitch, right] { emit noteJudged(pitch, right); });
}

void QtPracticeListener::click(bool accent) {
    // Played directly on the calling thread, without queuing, so the click is not delayed by the
    // GUI.
    metronomeClick(m_midi, accent);
}

void QtPracticeListener::speedChanged(int percent) {
    post([this, percent] { emit speedShown(percent); });
}

void QtPracticeListener::runFinished(const PracticeRunResult& result) {
    post([this, result] { emit runResult(result); });
}

void QtPracticeListener::practiceEnded() {
    post([this] { emit ended(); });
}

} // namespace tastoria
