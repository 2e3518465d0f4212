// Definition files reach the program inside downloaded score files: whatever their bytes, loading
// one must leave every bound key on a note the device can play, and saving must work after it.
#include "keyboard/key_map.h"
#include "text/private_folder.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Made once for the run and removed at its end (the fuzzer ends the process through exit()).
const std::string& folder() {
    static const tastoria::PrivateFolder made;
    if (!made.made()) {
        std::abort();
    }
    return made.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tastoria;
    const std::string input = folder() + "/input.vmi";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::atomic<bool> quitting{false};
    KeyMap keyMap(KeyMapFiles{folder() + "/User.ini", folder() + "/vkb.vmi"}, quitting);
    keyMap.loadDefinitionFile(input);
    keyMap.applyDefinitionFile(input);
    for (const KeyMapEntry& entry : keyMap.entries()) {
        if (entry.note && (*entry.note < 0 || *entry.note > 127)) {
            std::abort();
        }
    }
    if (!keyMap.saveDefinitionFile(folder() + "/saved.vmi").ok) {
        std::abort();
    }
    return 0;
}
