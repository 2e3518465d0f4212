/*
 * Turns one tastoria-server command line into a run of one command: runServerCommand picks a
 * handler by the first word, and each handler takes its own options out of the remaining words,
 * then finds its store with takeStore, checks that only the expected words are left, and only then
 * opens the store and acts. Store selection follows one rule for every command: "--store URL"
 * anywhere, else a leading data folder, else TASTORIA_SERVER_STORE. Reports of done items go to
 * out and problems to err. The status is kExitUsage for a command line that does not fit,
 * kExitFailed when the store fails or any item fails (the other items are still tried), and
 * kExitOk otherwise. The helpers share no state beyond the streams and stores passed to them.
 */
#include "server/server_commands.h"

#include "library/score_file_format.h"
#include "server/online_counter_server.h"
#include "server/publish_command.h"
#include "server/serve_command.h"
#include "server/store_copy.h"
#include "server/store_location.h"
#include "server/system_time.h"
#include "server/upload_form.h"
#include "server/user_command.h"
#include "text/file_bytes.h"
#include "text/gbk.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace tastoria::server {

namespace {

// Printed on out for help and on err, after any problem with a command line's shape.
constexpr const char* kUsage =
    "usage: tastoria-server init [DATA | --store URL]\n"
    "       tastoria-server serve [DATA | --store URL] [--port N] [--bind ADDR] [LIMITS]\n"
    "       tastoria-server pending [DATA | --store URL]\n"
    "       tastoria-server approve [DATA | --store URL] CHECKSUM...\n"
    "       tastoria-server reject [DATA | --store URL] CHECKSUM...\n"
    "       tastoria-server remove [DATA | --store URL] CHECKSUM...\n"
    "       tastoria-server import [DATA | --store URL] FILE.vkb...\n"
    "       tastoria-server migrate DATA [--store URL]\n"
    "       tastoria-server publish [DATA | --store URL] --version TEXT --number N\n"
    "                               --archive FILE.zip [--links FILE]\n"
    "       tastoria-server user add|remove [DATA | --store URL] NAME\n"
    "       tastoria-server user list [DATA | --store URL]\n"
    "\n"
    "A score server for Tastoria. DATA is the folder of its database (init makes it). Servers\n"
    "on several machines share one library when they use one PostgreSQL database instead:\n"
    "URL is postgresql://USER@HOST[:PORT]/DATABASE (init --store makes the tables). A command\n"
    "given neither uses the store in TASTORIA_SERVER_STORE.\n"
    "serve listens on 127.0.0.1 port 8480 unless told otherwise (--port 0: any free port)\n"
    "and stops on SIGTERM or Ctrl-C. Uploads wait for review: pending lists them, approve\n"
    "publishes them, reject drops them. import publishes score files at once, each named by\n"
    "its file name; remove takes a score out of the library. migrate copies the scores of\n"
    "DATA that the database lacks into it, with their state and times, then its releases and\n"
    "the counter's visitors of the last day; after an interruption it copies the rest. It ends\n"
    "with the counts of both.\n"
    "\n"
    "The same server offers updates and counts the users online. publish stores a release,\n"
    "which serve then offers on its update page: TEXT is what users are told, N the version\n"
    "number their programs compare with their own (they take the update when N is larger),\n"
    "FILE.zip the portable release archive of scripts/make-release.sh. The links file gives\n"
    "the link banner of the programs' bottom line, one link a line: an http or https address,\n"
    "blanks, its caption. The archive of an earlier release is no longer offered.\n"
    "\n"
    "serve also answers browsers: the library at /, a score's page at /score/CHECKSUM, the\n"
    "upload form at /upload, and the moderators' review at /review after /signin. user add\n"
    "makes a moderator's account: it asks for the password twice on a terminal, or reads one\n"
    "line from standard input; user remove ends it and its sessions, user list shows them.\n"
    "\n"
    "Options:\n"
    "  --store URL  the PostgreSQL database of the scores, the releases and the counter,\n"
    "               instead of a data folder\n"
    "  --port N     the TCP port serve listens on (8480; 0 picks a free one and prints it)\n"
    "  --bind ADDR  the address serve listens on (127.0.0.1; 0.0.0.0 for every interface)\n"
    "  --version TEXT, --number N, --archive FILE.zip, --links FILE   the release publish\n"
    "               stores (--links is optional)\n"
    "\n"
    "Limits of serve:\n"
    "  --header-timeout S     a request's whole header block, and a new connection's first\n"
    "                         byte (10)\n"
    "  --body-timeout S       a request's whole body, and sending a whole reply (60)\n"
    "  --idle-timeout S       a kept-alive connection's wait for its next request (5)\n"
    "  --max-connections N    open connections; more are closed at once (1024)\n"
    "  --max-per-address N    open connections of one client address (64; 0: no cap, for a\n"
    "                         server behind a reverse proxy that caps them itself)\n"
    "Times are seconds, fractions allowed. Fixed: request line 4096 bytes (414), 100 header\n"
    "lines of 16384 bytes in all (431), request body 1 MB + 64 KB (413). Range requests get\n"
    "the whole reply.\n"
    "\n"
    "Environment:\n"
    "  TASTORIA_SERVER_STORE  the store of a command that names none: a URL or a folder\n"
    "  PGPASSFILE             the database password file (default ~/.pgpass); a password in\n"
    "                         the URL works too, but is seen by every user of the machine\n"
    "\n"
    "Files:\n"
    "  DATA/scores.db        every score with its name parts, checksum, state and bytes, the\n"
    "                        releases with the latest archive, the online counter's visitors\n"
    "                        (SQLite, WAL mode: scores.db-wal and scores.db-shm beside it)\n"
    "  DATA/serve.lock       held while serve runs, so a second serve is refused\n"
    "  FILE.vkb              read by import; never changed\n"
    "  FILE.zip, links FILE  read by publish; never changed\n"
    "  standard error        one line per request while serving\n";

// Name parts are held in GBK, so each is converted to UTF-8 before joining; used in every
// per-score report line.
std::string describe(const ServerFileName& name) {
    return gbkToUtf8(name.name) + " / " + gbkToUtf8(name.author) + " / " + gbkToUtf8(name.category);
}

// Whole seconds only: ms / 1000 truncates, so 90999 ms and 90000 ms give the same minute; the
// 32-byte buffer holds the 16 characters of this format and its terminator.
std::string localTime(std::int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

void usage(std::ostream& err) {
    err << kUsage;
}

// Takes "--store LOCATION" out of args, wherever it stands: empty when there is none, nothing
// when it has no value.
std::optional<StoreLocation> takeStoreOption(std::vector<std::string>& args) {
    // Only the first "--store" is taken out; a second one stays in args, where the caller's
    // leftover-word checks treat it as a usage error.
    auto option = std::find(args.begin(), args.end(), "--store");
    if (option == args.end()) {
        // An empty location means "none named here", which takeStore answers by looking at the
        // first word and the environment.
        return StoreLocation();
    }
    // A "--store" at the end or with an empty value is left in args and turns into a usage error
    // in takeStore.
    if (option + 1 == args.end() || option[1].empty()) {
        return std::nullopt;
    }
    StoreLocation location(option[1]);
    // Both words go, so args keeps only what the command itself must check.
    args.erase(option, option + 2);
    return location;
}

StoreLocation storeFromEnvironment() {
    const char* variable = std::getenv(kStoreVariable);
    // An unset variable gives the same empty location as no --store at all.
    return StoreLocation(variable ? variable : "");
}

bool namesFolder(const std::string& path) {
    std::error_code error;
    // The error_code overload makes a missing or unreadable path give false instead of throwing.
    return std::filesystem::is_directory(path, error);
}

// The store a command line names, taken out of args: "--store LOCATION" wherever it stands;
// else the first word, a data folder; else TASTORIA_SERVER_STORE. With the variable set, the
// first word of a command that takes items (checksums, files) is its data folder only when it
// names a folder. Nothing, with the usage on err, when the command names none.
std::optional<StoreLocation> takeStore(std::vector<std::string>& args, bool takesItems,
                                       std::ostream& err) {
    std::optional<StoreLocation> option = takeStoreOption(args);
    if (option && option->empty()) {
        StoreLocation variable = storeFromEnvironment();
        // Example: with the variable set, "approve ab12" keeps "ab12" as a checksum unless a
        // folder of that name exists; without the variable, the first word is always taken as the
        // folder, so "approve ab12 cd34" reads ab12 as the store. A word starting with "--" is
        // never a folder.
        bool firstIsFolder = !args.empty() && !args[0].starts_with("--") &&
                             (variable.empty() || !takesItems || namesFolder(args[0]));
        if (firstIsFolder) {
            option = StoreLocation(args[0]);
            args.erase(args.begin());
        } else {
            option = variable;
        }
    }
    // Covers both a "--store" without a value (nullopt) and a command that names no store at all
    // (empty).
    if (!option || option->empty()) {
        usage(err);
        return std::nullopt;
    }
    return option;
}

// Opens a command's store: nothing, with the reason on err, when it cannot be opened.
std::unique_ptr<ScoreStore> openStore(const StoreLocation& location, std::ostream& err) {
    // open, not create: the store must already exist; only init and migrate's target create one.
    OpenedStore opening = location.open();
    if (!opening.store) {
        err << "tastoria-server: " << opening.error << "\n";
    }
    return std::move(opening.store);
}

// The store of a command that takes one or more items, which are left in args: nothing, with
// status set to the exit status, when the items are missing or the store cannot be opened.
std::unique_ptr<ScoreStore> storeAndItems(std::vector<std::string>& args, std::ostream& err,
                                          int& status) {
    std::optional<StoreLocation> location = takeStore(args, true, err);
    // Usage is printed here only when a store was found, because takeStore has already printed it
    // otherwise; this keeps the text from appearing twice.
    if (!location || args.empty()) {
        if (location) {
            usage(err);
        }
        status = kExitUsage;
        return nullptr;
    }
    std::unique_ptr<ScoreStore> store = openStore(*location, err);
    if (!store) {
        // Store trouble is kExitFailed, not kExitUsage: the command line itself was sound.
        status = kExitFailed;
    }
    return store;
}

int initCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    std::optional<StoreLocation> location = takeStore(args, false, err);
    if (!location || !args.empty()) {
        if (location) {
            usage(err);
        }
        return kExitUsage;
    }
    // create builds a new data folder or the database tables instead of opening existing ones.
    OpenedStore opening = location->create();
    if (!opening.store) {
        err << "tastoria-server: " << opening.error << "\n";
        return kExitFailed;
    }
    // Wording tells a database target from a folder; shown() gives the location as the reports
    // print it.
    out << (location->isDatabase() ? "Score server tables in " : "Score server data in ")
        << location->shown() << "\n";
    return kExitOk;
}

bool readPort(const std::string& text, int& port) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must be a number, so "80x" and "" fail; "-1" parses but fails the range
    // check. 0 is accepted and means any free port.
    return ec == std::errc() && end == text.data() + text.size() && port >= 0 && port <= 65535;
}

bool readCount(const std::string& text, std::size_t& count) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    // Parsing into an unsigned type rejects a leading "-"; trailing characters also fail.
    return ec == std::errc() && end == text.data() + text.size();
}

// Seconds, fractions allowed, from a millisecond up to a day.
bool readSeconds(const std::string& text, std::chrono::milliseconds& time) {
    double seconds = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // !(seconds >= 0.001) also rejects NaN, which every ordered comparison fails. Exponents parse
    // too, so "1e3" is 1000 seconds.
    if (ec != std::errc() || end != text.data() + text.size() || !(seconds >= 0.001) ||
        seconds > 86400) {
        return false;
    }
    // Truncates toward zero: "2.5" gives 2500 ms and "0.0015" gives 1 ms; a day, 86400, gives
    // 86400000 ms.
    time = std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
    return true;
}

// Reads one option of serve and its value; false when it is none or its value is wrong.
bool readServeOption(const std::string& option, const std::string& value, ServeOptions& options) {
    HttpLimits& limits = options.limits;
    if (option == "--port") {
        return readPort(value, options.port);
    }
    if (option == "--bind") {
        options.bindAddress = value;
        // Any non-empty address is accepted here; its form is not checked in this file.
        return !value.empty();
    }
    if (option == "--max-connections") {
        // 0 connections is refused, while --max-per-address below may be 0, its "no cap" value.
        return readCount(value, limits.maxConnections) && limits.maxConnections > 0;
    }
    if (option == "--max-per-address") {
        return readCount(value, limits.maxPerAddress);
    }
    // One table for the three timeouts, so they share the seconds parser and its range.
    const std::pair<const char*, std::chrono::milliseconds*> times[] = {
        {"--header-timeout", &limits.headerTimeout},
        {"--body-timeout", &limits.bodyTimeout},
        {"--idle-timeout", &limits.idleTimeout},
    };
    for (const auto& [name, time] : times) {
        if (option == name) {
            return readSeconds(value, *time);
        }
    }
    // Also reached for "--store", so serveCommand can pass that option on to takeStore.
    return false;
}

int serveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ServeOptions options;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].starts_with("--") && i + 1 < args.size() &&
            readServeOption(args[i], args[i + 1], options)) {
            ++i;
        } else if (args[i].starts_with("--") && args[i] != "--store") {
            usage(err);
            return kExitUsage;
        } else {
            // "--store", its value and the data folder all collect here for takeStore; a stray
            // positional word also lands here and is refused after the store is taken.
            rest.push_back(args[i]);
        }
    }
    // serve takes no items, so any word left once the store is taken is a usage error.
    std::optional<StoreLocation> location = takeStore(rest, false, err);
    if (!location || !rest.empty()) {
        if (location) {
            usage(err);
        }
        return kExitUsage;
    }
    options.store = *location;
    return serveScores(options, out, err);
}

int pendingCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    std::optional<StoreLocation> location = takeStore(args, false, err);
    if (!location || !args.empty()) {
        if (location) {
            usage(err);
        }
        return kExitUsage;
    }
    std::unique_ptr<ScoreStore> store = openStore(*location, err);
    if (!store) {
        return kExitFailed;
    }
    // unavailable tells an unreachable store apart from an empty list; no pending scores prints
    // nothing and still succeeds.
    StoreAnswer<std::vector<StoredScore>> pending = store->scores(ScoreState::Pending);
    if (pending.unavailable) {
        err << "tastoria-server: cannot read the scores of " << location->shown() << "\n";
        return kExitFailed;
    }
    for (const StoredScore& score : pending.value) {
        out << score.fileName.checksum << "  " << localTime(score.uploadedMs) << "  "
            << describe(score.fileName) << "\n";
    }
    return kExitOk;
}

// approve, reject and remove: one change per checksum, each reported.
int checksumCommand(
    std::vector<std::string> args, std::ostream& out, std::ostream& err,
    const std::function<StoreAnswer<std::optional<StoredScore>>(ScoreStore&, const std::string&)>&
        change,
    const char* done, const char* missing) {
    // Starts at kExitOk; storeAndItems overwrites it only when it gives no store. Each failed
    // checksum sets kExitFailed, and the loop goes on with the rest.
    int status = kExitOk;
    std::unique_ptr<ScoreStore> store = storeAndItems(args, err, status);
    if (!store) {
        return status;
    }
    for (const std::string& checksum : args) {
        StoreAnswer<std::optional<StoredScore>> score = change(*store, checksum);
        // A value means the change was made. No value with unavailable means the store could not
        // be reached; no value otherwise means no score in the state the change needs, which the
        // caller's missing text names.
        if (score.value) {
            out << done << " " << checksum << "  " << describe(score.value->fileName) << "\n";
            continue;
        }
        status = kExitFailed;
        if (score.unavailable) {
            err << "tastoria-server: the store could not be reached; " << checksum
                << " is unchanged\n";
        } else {
            err << "tastoria-server: " << missing << " " << checksum << "\n";
        }
    }
    return status;
}

std::string fileNameOf(const std::string& path) {
    // Only '/' splits directories, and the extension is dropped whatever its letter case.
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The strict > keeps a file named only by the extension from turning into an empty name.
    if (name.size() > kServerNameExtension.size() &&
        asciiLower(name.substr(name.size() - kServerNameExtension.size())) ==
            kServerNameExtension) {
        name.resize(name.size() - kServerNameExtension.size());
    }
    return name;
}

// Reads a score file to import: its name parts, or nothing when it is skipped, with the reason
// on err. A file is held to what an upload must be, but for the upload page's limits on the name
// and category, which an operator's older files may exceed.
std::optional<NewScore> importedScore(const std::string& path, std::ostream& err) {
    auto skip = [&](const std::string& why) {
        err << "tastoria-server: skipped " << path << ": " << why << "\n";
        return std::nullopt;
    };
    struct stat file {};
    // stat follows symbolic links; directories, devices and unreadable paths are all skipped the
    // same way.
    if (::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
        return skip("cannot be read");
    }
    // Checked before reading, so that an enormous file is never loaded.
    if (static_cast<std::uint64_t>(file.st_size) > kScoreFileLimit) {
        return skip("larger than 1 MB, the most a score may be");
    }
    // Size is checked again after reading, because the file can grow between stat and the read.
    std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes) {
        return skip("cannot be read");
    }
    if (bytes->size() > kScoreFileLimit) {
        return skip("larger than 1 MB, the most a score may be");
    }
    ScoreFileReading reading = readScoreFile(*bytes);
    if (!reading.contents) {
        return skip("not a valid score file");
    }
    // The name comes from the file name, turned from UTF-8 into the GBK form the store holds.
    // Author, category and checksum come from the file's contents.
    ServerFileName name{utf8ToGbk(fileNameOf(path)), reading.contents->author(),
                        reading.contents->category, reading.contents->checksum};
    if (std::optional<UploadReply> problem = serverFileNameProblem(name, NameRules::Import)) {
        // The rule's reply text is GBK and is turned into UTF-8 for err.
        return skip(gbkToUtf8(uploadReplyText(*problem)));
    }
    return NewScore{std::move(name), std::move(*bytes)};
}

// Publishes the valid files of a list in one transaction, so that a large library is seeded
// quickly and a broken import leaves the store as it was.
int importCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    int status = kExitOk;
    std::unique_ptr<ScoreStore> store = storeAndItems(args, err, status);
    if (!store) {
        return status;
    }
    // Parallel lists: paths[i] is the file behind scores[i]. Skipped files are in neither list, so
    // later reports can still name the right path.
    std::vector<NewScore> scores;
    std::vector<std::string> paths;
    for (const std::string& path : args) {
        if (std::optional<NewScore> score = importedScore(path, err)) {
            scores.push_back(std::move(*score));
            paths.push_back(path);
        } else {
            status = kExitFailed;
        }
    }
    // Called even when every file was skipped. results is then read in the same order as scores.
    std::vector<AddResult> results = store->addAll(scores, ScoreState::Published);
    for (std::size_t i = 0; i < scores.size(); ++i) {
        const ServerFileName& name = scores[i].fileName;
        switch (results[i]) {
        case AddResult::Added:
            out << "published " << name.checksum << "  " << describe(name) << "\n";
            break;
        // A checksum already in the store counts as a failure of that file and sets kExitFailed,
        // though the others are still published.
        case AddResult::Duplicate:
            err << "tastoria-server: skipped " << paths[i]
                << ": the same score is stored already\n";
            status = kExitFailed;
            break;
        case AddResult::Failed:
            err << "tastoria-server: could not store " << paths[i] << "\n";
            status = kExitFailed;
            break;
        }
    }
    return status;
}

void printCount(std::ostream& out, const std::string& shown, const StoreCount& count) {
    out << shown << ": " << count.pending << " pending, " << count.published << " published\n";
}

// The counts of migrate's end report: the scores of both stores, their releases and the
// source's recent visitors that the target holds. Prints them and says whether they match.
bool compareCounts(OpenedStore& from, OpenedStore& to, const std::string& fromShown,
                   const std::string& toShown, std::int64_t visitorsSince, std::ostream& out,
                   std::ostream& err) {
    // Every count is taken before any is checked. A source failure is reported ahead of a target
    // failure.
    std::optional<StoreCount> sourceCount = countScores(*from.store);
    std::optional<StoreCount> targetCount = countScores(*to.store);
    std::optional<std::size_t> sourceReleases = countReleases(*from.releases);
    std::optional<std::size_t> targetReleases = countReleases(*to.releases);
    std::optional<VisitorCount> visitors =
        countVisitorsHeld(*from.counter, *to.counter, visitorsSince);
    if (!sourceCount || !sourceReleases) {
        err << "tastoria-server: cannot count what " << fromShown << " holds\n";
        return false;
    }
    if (!targetCount || !targetReleases || !visitors) {
        err << "tastoria-server: cannot count what " << toShown << " holds\n";
        return false;
    }
    printCount(out, fromShown, *sourceCount);
    printCount(out, toShown, *targetCount);
    out << fromShown << ": " << *sourceReleases << " releases, " << visitors->source
        << " visitors seen in the last day\n"
        << toShown << ": " << *targetReleases << " releases, " << visitors->held
        << " of those visitors\n";
    // Any difference fails, including a target that holds more scores than the source, even though
    // the copies succeeded.
    if (*sourceCount != *targetCount || *sourceReleases != *targetReleases ||
        visitors->held != visitors->source) {
        err << "tastoria-server: the counts differ\n";
        return false;
    }
    out << "the counts match\n";
    return true;
}

// Copies a store (a data folder) into another (a database): the scores, printing their progress
// at most once a second, then the releases and the recent visitors; then compares the counts of
// both.
int migrateCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    // The target comes only from --store or the environment, never from a word. The single
    // positional word is always the source folder.
    std::optional<StoreLocation> target = takeStoreOption(args);
    if (target && target->empty()) {
        target = storeFromEnvironment();
    }
    if (!target || target->empty() || args.size() != 1 || args[0].starts_with("--")) {
        usage(err);
        return kExitUsage;
    }
    StoreLocation source(args[0]);
    OpenedStore from = source.open();
    if (!from.store) {
        err << "tastoria-server: " << from.error << "\n";
        return kExitFailed;
    }
    // The target is made with create, not open.
    OpenedStore to = target->create();
    if (!to.store) {
        err << "tastoria-server: " << to.error << "\n";
        return kExitFailed;
    }
    using Clock = std::chrono::steady_clock;
    // Starts at the clock's epoch, so no earlier report holds back the first one. The final call,
    // where done equals missing, always prints.
    Clock::time_point lastReport;
    CopyReport scores =
        copyMissingScores(*from.store, *to.store, [&](std::size_t done, std::size_t missing) {
            if (done == missing || Clock::now() - lastReport >= std::chrono::seconds(1)) {
                out << "copied " << done << " of " << missing << " scores\n" << std::flush;
                lastReport = Clock::now();
            }
        });
    // On a score error the releases and visitors are not tried. copied tells how far it got, and a
    // rerun copies only what is still missing.
    if (!scores.error.empty()) {
        err << "tastoria-server: " << scores.error << "; " << scores.copied
            << " scores were copied, run migrate again to copy the rest\n";
        return kExitFailed;
    }
    CopyReport releases = copyMissingReleases(*from.releases, *to.releases);
    // Silent when there were no releases to copy and no error.
    if (releases.missing > 0 || !releases.error.empty()) {
        out << "copied " << releases.copied << " of " << releases.missing << " releases\n";
    }
    // The cutoff is now minus the counter's forget window in milliseconds. The same value goes to
    // compareCounts, so the copy and the check count the same visitors.
    const std::int64_t visitorsSince = systemMs() - OnlineCounterServer::kForgetAfter.count();
    CopyReport visitors = releases.error.empty()
                              ? copyRecentVisitors(*from.counter, *to.counter, visitorsSince)
                              : CopyReport{};
    if (visitors.missing > 0) {
        out << "copied " << visitors.copied << " of " << visitors.missing << " visitors\n";
    }
    // Release errors are checked before visitor errors; the first one found ends the command with
    // kExitFailed.
    for (const std::string& error : {releases.error, visitors.error}) {
        if (!error.empty()) {
            err << "tastoria-server: " << error << "; run migrate again to copy the rest\n";
            return kExitFailed;
        }
    }
    // Even with nothing to copy, the counts are still compared and printed.
    if (scores.missing == 0 && releases.missing == 0 && visitors.missing == 0) {
        out << "nothing to copy: " << target->shown() << " holds every score, release and "
            << "recent visitor of " << source.shown() << "\n";
    }
    return compareCounts(from, to, source.shown(), target->shown(), visitorsSince, out, err)
               ? kExitOk
               : kExitFailed;
}

// user add|remove NAME, user list: the moderators' accounts.
int userCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    // The action word must come before the store. "user list" takes no item, while add and remove
    // take the name as one.
    if (args.empty() || (args[0] != "add" && args[0] != "remove" && args[0] != "list")) {
        usage(err);
        return kExitUsage;
    }
    const std::string action = args[0];
    args.erase(args.begin());
    std::optional<StoreLocation> location = takeStore(args, action != "list", err);
    // takeStore has already printed the usage.
    if (!location) {
        return kExitUsage;
    }
    // add and remove need exactly one name and list needs none. A name starting with "--" is
    // refused, which catches a stray option.
    if (args.size() != (action == "list" ? 0u : 1u) || (!args.empty() && args[0].starts_with("--"))) {
        usage(err);
        return kExitUsage;
    }
    return runUserCommand(action, *location, args.empty() ? std::string() : args[0], std::cin,
                          ::isatty(STDIN_FILENO) == 1, out, err);
}

int publishCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    PublishOptions options;
    // Each option fills its field once. A repeat finds the field non-empty, lands in rest with its
    // value, and so makes a usage error.
    const std::pair<const char*, std::string*> values[] = {{"--version", &options.version},
                                                           {"--number", &options.number},
                                                           {"--archive", &options.archive},
                                                           {"--links", &options.links}};
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool known = false;
        for (const auto& [option, value] : values) {
            // ++i takes the value word as well. An option that ends the line is not known here and
            // goes to rest.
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
    // --links may be left out; the version, number and archive must be given.
    if (!rest.empty() || options.version.empty() || options.number.empty() ||
        options.archive.empty()) {
        usage(err);
        return kExitUsage;
    }
    options.store = *location;
    return publishRelease(options, out, err);
}

} // namespace

int runServerCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.empty()) {
        err << kUsage;
        return kExitUsage;
    }
    const std::string& command = words[0];
    // The handlers get the words after the command word, as their own copy.
    std::vector<std::string> args(words.begin() + 1, words.end());
    // Help wins anywhere on the line, as the command or as any later word, even an option's value:
    // "publish --version -h" prints help on out with kExitOk.
    auto isHelpOption = [](const std::string& word) {
        return word == "--help" || word == "-h";
    };
    if (command == "help" || std::any_of(words.begin(), words.end(), isHelpOption)) {
        out << kUsage;
        return kExitOk;
    }
    if (command == "init") {
        return initCommand(args, out, err);
    }
    if (command == "serve") {
        return serveCommand(args, out, err);
    }
    if (command == "pending") {
        return pendingCommand(args, out, err);
    }
    if (command == "approve") {
        return checksumCommand(
            args, out, err,
            [](ScoreStore& store, const std::string& sum) { return store.approve(sum); },
            "approved", "no pending score with checksum");
    }
    if (command == "reject") {
        return checksumCommand(
            args, out, err,
            [](ScoreStore& store, const std::string& sum) { return store.reject(sum); }, "rejected",
            "no pending score with checksum");
    }
    if (command == "remove") {
        return checksumCommand(
            args, out, err,
            [](ScoreStore& store, const std::string& sum) { return store.remove(sum); }, "removed",
            "no score with checksum");
    }
    if (command == "import") {
        return importCommand(args, out, err);
    }
    if (command == "migrate") {
        return migrateCommand(args, out, err);
    }
    if (command == "publish") {
        return publishCommand(args, out, err);
    }
    if (command == "user") {
        return userCommand(args, out, err);
    }
    // The unknown word is named before the usage, both on err.
    err << "tastoria-server: unknown command " << command << "\n" << kUsage;
    return kExitUsage;
}

} // namespace tastoria::server
