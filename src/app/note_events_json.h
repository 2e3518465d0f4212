#pragma once

#include "app/score_trace.h"

#include <string>

namespace tastoria {

// A trace as JSON for a player outside the program (the score server's web page), which sends
// each message to a General MIDI synth at its time:
//
//   {"endMs":12150,"events":[[0,192,0,0],[150,144,60,127],...]}
//
// Each event is [milliseconds since the start, status byte, first data byte, second data byte]:
// the packed short message split low byte first, as the MIDI device splits it. Times keep their
// fractions ("12.5"); endMs is when the playback ended, after its ringing tail. The text is
// ASCII.
std::string noteEventsJson(const ScoreTrace& trace);

} // namespace tastoria
