#pragma once

#include "net/update_page.h"

#include <cstdint>
#include <optional>
#include <string>

// Where an update server keeps its releases: the version it offers, the archive that updates a
// program folder to it and the link banner's entries. Endpoints and administration commands reach
// the releases only through this interface, so another store can hold them.
//
// The latest release is the one offered. Only its archive is kept: publishing a release drops
// the archives of the ones before it. Every operation is atomic, and a store may be shared by any
// number of threads.
namespace tastoria::server {

struct Release {
    std::int64_t id = 0;     // grows with every release published
    std::string version;     // what users are told ("dna"), GBK
    std::string number;      // the version number ("dna1")
    std::string archiveName; // the file name the archive is served under
    std::int64_t archiveSize = 0;
    BannerLinks links; // captions (GBK) and targets, matched by position
    std::int64_t publishedMs = 0;
};

class ReleaseStore {
public:
    virtual ~ReleaseStore() = default;

    // Stores a release (its id and time are the store's) with its archive; it becomes the
    // latest. The stored release, nothing when it could not be stored.
    virtual std::optional<Release> publish(const Release& release, const std::string& archive) = 0;
    virtual std::optional<Release> latest() = 0;
    // The archive of a release, nothing when the store keeps none for it.
    virtual std::optional<std::string> archive(std::int64_t releaseId) = 0;
};

} // namespace tastoria::server
