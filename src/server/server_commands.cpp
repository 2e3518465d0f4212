#include "server/server_commands.h"

#include "library/score_file_format.h"
#include "server/publish_command.h"
#include "server/serve_command.h"
#include "server/sqlite_score_store.h"
#include "server/upload_form.h"
#include "text/file_bytes.h"
#include "text/gbk.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <functional>
#include <ostream>

namespace tastoria::server {

namespace {

constexpr const char* kUsage =
    "usage: tastoria-server init DATA\n"
    "       tastoria-server serve DATA [--port N] [--bind ADDR]\n"
    "       tastoria-server pending DATA\n"
    "       tastoria-server approve DATA CHECKSUM...\n"
    "       tastoria-server reject DATA CHECKSUM...\n"
    "       tastoria-server remove DATA CHECKSUM...\n"
    "       tastoria-server import DATA FILE.vkb...\n"
    "       tastoria-server publish DATA --version TEXT --number N --archive FILE.zip\n"
    "                               [--links FILE]\n"
    "\n"
    "A score server for Tastoria. DATA is the folder of its database (init makes it).\n"
    "serve listens on 127.0.0.1 port 8480 unless told otherwise (--port 0: any free port)\n"
    "and stops on SIGTERM or Ctrl-C. Uploads wait for review: pending lists them, approve\n"
    "publishes them, reject drops them. import publishes score files at once, each named by\n"
    "its file name; remove takes a score out of the library.\n"
    "\n"
    "The same server offers updates and counts the users online. publish stores a release,\n"
    "which serve then offers on its update page: TEXT is what users are told, N the version\n"
    "number their programs compare with their own (they take the update when N is larger),\n"
    "FILE.zip the portable release archive of scripts/make-release.sh. The links file gives\n"
    "the link banner of the programs' bottom line, one link a line: an http or https address,\n"
    "blanks, its caption. The archive of an earlier release is no longer offered.\n"
    "\n"
    "Options:\n"
    "  --port N     the TCP port serve listens on (8480; 0 picks a free one and prints it)\n"
    "  --bind ADDR  the address serve listens on (127.0.0.1; 0.0.0.0 for every interface)\n"
    "  --version TEXT, --number N, --archive FILE.zip, --links FILE   the release publish\n"
    "               stores (--links is optional)\n"
    "\n"
    "Files:\n"
    "  DATA/scores.db        every score with its name parts, checksum, state and bytes, the\n"
    "                        releases with the latest archive, the online counter's visitors\n"
    "                        (SQLite, WAL mode: scores.db-wal and scores.db-shm beside it)\n"
    "  DATA/serve.lock       held while serve runs, so a second serve is refused\n"
    "  FILE.vkb              read by import; never changed\n"
    "  FILE.zip, links FILE  read by publish; never changed\n"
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

int serveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ServeOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool hasValue = i + 1 < args.size();
        if (args[i] == "--port" && hasValue && readPort(args[i + 1], options.port)) {
            ++i;
        } else if (args[i] == "--bind" && hasValue && !args[i + 1].empty()) {
            options.bindAddress = args[++i];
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

// Reads a score file to import: its name parts, or why it is skipped.
std::optional<NewScore> importedScore(const std::string& path, std::ostream& err) {
    std::optional<std::string> bytes = readFileBytes(path);
    ScoreFileReading reading = readScoreFile(bytes ? *bytes : std::string());
    if (!bytes || !reading.contents) {
        err << "tastoria-server: skipped " << path << ": "
            << (bytes ? "not a valid score file" : "cannot be read") << "\n";
        return std::nullopt;
    }
    ServerFileName name{utf8ToGbk(fileNameOf(path)), reading.contents->author(),
                        reading.contents->category, reading.contents->checksum};
    if (std::optional<UploadReply> problem = serverFileNameProblem(name, NameRules::Import)) {
        err << "tastoria-server: skipped " << path << ": " << gbkToUtf8(uploadReplyText(*problem))
            << "\n";
        return std::nullopt;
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

int publishCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    PublishOptions options;
    const std::pair<const char*, std::string*> values[] = {{"--version", &options.version},
                                                           {"--number", &options.number},
                                                           {"--archive", &options.archive},
                                                           {"--links", &options.links}};
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool known = false;
        for (const auto& [option, value] : values) {
            if (args[i] == option && i + 1 < args.size() && value->empty()) {
                *value = args[++i];
                known = true;
                break;
            }
        }
        if (known) {
            continue;
        }
        if (!options.dataFolder.empty() || args[i].starts_with("--")) {
            err << kUsage;
            return kExitUsage;
        }
        options.dataFolder = args[i];
    }
    if (options.dataFolder.empty() || options.version.empty() || options.number.empty() ||
        options.archive.empty()) {
        err << kUsage;
        return kExitUsage;
    }
    return publishRelease(options, out, err);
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
    if (command == "publish") {
        return publishCommand(args, out, err);
    }
    err << "tastoria-server: unknown command " << command << "\n" << kUsage;
    return kExitUsage;
}

} // namespace tastoria::server
