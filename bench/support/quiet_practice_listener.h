#pragma once

#include "score/practice_session.h"

namespace tastoria {

// A practice that listens and does nothing with what it is told: the benches time the session
// and the key path, not what a window would draw.
class QuietPracticeListener : public PracticeListener {
public:
    void showChords(std::optional<std::size_t>, const std::vector<int>&,
                    const std::vector<int>&) override {}
    void showStep(std::size_t, std::size_t) override {}
    void noteHeard(int, bool) override {}
    void click(bool) override {}
    void speedChanged(int) override {}
    void runFinished(const PracticeRunResult&) override {}
    void practiceEnded() override {}
};

} // namespace tastoria
