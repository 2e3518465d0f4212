#include "score/player_window_actions.h"

#include "score/notation_tokens.h"
#include "text/gbk.h"

namespace tastoria {
namespace {

// A recognised token leaves the scan on its last byte when it is made of one-byte characters.
std::size_t moveOverCharacters(std::string_view window) {
    std::size_t count = characterCount(window);
    return count > 0 ? count - 1 : 0;
}

} // namespace

std::optional<std::size_t> PlayerWindowActions::interpret(std::string_view window) {
    if (window == "\r\n") {
        return 1;
    }
    m_performance.setNotesSinceRelease();

    if (std::optional<int> key = noteTokenKey(window)) {
        m_performance.soundKey(*key);
        return moveOverCharacters(window);
    }
    if (isTranspositionWord(window)) {
        // What is left of the word after its marks goes on to the instrument and performance
        // words; the word itself decides how far the scan moves.
        std::string rest = stripTranspositionMarks(window);
        if (std::optional<int> position = noteNamePosition(rest)) {
            m_performance.transposeTo(*position);
        }
        if (std::optional<int> entry = instrumentWordValue(rest)) {
            m_performance.selectInstrument(*entry);
        } else if (std::optional<PerformanceWord> word = performanceWord(rest)) {
            run(*word);
        }
        return window.size() - 1;
    }
    if (std::optional<int> entry = instrumentWordValue(window)) {
        m_performance.selectInstrument(*entry);
        return moveOverCharacters(window);
    }
    if (std::optional<PerformanceWord> word = performanceWord(window)) {
        run(*word);
        return moveOverCharacters(window);
    }
    return std::nullopt;
}

void PlayerWindowActions::run(PerformanceWord word) {
    switch (word) {
    case PerformanceWord::OctaveUp:
        m_performance.toggleOctaveUp();
        break;
    case PerformanceWord::OctaveDown:
        m_performance.toggleOctaveDown();
        break;
    case PerformanceWord::LeftPedal:
        m_performance.toggleLeftPedal();
        break;
    case PerformanceWord::RightPedal:
        m_performance.toggleRightPedal();
        break;
    }
}

} // namespace tastoria
