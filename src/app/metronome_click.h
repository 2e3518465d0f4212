#pragma once

namespace tastoria {

class MidiOut;

// The General MIDI percussion notes of the practice metronome: a high wood block for the first
// click of a count-in, a low one for every other click.
inline constexpr int kAccentClickNote = 76;
inline constexpr int kClickNote = 77;
inline constexpr int kClickVelocity = 100;

// Sends one metronome click on the percussion channel (note-on and at once its note-off: a
// percussion sound plays out by itself). Any thread: MidiOut guards its device.
void metronomeClick(MidiOut& midi, bool accent);

} // namespace tastoria
