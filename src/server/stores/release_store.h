#pragma once

#include "net/update_page.h"
#include "server/stores/store_answer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Where an update server keeps its releases: the version it offers, the archive that updates a
// program folder to it and the link banner's entries. Endpoints and administration commands reach
// the releases only through this interface, so another store can hold them.
//
// The latest release is the one offered: the one published last, by its time (of two with one
// time, the one stored last). Publishing gives a release a time after every stored one's, so it
// becomes the latest even when the clock went back. Only the latest release's archive is kept:
// the archives of the ones before it are dropped. Every operation is atomic, and a store may be
// shared by any number of threads.
namespace tastoria::server {

struct Release {
    std::int64_t id = 0;     // the store's own, grows with every release stored
    std::string version;     // what users are told ("dna"), GBK
    std::string number;      // the version number ("dna1")
    std::string archiveName; // the file name the archive is served under
    std::int64_t archiveSize = 0;
    BannerLinks links; // captions (GBK) and targets, matched by position
    std::int64_t publishedMs = 0;
    // The archive's minisign signature file as the operator made it (a few hundred bytes),
    // served beside the archive; empty for a release published before signatures were kept.
    std::string signature;
};

class ReleaseStore {
public:
    virtual ~ReleaseStore() = default;

    // Stores a release (its id and time are the store's) with its archive; it becomes the
    // latest. The stored release, nothing when it could not be stored.
    virtual std::optional<Release> publish(const Release& release, const std::string& archive) = 0;
    // The latest release, nothing when none is published.
    virtual StoreAnswer<std::optional<Release>> latest() = 0;
    // The archive of a release, nothing when the store keeps none for it.
    virtual StoreAnswer<std::optional<std::string>> archive(std::int64_t releaseId) = 0;
    // Up to length bytes of a release's archive from offset (fewer at its end, none past it),
    // so that an archive is served in pieces, never held whole; nothing when the store keeps no
    // archive for the release.
    virtual StoreAnswer<std::optional<std::string>>
    archivePiece(std::int64_t releaseId, std::size_t offset, std::size_t length) = 0;

    // Every release, the latest last.
    virtual StoreAnswer<std::vector<Release>> releases() = 0;
    // Stores a release of another store as it is, its time included, with its archive when it
    // comes with one (kept only if the release is the latest), unless the store holds it already:
    // one with the same time, version, number and archive name. True when it was stored.
    virtual StoreAnswer<bool> restore(const Release& release,
                                      const std::optional<std::string>& archive) = 0;
};

} // namespace tastoria::server
