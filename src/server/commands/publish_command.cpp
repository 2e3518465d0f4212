/*
 * Publishes a release from the command line. publishCommand sorts its five value options from the
 * other words, leaves the store's location to takeStore, and hands a filled PublishOptions to
 * publishRelease. That checks the two text fields first, then reads and checks the archive, the
 * optional links file and the signature, and only then opens the store and publishes.
 * readLinksFile turns a banner links file into parallel captions and targets, and
 * servedArchiveName gives the file name the archive is offered under.
 */
#include "server/commands/publish_command.h"

#include "net/link_banner.h"
#include "net/release_signature.h"
#include "server/commands/exit_status.h"
#include "server/commands/server_usage.h"
#include "server/commands/store_arguments.h"
#include "text/file_bytes.h"
#include "text/gbk.h"
#include "text/profile.h"
#include "text/split.h"

#include <ostream>
#include <sstream>

namespace tastoria::server {
namespace {

// SQLite and PostgreSQL keep a value of at most about 1 GB; an update archive is a few tens of
// megabytes.
constexpr std::size_t kArchiveLimit = std::size_t{512} << 20;
// Counted in bytes of the GBK form of --version, because publishRelease converts the text before
// it compares.
constexpr std::size_t kVersionLimit = 200;
constexpr std::string_view kZipMagic = "PK\x03\x04";

// Drops spaces, tabs and carriage returns at both ends, and an all-blank text gives an empty view.
// For " ab \r", first is 1 and the last kept index is 2, so substr(1, 2 + 1 - 1) gives "ab".
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

// A version number as the programs read it: digits, then digits and full stops.
bool isVersionNumber(std::string_view number) {
    // Only the first character and the allowed set of characters are checked: "1000.5" passes,
    // while ".5" and "v1" fail.
    if (number.empty() || number.front() < '0' || number.front() > '9') {
        return false;
    }
    for (char c : number) {
        if ((c < '0' || c > '9') && c != '.') {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<BannerLinks> readLinksFile(const std::string& text, std::string& error) {
    // Text that is not valid UTF-8 is taken as GBK already and kept as it is, so every check below
    // works on GBK bytes.
    const std::string gbkText = isValidUtf8(text) ? utf8ToGbk(text) : text;
    BannerLinks links;
    std::istringstream lines(gbkText);
    // Counts every line, including the skipped ones, so an error names the line as the file
    // numbers it.
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const std::string_view link = trimmed(line);
        if (link.empty() || link.front() == '#') {
            continue;
        }
        // The target runs up to the first space or tab, and the caption is the trimmed rest. A
        // line holding only an address therefore has an empty caption and is refused.
        const std::size_t blank = link.find_first_of(" \t");
        const std::string_view target = link.substr(0, blank);
        const std::string_view caption =
            blank == std::string_view::npos ? std::string_view() : trimmed(link.substr(blank));
        const std::string where = "line " + std::to_string(number) + " of the links file";
        // "|" is refused in both parts because both lists are later joined with "|". For the
        // caption, that check goes through findAtBoundary.
        if (!isWebAddress(target) || target.find('|') != std::string_view::npos ||
            hasControlCharacter(target)) {
            error = where + " does not start with an http:// or https:// address";
            return std::nullopt;
        }
        if (caption.empty() || findAtBoundary(caption, "|") != std::string_view::npos ||
            hasControlCharacter(caption)) {
            error = where + " needs a caption after its address, without \"|\"";
            return std::nullopt;
        }
        links.captions.emplace_back(caption);
        links.targets.emplace_back(target);
    }
    // The programs read at most this much of an update page's value.
    if (joinText(links.captions, "|").size() >= kProfileValueBuffer ||
        joinText(links.targets, "|").size() >= kProfileValueBuffer) {
        // Each list, joined with "|", must stay strictly below kProfileValueBuffer bytes. A file
        // with no links passes with empty lists.
        error = "the links file holds more links than an update page can carry";
        return std::nullopt;
    }
    return links;
}

std::string servedArchiveName(const std::string& path) {
    // Without a "/", rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name. For
    // example, "/tmp/my song.zip" gives "my song.zip", which becomes "my_song.zip".
    std::string name = path.substr(path.rfind('/') + 1);
    for (char& c : name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '+' || c == '-';
        c = kept ? c : '_';
    }
    // An empty name, or one like ".zip", gets "update" in front, giving "update" or "update.zip".
    if (name.empty() || name.front() == '.') {
        name.insert(0, "update");
    }
    return name;
}

int publishRelease(const PublishOptions& options, std::ostream& out, std::ostream& err) {
    Release release;
    release.version = utf8ToGbk(trimmed(options.version));
    release.number = std::string(trimmed(options.number));
    // These argument errors come before any file is read and give kExitUsage. Unreadable or wrong
    // files give kExitFailed.
    if (release.version.empty() || release.version.size() > kVersionLimit ||
        hasControlCharacter(release.version)) {
        err << "tastoria-server: --version takes a line of text (at most " << kVersionLimit
            << " bytes)\n";
        return kExitUsage;
    }
    if (!isVersionNumber(release.number)) {
        err << "tastoria-server: --number takes a version number such as 1000.5\n";
        return kExitUsage;
    }
    std::optional<std::string> archive = readFileBytes(options.archive);
    if (!archive) {
        err << "tastoria-server: cannot read " << options.archive << "\n";
        return kExitFailed;
    }
    // The archive must begin with kZipMagic and fit kArchiveLimit, which is 512 << 20 bytes, the
    // 512 MB the message names.
    if (!archive->starts_with(kZipMagic) || archive->size() > kArchiveLimit) {
        err << "tastoria-server: " << options.archive
            << " is not a ZIP archive of at most 512 MB (make one with scripts/make-release.sh)\n";
        return kExitFailed;
    }
    if (!options.links.empty()) {
        std::optional<std::string> text = readFileBytes(options.links);
        std::string error;
        std::optional<BannerLinks> links =
            text ? readLinksFile(*text, error) : std::optional<BannerLinks>();
        if (!links) {
            // One message covers both failures: an unreadable file is named, and otherwise
            // readLinksFile's error is shown.
            err << "tastoria-server: " << (text ? error : "cannot read " + options.links) << "\n";
            return kExitFailed;
        }
        release.links = std::move(*links);
    }
    std::optional<std::string> signature = readFileBytes(options.signature);
    if (!signature) {
        err << "tastoria-server: cannot read " << options.signature << "\n";
        return kExitFailed;
    }
    // The signature is parsed only to check it and to name its key in the report. Its raw bytes
    // are what gets stored.
    const std::optional<ReleaseSignature> parsed = ReleaseSignature::parse(*signature);
    if (!parsed) {
        err << "tastoria-server: " << options.signature
            << " is not a minisign signature (make one with minisign -Sm " << options.archive
            << ")\n";
        return kExitFailed;
    }
    release.signature = std::move(*signature);
    release.archiveName = servedArchiveName(options.archive);

    // The store is opened only after every input has passed, so a refused release never opens it.
    OpenedStore opening = options.store.open();
    if (!opening.releases) {
        err << "tastoria-server: " << opening.error << "\n";
        return kExitFailed;
    }
    std::optional<Release> stored = opening.releases->publish(release, *archive);
    if (!stored) {
        err << "tastoria-server: could not store the release in " << options.store.shown() << "\n";
        return kExitFailed;
    }
    // The figures come from the release that publish returns, with the version turned back into
    // UTF-8 for out.
    out << "published " << gbkToUtf8(stored->version) << " (number " << stored->number
        << ") as release " << stored->id << ": " << stored->archiveName << ", "
        << stored->archiveSize << " bytes, signed by key " << keyIdText(parsed->keyId()) << ", "
        << stored->links.captions.size() << " banner links\n";
    return kExitOk;
}

int publishCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    PublishOptions options;
    const std::pair<const char*, std::string*> values[] = {{"--version", &options.version},
                                                           {"--number", &options.number},
                                                           {"--archive", &options.archive},
                                                           {"--signature", &options.signature},
                                                           {"--links", &options.links}};
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool known = false;
        for (const auto& [option, value] : values) {
            // An option takes the next word only when one follows and the option was not already
            // given. A repeated or trailing option goes into rest with the other words, for
            // takeStore.
            if (args[i] == option && i + 1 < args.size() && value->empty()) {
                *value = args[++i];
                known = true;
                break;
            }
        }
        if (!known) {
            rest.push_back(args[i]);
        }
    }
    std::optional<StoreLocation> location = takeStore(rest, false, err);
    if (!location) {
        return kExitUsage;
    }
    // Anything takeStore left over, or a missing required option, prints the usage. Only --links
    // may be absent.
    if (!rest.empty() || options.version.empty() || options.number.empty() ||
        options.archive.empty() || options.signature.empty()) {
        printServerUsage(err);
        return kExitUsage;
    }
    options.store = *location;
    return publishRelease(options, out, err);
}

} // namespace tastoria::server
