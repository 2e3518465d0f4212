#include "server/server_commands.h"

#include "library/score_file_format.h"
#include "server/serve_command.h"
#include "server/sqlite_score_store.h"
#include "server/upload_form.h"
#include "text/file_bytes.h"
#include "text/gbk.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <functional>
#include <ostream>
#include <sys/stat.h>

namespace tastoria::server {

namespace {

constexpr const char* kUsage =
    "usage: tastoria-server init DATA\n"
    "       tastoria-server serve DATA [--port N] [--bind ADDR] [LIMITS]\n"
    "       tastoria-server pending DATA\n"
    "       tastoria-server approve DATA CHECKSUM...\n"
    "       tastoria-server reject DATA CHECKSUM...\n"
    "       tastoria-server remove DATA CHECKSUM...\n"
    "       tastoria-server import DATA FILE.vkb...\n"
    "\n"
    "A score server for Tastoria. DATA is the folder of its database (init makes it).\n"
    "serve listens on 127.0.0.1 port 8480 unless told otherwise (--port 0: any free port)\n"
    "and stops on SIGTERM or Ctrl-C. Uploads wait for review: pending lists them, approve\n"
    "publishes them, reject drops them. import publishes score files at once, each named by\n"
    "its file name; remove takes a score out of the library.\n"
    "\n"
    "Options:\n"
    "  --port N     the TCP port serve listens on (8480; 0 picks a free one and prints it)\n"
    "  --bind ADDR  the address serve listens on (127.0.0.1; 0.0.0.0 for every interface)\n"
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
    "Files:\n"
    "  DATA/scores.db        every score with its name parts, checksum, state and bytes\n"
    "                        (SQLite, WAL mode: scores.db-wal and scores.db-shm beside it)\n"
    "  DATA/serve.lock       held while serve runs, so a second serve is refused\n"
    "  FILE.vkb              read by import; never changed\n"
    "  standard error        one line per request while serving\n";

std::string describe(const ServerFileName& name) {
    return gbkToUtf8(name.name) + " / " + gbkToUtf8(name.author) + " / " + gbkToUtf8(name.category);
}

std::string localTime(std::int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

std::unique_ptr<SqliteScoreStore> openStore(const std::string& dataFolder, std::ostream& err) {
    SqliteScoreStore::Opening opening = SqliteScoreStore::open(dataFolder);
    if (!opening.store) {
        err << "tastoria-server: " << opening.error << "\n";
    }
    return std::move(opening.store);
}

// The store of a command that takes a data folder and one or more items: nothing, with status
// set to the exit status, when the items are missing or the folder holds no store.
std::unique_ptr<SqliteScoreStore> storeAndItems(const std::vector<std::string>& args,
                                                std::ostream& err, int& status) {
    if (args.size() < 2) {
        err << kUsage;
        status = kExitUsage;
        return nullptr;
    }
    std::unique_ptr<SqliteScoreStore> store = openStore(args[0], err);
    if (!store) {
        status = kExitFailed;
    }
    return store;
}

int initCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << kUsage;
        return kExitUsage;
    }
    SqliteScoreStore::Opening opening = SqliteScoreStore::create(args[0]);
    if (!opening.store) {
        err << "tastoria-server: " << opening.error << "\n";
        return kExitFailed;
    }
    out << "Score server data in " << args[0] << "\n";
    return kExitOk;
}

bool readPort(const std::string& text, int& port) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    return ec == std::errc() && end == text.data() + text.size() && port >= 0 && port <= 65535;
}

bool readCount(const std::string& text, std::size_t& count) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    return ec == std::errc() && end == text.data() + text.size();
}

// Seconds, fractions allowed, from a millisecond up to a day.
bool readSeconds(const std::string& text, std::chrono::milliseconds& time) {
    double seconds = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec != std::errc() || end != text.data() + text.size() || !(seconds >= 0.001) ||
        seconds > 86400) {
        return false;
    }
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
        return !value.empty();
    }
    if (option == "--max-connections") {
        return readCount(value, limits.maxConnections) && limits.maxConnections > 0;
    }
    if (option == "--max-per-address") {
        return readCount(value, limits.maxPerAddress);
    }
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
    return false;
}

int serveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ServeOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].starts_with("--") && i + 1 < args.size() &&
            readServeOption(args[i], args[i + 1], options)) {
            ++i;
        } else if (options.dataFolder.empty() && !args[i].starts_with("--")) {
            options.dataFolder = args[i];
        } else {
            err << kUsage;
            return kExitUsage;
        }
    }
    if (options.dataFolder.empty()) {
        err << kUsage;
        return kExitUsage;
    }
    return serveDataFolder(options, out, err);
}

int pendingCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << kUsage;
        return kExitUsage;
    }
    std::unique_ptr<SqliteScoreStore> store = openStore(args[0], err);
    if (!store) {
        return kExitFailed;
    }
    for (const StoredScore& score : store->scores(ScoreState::Pending)) {
        out << score.fileName.checksum << "  " << localTime(score.uploadedMs) << "  "
            << describe(score.fileName) << "\n";
    }
    return kExitOk;
}

// approve, reject and remove: one change per checksum, each reported.
int checksumCommand(
    const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
    const std::function<std::optional<StoredScore>(ScoreStore&, const std::string&)>& change,
    const char* done, const char* missing) {
    int status = kExitOk;
    std::unique_ptr<SqliteScoreStore> store = storeAndItems(args, err, status);
    if (!store) {
        return status;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (std::optional<StoredScore> score = change(*store, args[i])) {
            out << done << " " << args[i] << "  " << describe(score->fileName) << "\n";
        } else {
            err << "tastoria-server: " << missing << " " << args[i] << "\n";
            status = kExitFailed;
        }
    }
    return status;
}

std::string fileNameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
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
    if (::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
        return skip("cannot be read");
    }
    // Checked before reading, so that an enormous file is never loaded.
    if (static_cast<std::uint64_t>(file.st_size) > kScoreFileLimit) {
        return skip("larger than 1 MB, the most a score may be");
    }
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
    ServerFileName name{utf8ToGbk(fileNameOf(path)), reading.contents->author(),
                        reading.contents->category, reading.contents->checksum};
    if (std::optional<UploadReply> problem = serverFileNameProblem(name, NameRules::Import)) {
        return skip(gbkToUtf8(uploadReplyText(*problem)));
    }
    return NewScore{std::move(name), std::move(*bytes)};
}

// Publishes the valid files of a list in one transaction, so that a large library is seeded
// quickly and a broken import leaves the store as it was.
int importCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int status = kExitOk;
    std::unique_ptr<SqliteScoreStore> store = storeAndItems(args, err, status);
    if (!store) {
        return status;
    }
    std::vector<NewScore> scores;
    std::vector<std::string> paths;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (std::optional<NewScore> score = importedScore(args[i], err)) {
            scores.push_back(std::move(*score));
            paths.push_back(args[i]);
        } else {
            status = kExitFailed;
        }
    }
    std::vector<AddResult> results = store->addAll(scores, ScoreState::Published);
    for (std::size_t i = 0; i < scores.size(); ++i) {
        const ServerFileName& name = scores[i].fileName;
        switch (results[i]) {
        case AddResult::Added:
            out << "published " << name.checksum << "  " << describe(name) << "\n";
            break;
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

} // namespace

int runServerCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.empty()) {
        err << kUsage;
        return kExitUsage;
    }
    const std::string& command = words[0];
    std::vector<std::string> args(words.begin() + 1, words.end());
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
    err << "tastoria-server: unknown command " << command << "\n" << kUsage;
    return kExitUsage;
}

} // namespace tastoria::server
