#pragma once

#include "library/server_file_name.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What an upload must be before the score server stores it. The upload page posts a multipart
// form whose part "file1" carries the score file, named "A:\" + its server file name. Names come
// from anyone on the network, so a name is accepted only when every client can store it as a
// file name and reads it back from the list reply as it was sent.
//
// The replies are GBK texts for the uploader; only the one of success contains "成功", the word
// by which the upload page recognises it.
namespace tastoria::server {

inline constexpr std::size_t kScoreFileLimit = std::size_t{1} << 20;
// The byte limits of the upload page's name and nickname boxes.
inline constexpr std::size_t kScoreNameLimit = 20;
inline constexpr std::size_t kAuthorNameLimit = 18;

// One part of a multipart form.
struct FormPart {
    std::string name;
    std::string fileName;
    std::string content;
};

struct UploadedScore {
    ServerFileName fileName;
    // The file's bytes where the form holds them (not a copy: an upload is held in memory once);
    // valid while the form's parts are.
    const std::string* bytes = nullptr;
};

// Either the score to store or why it is refused.
// The upload endpoint's replies.
enum class UploadReply {
    Accepted,
    NoFile,           // no part "file1" with a file name
    BadFileName,      // not name12z10author12z10category12z10checksum.vkb
    EmptyPart,        // an empty name, nickname or category
    TooLong,          // beyond the upload page's byte limits
    BadCharacter,     // a character no file name may hold, or a name that does not read back
    BadCategory,      // not one of the four categories
    BadChecksum,      // the name's checksum is not 32 uppercase hexadecimal digits
    TooLarge,         // a file or a request beyond the limits
    NotAScore,        // the file is not a valid score file
    ChecksumMismatch, // the file's checksum is not the one in its name
    Duplicate,        // the same score is published or waiting for review
    StoreFailed,      // the store could not take it
    Malformed,        // not a multipart form
};

// The GBK text of a reply. Only Accepted says "成功".
const std::string& uploadReplyText(UploadReply reply);

// Either the score to store or why it is refused.
struct UploadReading {
    std::optional<UploadedScore> score;
    UploadReply reply = UploadReply::Accepted; // why, when there is no score
};

enum class NameRules {
    UploadPage, // the upload page's byte limits, one of the four categories, no empty part
    Import,     // names of files an operator imports: any length, any category, empty author
};

// Why these parts cannot be published, or nothing when they can. The checksum must be 32
// uppercase hexadecimal digits.
std::optional<UploadReply> serverFileNameProblem(const ServerFileName& parts, NameRules rules);

// The server file name in a form's file name: an optional drive prefix such as "A:\", then the
// four parts joined by "12z10", then ".vkb". Nothing when it has another shape.
std::optional<ServerFileName> readUploadFileName(std::string_view formFileName);

// Checks an upload form: the score file in "file1", its name, its size, that it is a score
// whose checksum is the one in its name. Whether it is already stored is the store's to say.
UploadReading readUploadForm(const std::vector<FormPart>& parts);
// The score would point into parts that are gone.
UploadReading readUploadForm(std::vector<FormPart>&& parts) = delete;

} // namespace tastoria::server
