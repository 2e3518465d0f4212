#pragma once

#include <string>

// The player's captions and notices, word for word, as GBK bytes (trailing and leading blanks
// are part of the texts).
namespace tastoria::player_text {

const std::string& playCaptionStart();        // "&P.自动演奏"
const std::string& playCaptionStop();         // "&P.停止演奏"
const std::string& quickSwitchCaptionStart(); // "     自动演奏"
const std::string& quickSwitchCaptionStop();  // "     停止演奏"

const std::string& slowSpeedNotice();       // live display switched off below 100 ms
const std::string& liveDisplayOffNotice();  // live display is off and can be switched on
const std::string& liveDisplayCostNotice(); // switching live display on

// Icon of the player's notices (see Notifier::show).
inline constexpr int kNoticeIcon = 1;

} // namespace tastoria::player_text
