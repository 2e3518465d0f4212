/*
 * Sends a click as an immediate note-on and note-off pair on the drum channel, using the accent
 * note when accent is set.
 */
#include "app/metronome_click.h"

#include "score/midi_file_notes.h"
#include "sound/midi_out.h"

namespace tastoria {

void metronomeClick(MidiOut& midi, bool accent) {
    const int note = accent ? kAccentClickNote : kClickNote;
    const int channel = kDrumChannel + 1; // MidiOut counts channels from 1
    midi.noteOn(note, kClickVelocity, channel);
    midi.noteOff(note, 0, channel);
}

} // namespace tastoria
