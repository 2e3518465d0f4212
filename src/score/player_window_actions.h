#pragma once

#include "score/live_performance.h"
#include "score/notation_tokens.h"
#include "score/window_actions.h"

namespace tastoria {

// The player's reading of a window: note tokens sound their keys, control words change
// transposition, instrument, octave and pedals, CR LF is consumed as one unit, anything else is
// a rest. Every window other than CR LF first marks notesSinceRelease, recognised or not.
//
// Where the plain reading of the notation makes scores sound plainly wrong, the player reads:
// - a transposition word (‘调C#*’) moves the scan onto its own last byte, the "*", so its note
//   name is not read again as a key: the word is consumed in one step;
// - an instrument word is a window that contains "乐" and, after leading white space, begins
//   with a digit, so a window that merely reaches a later ‘5乐’ neither selects entry 0 nor
//   swallows the notes before it, and the lone "乐" read after ‘5乐’ does not undo it.
class PlayerWindowActions : public WindowActions {
public:
    explicit PlayerWindowActions(LivePerformance& performance) : m_performance(performance) {}

    std::optional<std::size_t> interpret(std::string_view window) override;

private:
    void run(PerformanceWord word);

    LivePerformance& m_performance;
};

} // namespace tastoria
