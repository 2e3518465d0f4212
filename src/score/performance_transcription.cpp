#include "score/performance_transcription.h"

#include "score/notation_tokens.h"
#include "score/step_grid.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace tastoria {
namespace {

constexpr int kOctave = 12;
constexpr int kNoTranspositionPosition = 4;
constexpr std::size_t kLongestWordRun = 4;
constexpr int kStepsPerLine = 16;

// The transposition state that the words of a score work on, as the performance controls keep
// it: the transposition in force, the octave shift (0 none, 1 up, 2 down) and the transposition
// saved when the shift began. A transposition word sets the transposition and leaves the shift
// alone; each octave word toggles its shift, leaving the other one first.
struct WordState {
    int transposition = 0;
    int octave = 0;
    int saved = 0;

    auto key() const { return std::tuple(transposition, octave, saved); }
    bool operator<(const WordState& other) const { return key() < other.key(); }

    WordState afterOctaveWord(bool up) const {
        WordState next = *this;
        const int other = up ? 2 : 1;
        if (next.octave == other) {
            next.transposition = next.saved;
            next.octave = 0;
        }
        if (next.octave == 0) {
            next.saved = next.transposition;
            next.transposition += up ? kOctave : -kOctave;
            next.octave = up ? 1 : 2;
        } else {
            next.transposition = next.saved;
            next.octave = 0;
        }
        return next;
    }
};

// The fewest words that bring state to a transposition in force (a breadth-first search over
// runs of a few words), with the state after them; none when no such run does.
struct WordRun {
    std::vector<std::string> words;
    WordState after;
};
std::optional<WordRun> wordsToTransposition(const WordState& state, int target) {
    struct Node {
        WordState state;
        std::vector<std::string> words;
    };
    std::deque<Node> queue{{state, {}}};
    std::set<WordState> seen{state};
    while (!queue.empty()) {
        Node node = std::move(queue.front());
        queue.pop_front();
        if (node.state.transposition == target) {
            return WordRun{std::move(node.words), node.state};
        }
        if (node.words.size() >= kLongestWordRun) {
            continue;
        }
        // Octave words first: of two runs as short, the one that shifts as F11 and F12 do.
        std::vector<std::pair<WordState, std::string>> moves;
        for (bool up : {true, false}) {
            moves.emplace_back(node.state.afterOctaveWord(up), octaveWord(up));
        }
        for (int position = 1; position <= 12; ++position) {
            WordState next = node.state;
            next.transposition = position - kNoTranspositionPosition;
            moves.emplace_back(next, transpositionWord(position));
        }
        for (auto& [next, word] : moves) {
            if (seen.insert(next).second) {
                std::vector<std::string> words = node.words;
                words.push_back(std::move(word));
                queue.push_back({next, std::move(words)});
            }
        }
    }
    return std::nullopt;
}

} // namespace

Transcription transcribePerformance(const std::vector<RecordedStrike>& strikes, int stepMs,
                                    const std::vector<KeyMapEntry>& keyMap) {
    Transcription result;
    if (strikes.empty()) {
        return result;
    }
    std::vector<RecordedStrike> ordered = strikes;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const RecordedStrike& a, const RecordedStrike& b) { return a.ms < b.ms; });
    std::vector<double> onsets;
    for (const RecordedStrike& strike : ordered) {
        onsets.push_back(strike.ms - ordered.front().ms);
    }
    const std::vector<std::int64_t> steps =
        stepsOfOnsets(onsets, fixedStepGrid(stepMs), kChordFraction);

    std::map<int, bool> boundKeys;
    for (const KeyMapEntry& entry : keyMap) {
        boundKeys.emplace(entry.vk, entry.isBound());
    }
    const KeyFinder finder(keyMap);
    WordState state;
    int instrument = 0;
    std::vector<ScoreStep> written;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const LiveStrike& strike = ordered[i].strike;
        if (written.empty() || written.back().step != steps[i]) {
            written.push_back({steps[i], {}});
        }
        std::vector<std::string>& tokens = written.back().tokens;
        if (strike.instrument != instrument) {
            tokens.push_back(instrumentWord(strike.instrument));
            instrument = strike.instrument;
        }
        std::optional<int> key;
        if (strike.source == LiveStrike::Source::Key) {
            // The words are written with the key they bring to its pitch, so a key left out
            // leaves the state as it was: the next key written still gets them.
            auto bound = boundKeys.find(strike.value);
            if (bound != boundKeys.end() && bound->second) {
                if (std::optional<WordRun> run = wordsToTransposition(state, strike.transposition)) {
                    tokens.insert(tokens.end(), run->words.begin(), run->words.end());
                    state = run->after;
                    key = strike.value;
                }
            }
        } else if (auto found = finder.keyFor(strike.value, state.transposition)) {
            key = found->key;
            result.counts.moved += found->octavesMoved != 0 ? 1 : 0;
        }
        std::optional<std::string> name = key ? keyNameOf(*key) : std::nullopt;
        if (!name) {
            ++result.counts.leftOut;
            continue;
        }
        ++result.counts.placed;
        if (std::find(tokens.begin(), tokens.end(), *name) == tokens.end()) {
            tokens.push_back(*name);
        }
    }
    std::erase_if(written, [](const ScoreStep& step) { return step.tokens.empty(); });
    result.scoreText = writeScoreText(written, kStepsPerLine);
    return result;
}

} // namespace tastoria
