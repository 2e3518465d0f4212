/*
 * Checks an upload form and the server file name inside it, and turns each reason for refusal into
 * a GBK reply text. readUploadForm finds part "file1", splits its file name with
 * readUploadFileName and checks the parts with serverFileNameProblem. It then checks size, score
 * format and checksum in that order, so the first failing check picks the reply.
 * serverFileNameProblem also takes the Import rules, which drop the page's emptiness, length and
 * category checks.
 */
#include "server/endpoints/upload_form.h"

#include "library/score_file_format.h"
#include "text/gbk.h"
#include "text/split.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tastoria::server {

namespace {

bool isForbiddenByte(unsigned char byte) {
    // These are the characters a Windows file name cannot hold; they are refused only where they
    // stand as a one-byte character.
    static constexpr std::string_view kPathCharacters = "\\/:*?\"<>|";
    return byte < 0x20 || byte == 0x7F ||
           kPathCharacters.find(static_cast<char>(byte)) != std::string_view::npos;
}

bool isGbkTrailByte(unsigned char byte) {
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// A character at a character boundary that no file name may hold. The second byte of a GBK
// character may be "\" or "|" and is part of that character; a lead byte followed by a byte
// no GBK character has there (a control byte, "/") is no character, and would smuggle that
// byte past the walk.
bool hasForbiddenCharacter(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size(); pos += characterLength(text, pos)) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        // A one-byte character is checked itself, while for a longer one only the byte after its
        // first is checked. So "\" (0x5C) or "|" (0x7C) as a second byte is allowed, since both
        // lie in 0x40 to 0xFE.
        const bool forbidden = characterLength(text, pos) == 1
                                   ? isForbiddenByte(byte)
                                   : !isGbkTrailByte(static_cast<unsigned char>(text[pos + 1]));
        if (forbidden) {
            return true;
        }
    }
    return false;
}

bool isDotName(std::string_view text) {
    return text == "." || text == "..";
}

bool isChecksumText(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               // Lowercase digits fail, so a checksum written as "abc…" makes the name
               // BadChecksum.
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
           });
}

bool isKnownCategory(const std::string& category) {
    static const std::array<std::string, 4> categories = {gbk("普通单音"), gbk("普通和弦"),
                                                          gbk("复杂和弦"), gbk("高难欣赏")};
    return std::find(categories.begin(), categories.end(), category) != categories.end();
}

// Whether a client reading the list reply gets exactly these parts back for this name.
bool readsBackFromList(const ServerFileName& parts) {
    // This builds a one-entry list reply and reads it back. The reader must yield an empty first
    // record and the joined name as the second, and that record must parse into parts equal to
    // these.
    std::string joined = joinServerFileName(parts);
    std::vector<std::string> records = listReplyRecords(makeListReply({joined}));
    if (records.size() != 2 || !records[0].empty() || records[1] != joined) {
        return false;
    }
    std::optional<ServerFileName> read = readListRecord(records[1]);
    return read && *read == parts;
}

} // namespace

std::optional<UploadReply> serverFileNameProblem(const ServerFileName& parts, NameRules rules) {
    bool page = rules == NameRules::UploadPage;
    // Under Import rules only the name must be non-empty; author and category may be empty.
    if (parts.name.empty() || (page && (parts.author.empty() || parts.category.empty()))) {
        return UploadReply::EmptyPart;
    }
    if (page && (parts.name.size() > kScoreNameLimit || parts.author.size() > kAuthorNameLimit)) {
        return UploadReply::TooLong;
    }
    // The category is checked for characters under both rules because all three parts are joined
    // into one name.
    for (const std::string* part : {&parts.name, &parts.author, &parts.category}) {
        if (hasForbiddenCharacter(*part) || isDotName(*part)) {
            return UploadReply::BadCharacter;
        }
    }
    if (page && !isKnownCategory(parts.category)) {
        return UploadReply::BadCategory;
    }
    if (!isChecksumText(parts.checksum)) {
        return UploadReply::BadChecksum;
    }
    // A name that passes the character checks but does not read back from the list is also
    // reported as BadCharacter.
    if (!readsBackFromList(parts)) {
        return UploadReply::BadCharacter;
    }
    return std::nullopt;
}

std::optional<ServerFileName> readUploadFileName(std::string_view formFileName) {
    std::string_view name = formFileName;
    // Only a letter, a colon and a backslash at the very start are stripped; "A:x.vkb" is kept
    // whole.
    if (name.size() >= 3 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' &&
        name[2] == '\\') {
        name.remove_prefix(3);
    }
    if (name.size() < kServerNameExtension.size() || !name.ends_with(kServerNameExtension)) {
        return std::nullopt;
    }
    name.remove_suffix(kServerNameExtension.size());
    std::vector<std::string> parts = splitText(name, kServerNameSeparator);
    // A part holding the separator gives more than four pieces and is refused, as
    // "a12z10b12z10c12z10d12z10e.vkb" gives five.
    if (parts.size() != 4) {
        return std::nullopt;
    }
    return ServerFileName{parts[0], parts[1], parts[2], parts[3]};
}

UploadReading readUploadForm(const std::vector<FormPart>& parts) {
    auto file = std::find_if(parts.begin(), parts.end(),
                             [](const FormPart& part) { return part.name == "file1"; });
    // The first part named "file1" is used, and any later one is ignored.
    if (file == parts.end() || file->fileName.empty()) {
        return {std::nullopt, UploadReply::NoFile};
    }
    std::optional<ServerFileName> name = readUploadFileName(file->fileName);
    if (!name) {
        return {std::nullopt, UploadReply::BadFileName};
    }
    if (std::optional<UploadReply> problem = serverFileNameProblem(*name, NameRules::UploadPage)) {
        return {std::nullopt, *problem};
    }
    // The size is checked after the name, so a large file with a bad name is reported for its
    // name.
    if (file->content.size() > kScoreFileLimit) {
        return {std::nullopt, UploadReply::TooLarge};
    }
    ScoreFileReading reading = readScoreFile(file->content);
    if (!reading.contents) {
        return {std::nullopt, UploadReply::NotAScore};
    }
    // The file's own checksum, read from its contents, must equal the one written in its name.
    if (reading.contents->checksum != name->checksum) {
        return {std::nullopt, UploadReply::ChecksumMismatch};
    }
    return {UploadedScore{std::move(*name), &file->content}, UploadReply::Accepted};
}

const std::string& uploadReplyText(UploadReply reply) {
    // The texts are converted to GBK once, on first use, and C++ makes that static initialisation
    // thread-safe. They are listed in the enum's order, so each value indexes its own text, and
    // at() throws for a value beyond the 14 texts.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> gbkTexts;
        for (const char* utf8 : {
                 "曲谱上传成功，请等待管理员审核。",
                 "上传失败：表单中没有曲谱文件。",
                 "上传失败：文件名应为 曲谱名称12z10作者昵称12z10难度分类12z10校验码.vkb。",
                 "上传失败：曲谱名称和作者昵称不能为空。",
                 "上传失败：曲谱名称最长20字节，作者昵称最长18字节。",
                 "上传失败：曲谱名称、作者昵称或分类中有不能用作文件名的字符。",
                 "上传失败：难度分类应为普通单音、普通和弦、复杂和弦或高难欣赏。",
                 "上传失败：文件名中的校验码不正确。",
                 "上传失败：曲谱文件不能超过1MB。",
                 "上传失败：所传文件不是有效的曲谱文件。",
                 "上传失败：曲谱校验码与文件名中的校验码不符。",
                 "上传失败：服务器中已有相同内容的曲谱（已在曲谱库中或正在等待审核）。",
                 "上传失败：服务器暂时无法保存曲谱，请稍后再试。",
                 "上传失败：上传的表单格式不正确。",
             }) {
            gbkTexts.push_back(gbk(utf8));
        }
        return gbkTexts;
    }();
    return texts.at(static_cast<std::size_t>(reply));
}

} // namespace tastoria::server
