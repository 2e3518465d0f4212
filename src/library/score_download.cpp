#include "library/score_download.h"

#include "base/paths.h"
#include "library/score_cipher.h"
#include "library/score_file_format.h"
#include "text/file_bytes.h"
#include "text/gbk.h"
#include "text/split.h"

#include <sys/stat.h>

namespace tastoria {
namespace {

// The rules every part shares: no "/", "\" or control character among the one-byte characters,
// not "." or "..", and GBK that survives the trip to a UTF-8 file name and back.
bool hasSafeCharacters(std::string_view part) {
    if (part == "." || part == "..") {
        return false;
    }
    for (std::size_t i = 0; i < part.size(); i += characterLength(part, i)) {
        const auto byte = static_cast<unsigned char>(part[i]);
        if (characterLength(part, i) == 1 &&
            (byte == '/' || byte == '\\' || byte < 0x20 || byte == 0x7F)) {
            return false;
        }
    }
    return utf8ToGbk(gbkToUtf8(part)) == part;
}

// A name is taken by anything at its path: a file, a folder, or a link (followed by no write,
// even when it points nowhere).
bool isTaken(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool fitsInFileName(std::string_view name) {
    return gbkToUtf8(name).size() + kServerNameExtension.size() <= kLongestFileName;
}

// The file's bytes as they are to be stored: the server's own, or with the row's category
// appended when the payload has no category part. Nothing when they are not a matching score.
std::optional<std::string> bytesToStore(std::string_view bytes, std::string_view category) {
    const std::string_view upToZero = bytes.substr(0, bytes.find('\0'));
    const std::string payload = ScoreCipher::decipher(upToZero, ScoreCipher::kScorePassword);
    if (!readScorePayload(payload).contents) {
        return std::nullopt;
    }
    const std::vector<std::string_view> parts = splitTextViews(payload, kScorePartSeparator);
    if (parts.size() >= 3) {
        return std::string(upToZero);
    }
    std::string completed;
    completed.append(parts[0]).append(kScorePartSeparator);
    completed.append(parts[1]).append(kScorePartSeparator).append(category);
    return ScoreCipher::encipher(completed, ScoreCipher::kScorePassword);
}

} // namespace

bool isStorableServerName(std::string_view name) {
    return !name.empty() && hasSafeCharacters(name) && fitsInFileName(name);
}

bool isUsableServerNamePart(std::string_view part) {
    return hasSafeCharacters(part);
}

bool hasStorableParts(const ServerFileName& row) {
    return isStorableServerName(row.name) && isUsableServerNamePart(row.author) &&
           isUsableServerNamePart(row.category);
}

std::optional<StoredDownload> storeDownloadedScore(std::string_view bytes,
                                                   const ServerFileName& row,
                                                   const std::string& folder,
                                                   const std::atomic<bool>& quitting) {
    if (!hasStorableParts(row)) {
        return std::nullopt;
    }
    const std::optional<std::string> stored = bytesToStore(bytes, row.category);
    if (!stored || !ensureDirectory(folder)) {
        return std::nullopt;
    }
    std::string name = row.name;
    for (unsigned number = 1; isTaken(folder + "/" + gbkToUtf8(name) + ".vkb"); ++number) {
        name = row.name + std::to_string(number);
        if (quitting || !fitsInFileName(name)) {
            return std::nullopt;
        }
    }
    std::string file = folder + "/" + gbkToUtf8(name) + ".vkb";
    if (!writeFileAtomically(file, *stored)) {
        return std::nullopt;
    }
    return StoredDownload{std::move(name), std::move(file)};
}

} // namespace tastoria
