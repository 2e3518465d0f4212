// MIDI files come from anywhere: whatever their bytes, the reader and the import into a score must
// either refuse the file with a reason or give a score that holds the notes it claims to place.
#include "score/midi_import.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tastoria;
    static const std::vector<KeyMapEntry> keyMap = KeyMap::builtInEntries();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MidiFileReadResult read = readMidiFile(bytes);
    if (!read.file) {
        if (read.error.empty()) {
            std::abort();
        }
        return 0;
    }
    MidiImportResult result = importMidiNotes(collectMidiNotes(*read.file), {}, keyMap);
    if (result.ok() != !result.scoreText.empty() || (result.ok() && result.counts.placed <= 0) ||
        (!result.ok() && result.detail.empty())) {
        std::abort();
    }
    return 0;
}
