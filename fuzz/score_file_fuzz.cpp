// Score files come from disk, the score server and other programs: read any bytes as a score
// file the way opening one does (decipher, checks, split, decode of the note-code form), and
// check what the reader and the writer promise.
//
// The first input byte chooses the way in: odd, the rest is the file's bytes as they stand;
// even, the rest is a deciphered payload, enciphered first, so that the checks, the split and
// the decoding behind the cipher are reached with texts the fuzzer can shape.

#include "keyboard/key_map.h"
#include "library/score_checksum.h"
#include "library/score_cipher.h"
#include "library/score_file_format.h"
#include "score/note_code_form.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace tastoria;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const NoteCodeForm& builtInForm() {
    static const std::atomic<bool> quitting{false};
    static const NoteCodeForm form(KeyMap(KeyMapFiles{}, quitting).entries(), quitting);
    return form;
}

void checkAccepted(const ScoreFileContents& contents) {
    check(contents.fields.size() >= 3);
    check(contents.checksum.size() == 32);
    check(!contents.category.empty());
    if (const std::string* encoded = contents.encodedScore()) {
        const std::string text = builtInForm().decodeScore(*encoded);
        // A step appends at most its five windows, one key and one bracket.
        check(text.size() <= 32 * encoded->size() + 32);
    }

    // What the writer says reads back does read back, field for field.
    ScoreFileFields fields;
    std::string* targets[] = {&fields.author,        &fields.text,       &fields.speed,
                              &fields.transposition, &fields.instrument, &fields.encodedScore,
                              &fields.keyMap};
    for (std::size_t i = 1; i < contents.fields.size() && i <= 7; ++i) {
        *targets[i - 1] = contents.fields[i];
    }
    const BuiltScoreFile built = buildScoreFile(fields, contents.category);
    if (built.readsBack) {
        const ScoreFileReading again = readScoreFile(built.bytes);
        check(again.contents.has_value());
        check(again.contents->checksum == built.checksum);
        check(again.contents->author() == fields.author);
        check(again.contents->text() == fields.text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const ScoreFileReading reading =
        data[0] % 2 == 1 ? readScoreFile(rest)
                         : readScoreFile(ScoreCipher::encipher(rest, ScoreCipher::kScorePassword));
    if (reading.contents) {
        checkAccepted(*reading.contents);
    } else {
        check(!scoreFileProblemMessage(reading.problem).empty());
    }
    return 0;
}
