/*
 * Returns a fixed GBK name; only "Vista" and "Win7" get the window tray icon.
 */
#include "app/platform_name.h"

#include "text/gbk.h"

namespace tastoria {

std::string platformName() {
    return gbk("未知");
}

bool usesWindowTrayIcon(std::string_view platform) {
    return platform == "Vista" || platform == "Win7";
}

} // namespace tastoria
