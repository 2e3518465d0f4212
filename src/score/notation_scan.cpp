#include "score/notation_scan.h"

#include "text/gbk.h"

#include <algorithm>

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

void NotationScan::interpretAndMove(std::string_view window, WindowActions& actions) {
    if (std::optional<std::size_t> move = actions.interpret(window)) {
        m_position += std::min(*move, window.size() - 1);
    }
}

std::optional<char> NotationScan::step(WindowActions& actions) {
    if (atEnd()) {
        return std::nullopt;
    }
    if (m_options.onlyAtCharacterStarts && !atCharacterStart()) {
        ++m_position;
        return std::nullopt;
    }
    for (std::size_t size : m_options.windowSizes) {
        if (m_options.onlyAtCharacterStarts && !atCharacterStart()) {
            break;
        }
        if (m_text.size() - m_position >= size) {
            interpretAndMove(m_text.substr(m_position, size), actions);
        }
    }
    std::optional<char> stepByte;
    if (!m_options.onlyAtCharacterStarts || atCharacterStart()) {
        stepByte = m_text[m_position];
        interpretAndMove(m_text.substr(m_position, 1), actions);
    }
    ++m_position;
    return stepByte;
}

} // namespace tastoria
