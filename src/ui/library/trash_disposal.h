#pragma once

#include "base/file_disposal.h"

namespace tastoria {

// The desktop's trash (the freedesktop trash in the user's data folder, $XDG_DATA_HOME/Trash,
// through QFile::moveToTrash): what a user deletes can be taken back from there. Where no trash
// can be made (no writable data folder) it is deleted, a folder with everything in it.
//
// QFile::moveToTrash, when it cannot set up a trash folder, reports success after moving the
// file into "files" and "info" folders under the process's working directory. So the trash
// folders are made here first and nothing is handed to it when that fails, and a result outside
// a trash is moved back and deleted instead.
class TrashDisposal : public FileDisposal {
public:
    bool dispose(const std::string& path) override;
};

} // namespace tastoria
