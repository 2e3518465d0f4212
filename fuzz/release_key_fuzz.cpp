// A key file is read from the program folder, where anything may have put anything: whatever its
// bytes, reading it must not run off its text, and a key read once reads the same again.
#include "net/release_key.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tastoria;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::optional<ReleaseKey> key = ReleaseKey::parse(input);
    if (key) {
        check(size <= ReleaseKey::kFileLimit);
        check(!keyIdText(key->id()).empty() && keyIdText(key->id()).size() <= 16);
        const std::optional<ReleaseKey> again = ReleaseKey::parse(input);
        check(again && again->id() == key->id());
        // An all-zero signature verifies nothing.
        check(!key->verifies(ReleaseKey::Signature{}, input));
    }
    textLines(input);
    return 0;
}
