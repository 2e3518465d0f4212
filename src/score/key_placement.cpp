/*
 * Writes a score's pitches as keyboard keys, choosing the transposition and octave shifts.
 * KeyFinder turns the key map into a 128-entry table from note to key. placeOnKeys runs
 * planOctaves for each candidate transposition: a dynamic program over the steps whose states are
 * the three octave states, where a step visits a nonempty set of states and ends in one of them,
 * gaining a point per note placed at its own pitch and paying the octave words from wordTable. The
 * best plan is replayed by writeStep, which builds each step's tokens and adds to the shared
 * counts.
 */
#include "score/key_placement.h"

#include "score/notation_tokens.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace tastoria {
namespace {

// Octave states of the score: none, shifted up ("八加"), shifted down ("八减").
constexpr int kStates = 3;
constexpr int kNone = 0;
constexpr int kUp = 1; // then 2: down
// Semitones a state adds to every key's note: under kUp a key sounds 12 above its mapped note, so
// pitch p needs the key mapped to p − transposition − 12.
constexpr std::array<int, kStates> kStateOffset = {0, 12, -12};

constexpr int kLongestOctaveMove = 10;

// The word that takes the score from one octave state to another: each toggles, so "八加" both
// enters the upward shift (from none or from down) and leaves it.
std::string wordBetween(int from, int to) {
    // Entering kUp, or leaving kUp for kNone, takes octaveWord(true); every other change takes
    // octaveWord(false).
    if (to == kUp || (to == kNone && from == kUp)) {
        return octaveWord(true);
    }
    return octaveWord(false);
}

bool has(unsigned set, int state) {
    // set is a bit mask over states: bit 0 kNone, bit 1 kUp, bit 2 the down state, so 1 … 7 are
    // the nonempty sets.
    return (set >> state & 1u) != 0;
}

// The order in which a step visits the octave states of set, coming from `from` and ending in
// `to` (a member of set): the state it comes from first when it is needed.
std::vector<int> visitOrder(int from, unsigned set, int to) {
    // Example: from kNone, set 7, to kUp gives [kNone, down, kUp]; from kUp, set 4 (down only), to
    // down gives just [down], since from is not in the set.
    std::vector<int> order;
    if (has(set, from)) {
        order.push_back(from);
    }
    for (int state = 0; state < kStates; ++state) {
        if (has(set, state) && state != from && state != to) {
            order.push_back(state);
        }
    }
    if (order.empty() || order.back() != to) {
        order.push_back(to);
    }
    return order;
}

// The words a step takes to visit set coming from `from` and ending in `to`, for every case.
const std::array<std::array<std::array<int, kStates>, 8>, kStates>& wordTable() {
    static const auto table = [] {
        std::array<std::array<std::array<int, kStates>, 8>, kStates> words{};
        for (int from = 0; from < kStates; ++from) {
            for (unsigned set = 1; set < 8; ++set) {
                for (int to = 0; to < kStates; ++to) {
                    std::vector<int> order = visitOrder(from, set, to);
                    // One word per change within order, plus one when order does not begin at
                    // from: the examples at visitOrder cost 2 and 1 words. Entries for set 0 stay
                    // 0 and are never read.
                    words[from][set][to] =
                        (order.front() == from ? 0 : 1) + static_cast<int>(order.size()) - 1;
                }
            }
        }
        return words;
    }();
    return table;
}

struct Score {
    long long exact = std::numeric_limits<long long>::min();
    long long words = 0;

    bool valid() const { return exact != std::numeric_limits<long long>::min(); }
    bool betterThan(const Score& other) const {
        if (!other.valid()) {
            return valid();
        }
        return exact != other.exact ? exact > other.exact : words < other.words;
    }
};

struct Choice {
    int from = kNone;
    unsigned set = 1;
};

// The best octave states for one transposition: per step, the states visited and where it ends.
struct OctavePlan {
    Score score;
    // Notes no key reaches at any octave; this depends only on the transposition, not on the
    // octave states, so it ranks whole plans in betterPlan.
    long long leftOut = 0;
    std::vector<Choice> choices; // per step, for the state the step ends in (see ends)
    std::vector<int> ends;       // per step: the state it ends in
};

unsigned exactStates(int pitch, int transposition, const KeyFinder& keys) {
    unsigned states = 0;
    for (int state = 0; state < kStates; ++state) {
        if (keys.keyOf(pitch - transposition - kStateOffset[state])) {
            states |= 1u << state;
        }
    }
    return states;
}

OctavePlan planOctaves(const std::vector<PitchStep>& steps, int transposition,
                       const KeyFinder& keys) {
    OctavePlan plan;
    const std::size_t n = steps.size();
    std::vector<std::array<Choice, kStates>> parents(n);
    const auto& wordsFor = wordTable();
    std::array<Score, kStates> best{};
    best[kNone] = Score{0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        // exactIn[set] counts the notes for which at least one state in set has a key at their own
        // pitch, which is what writeStep finds by trying the visited states in turn.
        std::array<int, 8> exactIn{}; // notes at their own pitch when the step visits a set
        for (int pitch : steps[i].pitches) {
            unsigned states = exactStates(pitch, transposition, keys);
            for (unsigned set = 1; set < 8; ++set) {
                exactIn[set] += (states & set) != 0 ? 1 : 0;
            }
            if (!keys.keyFor(pitch, transposition)) {
                ++plan.leftOut;
            }
        }
        std::array<Score, kStates> next{};
        for (int from = 0; from < kStates; ++from) {
            if (!best[from].valid()) {
                continue;
            }
            for (unsigned set = 1; set < 8; ++set) {
                for (int to = 0; to < kStates; ++to) {
                    // to must be one of the visited states; from need not be, since the step may
                    // shift away before its first note.
                    if (!has(set, to)) {
                        continue;
                    }
                    Score candidate{best[from].exact + exactIn[set],
                                    best[from].words + wordsFor[from][set][to]};
                    // Strict comparison keeps the first candidate among equals: the lower from,
                    // then the smaller set, in loop order.
                    if (candidate.betterThan(next[to])) {
                        next[to] = candidate;
                        parents[i][to] = Choice{from, set};
                    }
                }
            }
        }
        best = next;
    }
    int end = kNone;
    for (int state = 0; state < kStates; ++state) {
        if (best[state].betterThan(best[end])) {
            end = state;
        }
    }
    plan.score = best[end];
    plan.choices.resize(n);
    plan.ends.resize(n);
    // Walks back from the best end state: each step's parent names the state the previous step
    // ended in. With no steps the vectors stay empty.
    for (std::size_t i = n; i-- > 0;) {
        plan.ends[i] = end;
        plan.choices[i] = parents[i][end];
        end = plan.choices[i].from;
    }
    return plan;
}

bool betterPlan(const OctavePlan& a, int ta, const OctavePlan& b, int tb) {
    if (a.score.exact != b.score.exact) {
        return a.score.exact > b.score.exact;
    }
    if (a.leftOut != b.leftOut) {
        return a.leftOut < b.leftOut;
    }
    if (a.score.words != b.score.words) {
        return a.score.words < b.score.words;
    }
    // Last tie-breaks: smaller magnitude, then the lower of −3 and +3, so two different
    // transpositions never tie.
    if (std::abs(ta) != std::abs(tb)) {
        return std::abs(ta) < std::abs(tb);
    }
    return ta < tb;
}

// The tokens of one step under the plan, counting what was placed, moved and left out.
// A shift to the next step's state that no key of this step needs leaves the step in carried.
ScoreStep writeStep(const PitchStep& step, const Choice& choice, int end, int transposition,
                    const KeyFinder& keys, PlacementCounts& counts, std::string& carried) {
    const std::vector<int> order = visitOrder(choice.from, choice.set, end);
    std::vector<std::vector<int>> keysIn(order.size());
    for (int pitch : step.pitches) {
        std::optional<std::size_t> slot;
        std::optional<int> key;
        for (std::size_t k = 0; k < order.size() && !key; ++k) {
            // The first visited state that puts the note on a key at its own pitch takes it, so a
            // note playable in several states is written in the earliest segment.
            if ((key = keys.keyOf(pitch - transposition - kStateOffset[order[k]]))) {
                slot = k;
            }
        }
        if (!key) {
            // Starts one above the longest move so that any key found is taken; only a strictly
            // smaller move replaces it, keeping the earliest state on a tie.
            int fewestOctaves = kLongestOctaveMove + 1;
            for (std::size_t k = 0; k < order.size(); ++k) {
                auto found = keys.keyFor(pitch, transposition + kStateOffset[order[k]]);
                if (found && std::abs(found->octavesMoved) < fewestOctaves) {
                    fewestOctaves = std::abs(found->octavesMoved);
                    key = found->key;
                    slot = k;
                }
            }
            if (!key) {
                ++counts.leftOut;
                continue;
            }
            ++counts.moved;
        }
        ++counts.placed;
        std::vector<int>& segment = keysIn[*slot];
        // A key is written once per segment; the same key in two segments of one step is written
        // in each.
        if (std::find(segment.begin(), segment.end(), *key) == segment.end()) {
            segment.push_back(*key);
        }
    }
    ScoreStep written{step.step, {}};
    int state = choice.from;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (order[k] != state) {
            written.tokens.push_back(wordBetween(state, order[k]));
            state = order[k];
        }
        for (int key : keysIn[k]) {
            written.tokens.push_back(keyNameOf(key).value_or(""));
        }
    }
    // A shift that no key of this step needs is written before the key that does.
    if (keysIn.back().empty() && order.back() != choice.from) {
        // order.back() differs from from, so the last token is the octave word into the final
        // state.
        carried = std::move(written.tokens.back());
        written.tokens.pop_back();
    }
    return written;
}

} // namespace

KeyFinder::KeyFinder(const std::vector<KeyMapEntry>& keyMap) {
    for (const KeyMapEntry& entry : keyMap) {
        if (!entry.note || *entry.note < 0 || *entry.note > 127) {
            continue;
        }
        std::optional<std::string> name = keyNameOf(entry.vk);
        if (!name) {
            continue;
        }
        int& key = m_keys[static_cast<std::size_t>(*entry.note)];
        bool oneByte = name->size() == 1;
        // key is nonzero only after being set from a named entry, so keyNameOf(key) has a value
        // here; a later one-byte name replaces only a key whose name is longer.
        if (key == 0 || (oneByte && keyNameOf(key)->size() != 1)) {
            key = entry.vk;
        }
    }
}

std::optional<int> KeyFinder::keyOf(int note) const {
    if (note < 0 || note > 127 || m_keys[static_cast<std::size_t>(note)] == 0) {
        return std::nullopt;
    }
    return m_keys[static_cast<std::size_t>(note)];
}

std::optional<KeyFinder::Found> KeyFinder::keyFor(int pitch, int transposition) const {
    const int note = pitch - transposition;
    if (std::optional<int> key = keyOf(note)) {
        return Found{*key, 0};
    }
    for (int octaves = 1; octaves <= kLongestOctaveMove; ++octaves) {
        // Upward is tried before downward at each distance: for note 50 with keys only at 38 and
        // 62, the key at 62 is found with octavesMoved +1.
        for (int sign : {1, -1}) {
            if (std::optional<int> key = keyOf(note + sign * 12 * octaves)) {
                return Found{*key, sign * octaves};
            }
        }
    }
    return std::nullopt;
}

KeyPlacement placeOnKeys(const std::vector<PitchStep>& steps, const KeyFinder& keys,
                         std::optional<int> transposition) {
    int lowest = transposition.value_or(kLowestTransposition);
    int highest = transposition.value_or(kHighestTransposition);
    OctavePlan bestPlan;
    int bestTransposition = lowest;
    for (int t = lowest; t <= highest; ++t) {
        OctavePlan plan = planOctaves(steps, t, keys);
        if (t == lowest || betterPlan(plan, t, bestPlan, bestTransposition)) {
            bestPlan = std::move(plan);
            bestTransposition = t;
        }
    }

    KeyPlacement placement;
    placement.transposition = bestTransposition;
    std::string carried;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // The shift carried out of the previous step is prepended here; one carried out of the
        // last step is never written, as no key follows it.
        std::string before = std::exchange(carried, {});
        ScoreStep step = writeStep(steps[i], bestPlan.choices[i], bestPlan.ends[i],
                                   bestTransposition, keys, placement.counts, carried);
        if (!before.empty()) {
            step.tokens.insert(step.tokens.begin(), std::move(before));
        }
        placement.octaveWords += static_cast<int>(
            std::count_if(step.tokens.begin(), step.tokens.end(), [](const std::string& token) {
                return token == octaveWord(true) || token == octaveWord(false);
            }));
        // A step that writes no tokens, such as one whose notes were all left out, is dropped,
        // though a shift it carried still moves on to the next step.
        if (!step.tokens.empty()) {
            placement.steps.push_back(std::move(step));
        }
    }
    if (bestTransposition != 0 && !placement.steps.empty()) {
        std::vector<std::string>& tokens = placement.steps.front().tokens;
        // Slider position = transposition + 4: −3 gives position 1 and +8 gives 12. It needs a
        // written step to stand in.
        tokens.insert(tokens.begin(), transpositionWord(bestTransposition + 4));
    }
    return placement;
}

} // namespace tastoria
