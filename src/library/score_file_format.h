#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The score file format (".vkb"). A file is the enciphered form (ScoreCipher, password
// "47385026") of one GBK text, the payload:
//
//   Body + "||" + Checksum + "||" + Category
//
// Body is eight fields joined by "m&#&m": the magic "MPwolnt|4.0 Deluxe 3", the author's
// nickname, the score text, the speed (step time text), the transposition slider position, the
// instrument index, the note-code form of the score and the text of the author's key-map
// definition file. Checksum is ScoreChecksum of the body; Category one of the four difficulty
// categories, or empty. Every split happens at GBK character boundaries, and an empty piece
// after the last separator is dropped: a body with an empty key map reads as seven fields (an
// older file), a payload with an empty category reads as category "无".
//
// Other programs read and write this format, so files are written byte for byte as described.
namespace tastoria {

inline constexpr std::string_view kScoreFileMagic = "MPwolnt|4.0 Deluxe 3";
inline constexpr std::string_view kScoreFieldSeparator = "m&#&m";
inline constexpr std::string_view kScorePartSeparator = "||";

// The body fields a writer fills, GBK. The magic is added by the writer.
struct ScoreFileFields {
    std::string author;
    std::string text;
    std::string speed;
    std::string transposition;
    std::string instrument;
    std::string encodedScore;
    std::string keyMap;
};

struct BuiltScoreFile {
    std::string bytes;    // what the file holds
    std::string checksum; // of the body
    // False when a reader would not get these fields and this category back: a field holds the
    // text "||" or "m&#&m", a zero byte, or a GBK character cut in half at its end; or the body
    // is too long for a checksum. Such a file must not be written.
    bool readsBack = false;
};

// The file for these fields and category (empty for none).
BuiltScoreFile buildScoreFile(const ScoreFileFields& fields, std::string_view category);

// Why a reader refuses a file.
enum class ScoreFileProblem {
    NotAScoreFile,    // no "MPwolnt" (in any letter case) in the deciphered text
    NoChecksumPart,   // no "||"
    ChecksumMismatch, // no checksum part, or it is not the checksum of the body
    TooFewFields,     // the body lacks the score text field
};

// The message box text (GBK) of a problem; the box has the warning icon and the title "错误".
const std::string& scoreFileProblemMessage(ScoreFileProblem problem);

// What a reader takes from a file it accepts.
struct ScoreFileContents {
    std::vector<std::string> fields; // the body fields, at least three
    std::string checksum;            // 32 uppercase hexadecimal digits
    std::string category;            // "无" when the payload has no category part

    const std::string& author() const { return fields[1]; }
    const std::string& text() const { return fields[2]; }
    // The values a reader puts into the window, with the defaults of missing fields: speed
    // "150", transposition position 4, instrument 0; numbers are read as atoi does.
    std::string speedText() const;
    int transpositionPosition() const;
    int instrumentIndex() const;
    // The note-code form and the key-map text, when the file has them.
    const std::string* encodedScore() const;
    const std::string* keyMapText() const;
    // Files with fewer than eight fields are older files, rewritten when they are opened.
    bool isComplete() const { return fields.size() >= 8; }
};

// Either the contents or the problem.
struct ScoreFileReading {
    std::optional<ScoreFileContents> contents;
    ScoreFileProblem problem = ScoreFileProblem::NotAScoreFile; // when contents is empty
};

// Work a reader does on the fields of a file while the body's checksum is being computed beside
// it, so that the two take the time of the longer: a large score is decoded for the window
// meanwhile. It gets contents holding the body fields (at least three) but no checksum or
// category yet, on the reading thread; the file may still be refused, and then whatever the work
// made must be dropped.
using WhileChecking = std::function<void(const ScoreFileContents& unchecked)>;

// Reads the bytes of a file: the text up to the first zero byte, deciphered, then checked as
// readScorePayload does. Any bytes are safe to give; an empty file is not a score file.
ScoreFileReading readScoreFile(std::string_view fileBytes, const WhileChecking& whileChecking = {});

// The checks of a deciphered payload, in order: the magic anywhere, a "||", the checksum of the
// text before the first "||" equal (letter case counts) to the part after it, at least three
// body fields. whileChecking runs only for a payload that passes the first two checks and has
// at least three body fields.
ScoreFileReading readScorePayload(std::string_view payload,
                                  const WhileChecking& whileChecking = {});

} // namespace tastoria
