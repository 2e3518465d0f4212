#include "server/commands/import_command.h"

#include "library/score_file_format.h"
#include "server/commands/exit_status.h"
#include "server/commands/score_lines.h"
#include "server/commands/store_arguments.h"
#include "server/endpoints/upload_form.h"
#include "sys/stat.h"
#include "text/file_bytes.h"
#include "text/gbk.h"

#include <ostream>

namespace tastoria::server {

namespace {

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

} // namespace

// Publishes the valid files of a list in one transaction, so that a large library is seeded
// quickly and a broken import leaves the store as it was.
int importCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    int status = kExitOk;
    std::unique_ptr<ScoreStore> store = storeAndItems(args, err, status);
    if (!store) {
        return status;
    }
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
    std::vector<AddResult> results = store->addAll(scores, ScoreState::Published);
    for (std::size_t i = 0; i < scores.size(); ++i) {
        const ServerFileName& name = scores[i].fileName;
        switch (results[i]) {
        case AddResult::Added:
            out << "published " << name.checksum << "  " << describeScoreName(name) << "\n";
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

} // namespace tastoria::server
