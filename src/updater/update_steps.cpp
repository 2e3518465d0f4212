#include "updater/update_steps.h"

#include "net/update_download.h"
#include "text/gbk.h"
#include "text/profile.h"

namespace tastoria {

std::string updaterLockName(std::string_view firstArgument) {
    return gbk("Korlavet免费软件研发团队.") + std::string(firstArgument);
}

UnpackReport applyUpdate(const UpdaterFolders& folders) {
    UnpackReport report = UpdateArchive::unpack(updateArchivePath(folders.data), folders.program);
    writeProfileString(folders.data + "/User.ini", gbk("初始化"), gbk("升级替换"), "");
    return report;
}

std::string mainProgramPath(const std::string& programFolder) {
    return programFolder + "/tastoria";
}

} // namespace tastoria
