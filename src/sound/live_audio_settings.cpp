/*
 * Maps the output kinds to and from their settings names through one four-entry table, and brings
 * the period size and count into their ranges.
 */
#include "sound/live_audio_settings.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tastoria {
namespace {

// Both lookups read this one table. A kind missing from it is named "auto", and a name missing
// from it is refused.
constexpr std::array<std::pair<AudioOutputKind, std::string_view>, 4> kNames = {{
    {AudioOutputKind::automatic, "auto"},
    {AudioOutputKind::jack, "jack"},
    {AudioOutputKind::pulseAudio, "pulseaudio"},
    {AudioOutputKind::alsa, "alsa"},
}};

// Folds only the ASCII letters A to Z to lower case, and every other byte must match exactly, so
// "JACK" and "Jack" both match "jack".
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

} // namespace

std::string_view audioOutputKindName(AudioOutputKind kind) {
    for (const auto& [k, name] : kNames) {
        if (k == kind) {
            return name;
        }
    }
    return "auto";
}

std::optional<AudioOutputKind> audioOutputKindFromName(std::string_view name) {
    for (const auto& [kind, known] : kNames) {
        if (sameIgnoringCase(name, known)) {
            return kind;
        }
    }
    return std::nullopt;
}

LiveAudioSettings LiveAudioSettings::clamped() const {
    LiveAudioSettings result = *this;
    // For example, a period size of 16 becomes 32 and 4096 becomes 2048, and a periods count of 1
    // becomes 2. The sample rate and all other fields pass through unchanged.
    result.periodSize = std::clamp(periodSize, kMinPeriodSize, kMaxPeriodSize);
    result.periods = std::clamp(periods, kMinPeriods, kMaxPeriods);
    return result;
}

} // namespace tastoria
