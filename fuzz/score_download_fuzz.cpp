// List replies and score files come from whatever server a user points the program at: read any
// list reply as the library does, and store any file under any of its records as a download
// does. Whatever is stored must be a plain file directly in the score folder, named after its
// record, and a score file that reads back; nothing may appear anywhere else.
//
// The input is the list reply, a line break, then the file. The first byte picks how the file is
// made: bit 0 set, the rest is the file's bytes as they stand; clear, the rest is a score payload
// (body "||" checksum, the body's checksum appended), enciphered, so that the checks behind the
// cipher are reached.

#include "library/score_checksum.h"
#include "library/score_cipher.h"
#include "library/score_download.h"
#include "library/score_file_format.h"
#include "text/file_bytes.h"
#include "text/gbk.h"
#include "text/private_folder.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

using namespace tastoria;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::size_t entriesIn(const std::string& folder) {
    std::error_code error;
    std::size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static PrivateFolder folder;
    static const std::string scores = folder.file("vkb");
    static const std::atomic<bool> quitting{false};
    if (size == 0 || !folder.made()) {
        return 0;
    }
    const std::uint8_t mode = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view reply = input.substr(0, lineEnd);
    const std::string_view rest =
        lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    std::string file(rest);
    if ((mode & 1) == 0) {
        const std::string body(rest);
        file = ScoreCipher::encipher(body + "||" + ScoreChecksum::compute(body),
                                     ScoreCipher::kScorePassword);
    }

    for (const std::string& record : listReplyRecords(reply)) {
        const std::optional<ServerFileName> row = readListRecord(record);
        if (!row) {
            continue;
        }
        const std::optional<StoredDownload> stored =
            storeDownloadedScore(file, *row, scores, quitting);
        if (!stored) {
            continue;
        }
        check(hasStorableParts(*row));
        check(stored->name == row->name);
        check(stored->file == scores + "/" + gbkToUtf8(row->name) + ".vkb");
        check(std::filesystem::is_regular_file(std::filesystem::symlink_status(stored->file)));
        check(readScoreFile(readFileBytes(stored->file).value_or("")).contents.has_value());
        std::filesystem::remove(stored->file);
    }
    check(entriesIn(folder.path()) <= 1);
    check(entriesIn(scores) == 0);
    return 0;
}
