#pragma once

#include <string>
#include <string_view>

namespace tastoria {

// The platform's name in the design's terms, which name Windows versions ("WinXP", "Vista",
// "Win7" ...). No Windows version applies here, so the name is "未知" (GBK), as for every
// version the design does not know.
std::string platformName();

// Whether the main window's own tray icon replaces the tray-icon control "托盘图标": only on the
// platforms named "Vista" and "Win7".
bool usesWindowTrayIcon(std::string_view platform);

} // namespace tastoria
