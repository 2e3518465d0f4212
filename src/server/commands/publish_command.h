#pragma once

#include "net/update_page.h"
#include "server/stores/store_location.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tastoria::server {

struct PublishOptions {
    StoreLocation store;
    std::string version; // UTF-8, what users are told
    std::string number;  // the version number the programs compare with their own
    std::string archive; // the update archive: the portable release archive
    // The archive's minisign signature, made on the operator's own machine with
    // `minisign -Sm ARCHIVE`: the server never holds the secret key.
    std::string signature;
    std::string links; // the banner's links file; empty for none
};

// The banner entries of a links file: one link a line, its target (an http or https address)
// then blanks then its caption; empty lines and lines starting with "#" are skipped. The text is
// UTF-8, or GBK when it is not UTF-8. Captions come out as GBK. Nothing, with error set (UTF-8),
// when a line is not a link or a caption could not stand in the update page.
std::optional<BannerLinks> readLinksFile(const std::string& text, std::string& error);

// The name an archive is served under, from its file's path: its file name with every character
// but letters, digits and ". _ + -" made "_".
std::string servedArchiveName(const std::string& path);

// Stores a release in the store, the latest from now on, and reports it to out; problems go to
// err. An archive comes with its signature, or is refused: the programs install only archives
// signed by a key they trust. Gives the exit status of tastoria-server.
int publishRelease(const PublishOptions& options, std::ostream& out, std::ostream& err);

// publish: reads the release and the store of its command line, then publishes.
int publishCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err);

} // namespace tastoria::server
