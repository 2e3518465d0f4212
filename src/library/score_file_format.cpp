/*
 * Builds and reads the payload inside a score file: the body is the fields joined by the field
 * separator, followed by the part separator, the body's checksum, the part separator and the
 * category, and the whole is enciphered with the score password. buildScoreFile joins the fields,
 * appends the parts and then runs the reader on its own payload to see whether it reads back
 * unchanged. Reading deciphers the bytes up to the first zero byte and looks for the mark. It then
 * splits the parts and starts the checksum, possibly on a second thread, while it splits the
 * fields and calls the caller's whileChecking. Only after that does it compare checksums.
 */
#include "library/score_file_format.h"

#include "library/score_checksum.h"
#include "library/score_cipher.h"
#include "text/gbk.h"
#include "text/numbers.h"
#include "text/split.h"

#include <future>

namespace tastoria {
namespace {

// Sought anywhere in the payload, with case ignored, so it need not sit at the start.
constexpr std::string_view kMagicMark = "MPwolnt";

// Indices into the split body, where field 0 is the magic. Files with fewer fields fall back to
// the defaults below.
constexpr std::size_t kSpeedField = 3;
constexpr std::size_t kTranspositionField = 4;
constexpr std::size_t kInstrumentField = 5;
constexpr std::size_t kEncodedField = 6;
constexpr std::size_t kKeyMapField = 7;
// Below this count a file is refused as TooFewFields, but only after its checksum has matched.
constexpr std::size_t kFewestFields = 3;

constexpr std::string_view kDefaultSpeed = "150";
constexpr int kDefaultTransposition = 4;

ScoreFileReading refused(ScoreFileProblem problem) {
    return {std::nullopt, problem};
}

// The checksum of a large body is computed on a second thread while the reader splits the
// fields and does its work on them; a small one when it is asked for, where a thread would cost
// more than it saves. Should no thread start, it is computed when asked for as well.
std::future<std::string> checksumBeside(std::string_view body) {
    // 256 << 10 = 262144 bytes.
    constexpr std::size_t kWorthAThread = std::size_t{256} << 10;
    // With both flags the library may run the task on a thread or defer it. A deferred task runs
    // inside get().
    const auto policy = body.size() >= kWorthAThread ? std::launch::async | std::launch::deferred
                                                     : std::launch::deferred;
    // body is a view into the caller's payload, which stays alive because readScorePayload calls
    // get() before it returns.
    return std::async(policy, [body] { return ScoreChecksum::compute(body); });
}

std::string joinBody(const ScoreFileFields& fields) {
    std::string body;
    body.reserve(kScoreFileMagic.size() + fields.author.size() + fields.text.size() +
                 fields.encodedScore.size() + fields.keyMap.size() + 64);
    // Each of these seven fields is followed by a separator, and the key map comes last with none.
    // An empty key map therefore leaves the body ending in a separator.
    for (std::string_view field :
         {std::string_view(kScoreFileMagic), std::string_view(fields.author),
          std::string_view(fields.text), std::string_view(fields.speed),
          std::string_view(fields.transposition), std::string_view(fields.instrument),
          std::string_view(fields.encodedScore)}) {
        body += field;
        body += kScoreFieldSeparator;
    }
    body += fields.keyMap;
    return body;
}

// What a reader of the payload gets must be what was written: the fields (a reader drops an
// empty last one), the checksum and the category.
bool readsBackAs(std::string_view payload, const ScoreFileFields& fields,
                 const std::string& checksum, std::string_view category) {
    if (checksum.empty()) {
        return false;
    }
    // Cut at the first zero byte as readScoreFile does, so a zero byte inside a field makes the
    // comparison fail.
    const ScoreFileReading reading = readScorePayload(payload.substr(0, payload.find('\0')));
    if (!reading.contents) {
        return false;
    }
    std::vector<std::string> written = {
        std::string(kScoreFileMagic), fields.author,     fields.text,         fields.speed,
        fields.transposition,         fields.instrument, fields.encodedScore, fields.keyMap};
    if (written.back().empty()) {
        written.pop_back();
    }
    const ScoreFileContents& contents = *reading.contents;
    // The reader reports an empty or missing category as "无", so that is what an empty category
    // must come back as.
    return contents.fields == written && contents.checksum == checksum &&
           contents.category == (category.empty() ? gbk("无") : std::string(category));
}

} // namespace

BuiltScoreFile buildScoreFile(const ScoreFileFields& fields, std::string_view category) {
    std::string payload = joinBody(fields);
    // Measured before the parts are appended, because the limit applies to the body alone.
    const std::size_t bodySize = payload.size();
    BuiltScoreFile built;
    built.checksum = ScoreChecksum::compute(payload);
    payload += kScorePartSeparator;
    payload += built.checksum;
    payload += kScorePartSeparator;
    payload += category;
    // A body at or over the limit never counts as reading back, and then readsBackAs is not called
    // at all.
    built.readsBack = bodySize < ScoreChecksum::kInputLimit &&
                      readsBackAs(payload, fields, built.checksum, category);
    // The bytes are made even when readsBack is false; callers decide whether to write them.
    built.bytes = ScoreCipher::encipher(payload, ScoreCipher::kScorePassword);
    return built;
}

const std::string& scoreFileProblemMessage(ScoreFileProblem problem) {
    static const std::string notAScoreFile = gbk("此文件不是Tastoria曲谱文件!  ");
    static const std::string incomplete = gbk("所选文件数据不完整!  ");
    static const std::string damaged = gbk("所选文件数据不完整!   ");
    switch (problem) {
    case ScoreFileProblem::NotAScoreFile:
        return notAScoreFile;
    case ScoreFileProblem::NoChecksumPart:
        return incomplete;
    case ScoreFileProblem::ChecksumMismatch:
    case ScoreFileProblem::TooFewFields:
        break;
    }
    return damaged;
}

std::string ScoreFileContents::speedText() const {
    return fields.size() > kSpeedField ? fields[kSpeedField] : std::string(kDefaultSpeed);
}

int ScoreFileContents::transpositionPosition() const {
    return fields.size() > kTranspositionField ? atoiText(fields[kTranspositionField])
                                               : kDefaultTransposition;
}

int ScoreFileContents::instrumentIndex() const {
    return fields.size() > kInstrumentField ? atoiText(fields[kInstrumentField]) : 0;
}

const std::string* ScoreFileContents::encodedScore() const {
    return fields.size() > kEncodedField ? &fields[kEncodedField] : nullptr;
}

const std::string* ScoreFileContents::keyMapText() const {
    return fields.size() > kKeyMapField ? &fields[kKeyMapField] : nullptr;
}

ScoreFileReading readScoreFile(std::string_view fileBytes, const WhileChecking& whileChecking) {
    const std::string_view text = fileBytes.substr(0, fileBytes.find('\0'));
    return readScorePayload(ScoreCipher::decipher(text, ScoreCipher::kScorePassword),
                            whileChecking);
}

// The mark is checked first, then the part separator; each failure gives its own problem.
ScoreFileReading readScorePayload(std::string_view payload, const WhileChecking& whileChecking) {
    if (findIgnoringCase(payload, kMagicMark) == std::string_view::npos) {
        return refused(ScoreFileProblem::NotAScoreFile);
    }
    if (findAtBoundary(payload, kScorePartSeparator) == std::string_view::npos) {
        return refused(ScoreFileProblem::NoChecksumPart);
    }
    const std::vector<std::string_view> parts = splitTextViews(payload, kScorePartSeparator);
    // A body too long for a checksum has none, and an empty checksum part does not stand for it.
    if (parts.size() < 2 || parts[1].empty()) {
        return refused(ScoreFileProblem::ChecksumMismatch);
    }
    // Started before the fields are split so that the two can overlap.
    std::future<std::string> checksum = checksumBeside(parts[0]);
    ScoreFileContents contents;
    contents.fields = splitText(parts[0], kScoreFieldSeparator);
    // The callback sees the fields before the checksum is known, so its work is thrown away when
    // the file is refused.
    if (contents.fields.size() >= kFewestFields && whileChecking) {
        whileChecking(contents);
    }
    // get() waits for the thread or runs the deferred computation here.
    if (checksum.get() != parts[1]) {
        return refused(ScoreFileProblem::ChecksumMismatch);
    }
    // A checksum mismatch is reported in preference to too few fields.
    if (contents.fields.size() < kFewestFields) {
        return refused(ScoreFileProblem::TooFewFields);
    }
    contents.checksum = parts[1];
    // An empty category part followed by further parts is no category either.
    contents.category =
        parts.size() >= 3 && !parts[2].empty() ? std::string(parts[2]) : gbk("无");
    return {std::move(contents), {}};
}

} // namespace tastoria
