#pragma once

#include "score/window_actions.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tastoria {

// Window sizes, longest first: the player and the note-code encoder read tokens of up to five
// bytes, the note-code decoder up to six (its note codes are six bytes long).
inline constexpr std::array<std::size_t, 4> kPlayerWindowSizes{5, 4, 3, 2};
inline constexpr std::array<std::size_t, 5> kDecoderWindowSizes{6, 5, 4, 3, 2};

struct ScanOptions {
    // Sizes of the windows taken before the step byte, longest first, each at least 2.
    std::vector<std::size_t> windowSizes{kPlayerWindowSizes.begin(), kPlayerWindowSizes.end()};

    // When set, a step whose scan position is the second byte of a two-byte character takes no
    // window at all (and has no step byte), and windows of a step are taken only while the scan
    // position is at a character start; character starts are walked from the beginning of the
    // text. The player needs this so that a second byte never reads as a key, a bracket or a
    // phantom character made of the halves of two characters. The note-code form, a stored
    // format, scans without it.
    bool onlyAtCharacterStarts = false;

    static ScanOptions forPlayer();          // windows 5 … 2, only at character starts
    static ScanOptions forNoteCodeEncoder(); // windows 5 … 2, every byte
    static ScanOptions forNoteCodeDecoder(); // windows 6 … 2, every byte
};

// The left-to-right scan of score text shared by the player and the note-code form. Each step,
// at scan position p: for each window size N, longest first, the N bytes at the scan position
// are interpreted when at least N bytes remain (a window is never shortened at the end of the
// text); a recognised window moves the scan position by what the action says, and the shorter
// windows of the step continue from there. Then the one byte at the scan position is interpreted
// the same way: it is the step byte, which alone opens or closes the caller's brackets. Finally
// the scan position moves forward by one byte, so every byte position is visited.
//
// The scan holds a view of the text: the text must outlive it.
class NotationScan {
public:
    NotationScan(std::string_view text, ScanOptions options);

    // 1-based scan position (the player's playPosition); text size + 1 once the scan is through.
    std::size_t position() const { return m_position + 1; }
    bool atEnd() const { return m_position >= m_text.size(); }
    std::string_view text() const { return m_text; }
    // The text from the scan position on.
    std::string_view rest() const { return m_text.substr(std::min(m_position, m_text.size())); }

    // One scan step, the windows interpreted by actions. Returns the step byte, or nothing when
    // the step took no window (only with onlyAtCharacterStarts) or the scan is already through.
    std::optional<char> step(WindowActions& actions) { return stepWith(actions); }

    // The same step for actions of a type known here, so that a conversion that interprets
    // millions of windows has their interpret inlined.
    template <typename Actions> std::optional<char> stepWith(Actions& actions);

    // Ends a step without taking its windows, for a caller that has worked out what the step at
    // the scan position does: moves the scan position forward by length bytes, as the windows
    // and the final move of that step would. The caller does the step's work itself.
    void stepOver(std::size_t length) { m_position = std::min(m_position + length, m_text.size()); }

private:
    bool atCharacterStart();
    template <typename Actions> void interpretAndMove(std::string_view window, Actions& actions) {
        if (std::optional<std::size_t> move = actions.interpret(window)) {
            m_position += std::min(*move, window.size() - 1);
        }
    }

    std::string_view m_text;
    ScanOptions m_options;
    std::size_t m_position = 0;       // 0-based
    std::size_t m_characterStart = 0; // first character start not before the scan position
};

template <typename Actions> std::optional<char> NotationScan::stepWith(Actions& actions) {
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
