/*
 * Holds the updater's steps: the lock name, applying a signed update archive from the data folder
 * over the program folder, and the program to start afterwards. applyUpdate maps the archive once,
 * checks the signature against those very bytes, and unpacks the same bytes. It records success in
 * User.ini only when unpacking completed.
 */
#include "updater/update_steps.h"

#include "base/mapped_file.h"
#include "net/update_download.h"
#include "text/file_bytes.h"
#include "text/gbk.h"
#include "text/profile.h"

namespace tastoria {

std::string updaterLockName(std::string_view firstArgument) {
    // The fixed prefix is converted to GBK and the first argument appended as given, so equal
    // arguments give equal names.
    return gbk("Korlavet免费软件研发团队.") + std::string(firstArgument);
}

UpdateOutcome applyUpdate(const UpdaterFolders& folders) {
    UpdateOutcome outcome;
    const std::string archivePath = updateArchivePath(folders.data);
    if (!fileExists(archivePath)) {
        return outcome;
    }
    const TrustedReleaseKeys keys =
        TrustedReleaseKeys::load(releaseKeysFolder(folders.program + "/resources"));
    // A missing signature reads as none; one too large to be a signature is unreadable.
    const std::string signature =
        readFileBytes(updateSignaturePath(folders.data)).value_or(std::string());
    const std::optional<MappedFile> archive = MappedFile::open(archivePath);
    // When the archive cannot be mapped, no check runs. The verdict reports no trusted keys if
    // none were loaded, else that the archive changed.
    outcome.signature = archive ? keys.check(signature, archive->bytes())
                                : SignatureCheck(keys.empty() ? SignatureVerdict::NoTrustedKeys
                                                              : SignatureVerdict::ArchiveChanged);
    if (!outcome.signature.valid()) {
        outcome.result = UpdateOutcome::Result::Refused;
        return outcome;
    }
    outcome.unpack = UpdateArchive::unpackBytes(archive->bytes(), folders.program);
    if (!outcome.unpack.complete) {
        outcome.result = UpdateOutcome::Result::Failed;
        return outcome;
    }
    outcome.result = UpdateOutcome::Result::Updated;
    writeProfileString(folders.data + "/User.ini", gbk("初始化"), gbk("升级替换"), "");
    return outcome;
}

std::string mainProgramPath(const std::string& programFolder) {
    return programFolder + "/tastoria";
}

} // namespace tastoria
