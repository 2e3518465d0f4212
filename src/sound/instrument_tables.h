#pragma once

#include <string>

// The General MIDI sound names shown to the user, as two constant GBK texts: lines separated by
// CR LF (none after the last), each "number display-name english-name". Read only through
// MidiOut::listInstruments.
namespace tastoria {

// 128 lines; line k names program k.
const std::string& instrumentTable();

// 47 lines, percussion keys 35 to 81.
const std::string& percussionTable();

} // namespace tastoria
