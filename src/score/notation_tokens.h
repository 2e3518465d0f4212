#pragma once

#include <optional>
#include <string>
#include <string_view>

// The token vocabulary of score text (GBK windows), shared by the player and the note-code form.
namespace tastoria {

// Virtual-key code of a note token: a whole window equal to a key name, case-sensitive except for
// single letters ("q" and "Q" are both 81). Nothing for any other window.
std::optional<int> noteTokenKey(std::string_view window);

// The key name that a score writes for a virtual-key code, so that reading it back sounds that key
// and nothing else: upper-case letters, digits, punctuation ("_" for the minus key, since "-" is a
// rest), "①" … "⑧" for F1 … F8, "Tab " and "Caps " (with their blank), "回", "删", "空".
// Nothing for a code that has no key name.
std::optional<std::string> keyNameOf(int virtualKey);

// The words a score writes for control changes (GBK): ‘调D*’ for a transposition slider position
// (1 … 12), "八加" and "八减" for the octave toggles, ‘05乐’ for an instrument entry. The entry
// has at least two digits, so that no window starting at a digit key just before the word can
// reach its "乐" and read that digit as the entry.
std::string transpositionWord(int sliderPosition);
std::string octaveWord(bool up);
std::string instrumentWord(int entry);

// A transposition word: a window that begins with "调" and ends with "*" (‘调C*’, ‘调C#*’).
bool isTranspositionWord(std::string_view window);

// The window without any "*" or "调": ‘调C#*’ gives "C#".
std::string stripTranspositionMarks(std::string_view window);

// 1-based position of a note name among "A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#",
// "G", "G#" (the transposition slider's positions; "C", position 4, is no transposition).
std::optional<int> noteNamePosition(std::string_view name);

// True when window holds the character "乐" (matched at character boundaries).
bool containsInstrumentMark(std::string_view window);

// The instrument entry an instrument word selects: a window containing "乐" that, after leading
// white space, begins with a decimal digit; the value is its leading digits. Full-width digits
// and the full-width space count as their ordinary forms. Nothing for any other window.
std::optional<int> instrumentWordValue(std::string_view window);

enum class PerformanceWord { OctaveUp, OctaveDown, LeftPedal, RightPedal };

// "八" and "八加" shift an octave up, "八减" down, "左" and "右" toggle the left and right pedal.
std::optional<PerformanceWord> performanceWord(std::string_view window);

} // namespace tastoria
