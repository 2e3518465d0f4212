#pragma once

#include <string>

namespace tastoria {

// How the program gets rid of what a user deletes (a score, a favourite, a category folder with
// everything in it): the desktop's implementation moves it to the trash where there is one, so
// a mistaken click loses nothing, and deletes it only where no trash can take it.
//
// Thread safety: called on the GUI thread.
class FileDisposal {
public:
    virtual ~FileDisposal() = default;

    // Disposes of the file or folder at path (a file-system path). True when nothing is left
    // at path afterwards; false when it is still there (or never was).
    virtual bool dispose(const std::string& path) = 0;
};

} // namespace tastoria
