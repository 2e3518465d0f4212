#pragma once

#include "server/endpoints/endpoint_routes.h"
#include "server/stores/release_store.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// The update endpoints of the server, on a release store:
//   GET /RJ/wolnt/Update.htm             the update page of the latest release (GBK INI text);
//                                        while no release is published, a page that offers
//                                        version number 0 and no archive (nothing newer)
//   GET /RJ/wolnt/Update/<archive name>  the latest release's update archive; 404 for any other
//   GET /RJ/wolnt/Update/<archive name>.minisig  its signature; 404 for a release published
//                                        without one
// The page names the archive by its path, which the programs resolve against the page's own
// address: behind a reverse proxy that is the proxy's, whatever Host line reaches this server.
// While the store cannot be reached, all answer 503 with a short text and a Retry-After.
// Handlers run on the HTTP layer's threads at the same time.
namespace tastoria::server {

class UpdateServer {
public:
    static constexpr std::string_view kArchiveFolder = "/RJ/wolnt/Update/";
    static constexpr std::string_view kSignatureSuffix = ".minisig";

    explicit UpdateServer(ReleaseStore& store);

    // Routes the endpoints to this object, which must outlive the routes.
    void install(EndpointRoutes& routes);

    // The update page of a release whose archive is at archiveUrl: section "Update" with "dna",
    // "dna1" and "rd2", and section "gg" with the banner's "name" and "id" when it has entries.
    static std::string updatePage(const Release& release, std::string_view archiveUrl);
    // The address the page gives for an archive: its path on this server.
    static std::string archivePathFor(std::string_view archiveName);

private:
    HttpReply handlePage();
    HttpReply handleArchive(const std::string& name);

    ReleaseStore& m_store;
    // The latest release's archive, read from the store once per release.
    std::mutex m_cacheMutex;
    std::int64_t m_cachedRelease = -1;
    std::shared_ptr<const std::string> m_cachedArchive;
};

} // namespace tastoria::server
