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
// Refusals are GBK texts for the uploader; none of them contains "成功", the word by which the
// upload page recognises success.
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
    std::string bytes;
};

// Either the score to store or why it is refused.
struct UploadReading {
    std::optional<UploadedScore> score;
    std::string refusal;
};

enum class NameRules {
    UploadPage, // the upload page's byte limits, one of the four categories, no empty part
    Import,     // names of files an operator imports: any length, any category, empty author
};

// Why these parts cannot be published (GBK), or nothing when they can. The checksum must be 32
// uppercase hexadecimal digits.
std::optional<std::string> serverFileNameProblem(const ServerFileName& parts, NameRules rules);

// The server file name in a form's file name: an optional drive prefix such as "A:\", then the
// four parts joined by "12z10", then ".vkb". Nothing when it has another shape.
std::optional<ServerFileName> readUploadFileName(std::string_view formFileName);

// Checks an upload form: the score file in "file1", its name, its size, that it is a score
// whose checksum is the one in its name. Whether it is already stored is the store's to say.
UploadReading readUploadForm(const std::vector<FormPart>& parts);

// The replies of the upload endpoint (GBK).
const std::string& uploadAcceptedText();
const std::string& uploadDuplicateText();
const std::string& uploadStoreFailedText();
const std::string& uploadTooLargeText();
const std::string& uploadMalformedText();

} // namespace tastoria::server
