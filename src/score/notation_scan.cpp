#include "score/notation_scan.h"

#include "text/gbk.h"

namespace tastoria {

ScanOptions ScanOptions::forPlayer() {
    ScanOptions options;
    options.onlyAtCharacterStarts = true;
    return options;
}

ScanOptions ScanOptions::forNoteCodeEncoder() {
    return ScanOptions{};
}

ScanOptions ScanOptions::forNoteCodeDecoder() {
    ScanOptions options;
    options.windowSizes.assign(kDecoderWindowSizes.begin(), kDecoderWindowSizes.end());
    return options;
}

NotationScan::NotationScan(std::string_view text, ScanOptions options)
    : m_text(text), m_options(std::move(options)) {}

bool NotationScan::atCharacterStart() {
    // The scan position only moves forward, so the walk over character starts resumes where it
    // stopped: the whole scan costs one pass over the text.
    while (m_characterStart < m_position) {
        m_characterStart += characterLength(m_text, m_characterStart);
    }
    return m_characterStart == m_position;
}

} // namespace tastoria
