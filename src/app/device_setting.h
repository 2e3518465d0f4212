#pragma once

#include <string>

// The MIDI device the user picked last: a position in the device list, kept in User.ini under
// "初始化" / "设备" and written at the moment of the pick.
namespace tastoria {

// The remembered position, read as atoi reads it: a missing key gives 0, and so does a value
// that is not a number. The value is not checked against the device list: a position the list
// does not have simply fails to open.
int savedDevicePosition(const std::string& userIni);

// Writes the position as decimal text. False when User.ini cannot be written.
bool saveDevicePosition(const std::string& userIni, int position);

// The outside MIDI keyboard chosen last (key "MIDI输入" beside the device): the input port's full
// name as UTF-8, empty for none.
std::string savedMidiInput(const std::string& userIni);
bool saveMidiInput(const std::string& userIni, const std::string& fullName);

} // namespace tastoria
