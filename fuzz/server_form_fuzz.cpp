// Upload forms come from anyone on the network: read any form file name and file the way the
// score server does, and check what it promises of what it accepts: a name that no client can
// misread or store outside its score folder, and a file that is the score that name announces.
//
// The input is the form's file name, a line break, then the file. The first byte picks how the
// file is made: bit 0 set, the rest is the file's bytes as they stand; clear, the rest is a
// score body, made into a payload with its checksum and enciphered, so that the checks behind
// the cipher are reached. Bit 1 set ends the file name with that body's checksum and ".vkb".

#include "library/score_checksum.h"
#include "library/score_cipher.h"
#include "library/score_file_format.h"
#include "library/server_file_name.h"
#include "server/upload_form.h"
#include "text/gbk.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace tastoria;
using namespace tastoria::server;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool hasPathCharacter(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size(); pos += characterLength(text, pos)) {
        if (characterLength(text, pos) == 1 && (text[pos] == '/' || text[pos] == '\\')) {
            return true;
        }
    }
    return false;
}

void checkPublishable(const ServerFileName& name) {
    for (const std::string* part : {&name.name, &name.author, &name.category}) {
        check(!hasPathCharacter(*part) && *part != "." && *part != "..");
    }
    std::string joined = joinServerFileName(name);
    std::vector<std::string> records = listReplyRecords(makeListReply({joined}));
    check(records.size() == 2 && records[1] == joined);
    check(readListRecord(joined) == name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t mode = data[0];
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t lineEnd = input.find('\n');
    std::string fileName(input.substr(0, lineEnd));
    std::string_view rest =
        lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    std::string file(rest);
    if ((mode & 1) == 0) {
        std::string body(rest);
        std::string checksum = ScoreChecksum::compute(body);
        file = ScoreCipher::encipher(body + "||" + checksum, ScoreCipher::kScorePassword);
        if (mode & 2) {
            fileName += checksum + ".vkb";
        }
    }

    if (std::optional<ServerFileName> name = readUploadFileName(fileName)) {
        for (NameRules rules : {NameRules::UploadPage, NameRules::Import}) {
            if (!serverFileNameProblem(*name, rules)) {
                checkPublishable(*name);
            }
        }
    }

    UploadReading reading = readUploadForm({{"act", "", "upload"}, {"file1", fileName, file}});
    check(reading.score.has_value() == (reading.reply == UploadReply::Accepted));
    if (reading.score) {
        check(reading.score->fileName == readUploadFileName(fileName));
        check(reading.score->bytes.size() <= kScoreFileLimit);
        ScoreFileReading score = readScoreFile(reading.score->bytes);
        check(score.contents && score.contents->checksum == reading.score->fileName.checksum);
        checkPublishable(reading.score->fileName);
    }
    return 0;
}
