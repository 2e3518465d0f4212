/*
 * Keeps the last MIDI device position and the outside keyboard's port name in one User.ini
 * section. The file holds the name as GBK, and callers get it back as UTF-8.
 */
#include "app/device_setting.h"

#include "text/gbk.h"
#include "text/profile.h"

namespace tastoria {
namespace {

const std::string& sectionName() {
    static const std::string name = gbk("初始化");
    return name;
}

const std::string& keyName() {
    static const std::string name = gbk("设备");
    return name;
}

const std::string& inputKeyName() {
    static const std::string name = gbk("MIDI输入");
    return name;
}

} // namespace

std::string savedMidiInput(const std::string& userIni) {
    // Converting back from GBK completes the round trip with saveMidiInput, which stores the UTF-8
    // name as GBK.
    return gbkToUtf8(readProfileString(userIni, sectionName(), inputKeyName(), ""));
}

bool saveMidiInput(const std::string& userIni, const std::string& fullName) {
    return writeProfileString(userIni, sectionName(), inputKeyName(), utf8ToGbk(fullName));
}

// A missing or non-numeric value gives 0.
int savedDevicePosition(const std::string& userIni) {
    return readProfileInt(userIni, sectionName(), keyName(), 0);
}

bool saveDevicePosition(const std::string& userIni, int position) {
    return writeProfileString(userIni, sectionName(), keyName(), std::to_string(position));
}

} // namespace tastoria
