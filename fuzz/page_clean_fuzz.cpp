// Copied and saved forum pages are outside input: clean any bytes with any check boxes, in any
// character set, and check the conversion's and the line tools' own promises.

#include "score/cleanup_line_tools.h"
#include "score/page_cleanup.h"
#include "text/page_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace tastoria;

// Turns the low eleven bits into the drop flags in the order of the array: bit 0 sets dropImages,
// bit 1 dropLinks, on to bit 10 for dropUnderline. Higher bits are ignored. For example, bits 0x5
// sets dropImages and dropObjects.
CleanupOptions optionsFrom(unsigned bits) {
    CleanupOptions options;
    bool* flags[] = {&options.dropImages, &options.dropLinks,        &options.dropObjects,
                     &options.dropText,   &options.dropInterference, &options.dropColors,
                     &options.dropSizes,  &options.dropFaces,        &options.dropBold,
                     &options.dropItalic, &options.dropUnderline};
    for (bool* flag : flags) {
        *flag = (bits & 1U) != 0;
        bits >>= 1;
    }
    return options;
}

void check(bool promise) {
    if (!promise) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Inputs shorter than two bytes cannot give both option bytes, so they are skipped.
    if (size < 2) {
        return 0;
    }
    // The first byte gives the low option bits and the second the high ones. The page bytes start
    // after them. For example, bytes 0x03 0x00 drop images and links.
    const unsigned bits = data[0] | (static_cast<unsigned>(data[1]) << 8);
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

    const std::string text = cleanPage(pageAsUtf8(bytes), optionsFrom(bits));
    // After conversion and cleaning, the text must hold no carriage return and never two line
    // breaks in a row.
    check(text.find('\r') == std::string::npos);
    check(text.find("\n\n") == std::string::npos);

    // Each of these tools must change nothing when it is run again on its own output.
    for (std::string (*tool)(std::string_view) :
         {removeEmptyLines, keepOneEmptyLine, markLinkLines}) {
        const std::string once = tool(bytes);
        check(tool(once) == once);
    }
    // Every line break must be doubled exactly, so three in the input give six in the output.
    const std::string doubled = addEmptyLines(bytes);
    check(std::count(doubled.begin(), doubled.end(), '\n') ==
          2 * std::count(bytes.begin(), bytes.end(), '\n'));
    return 0;
}
