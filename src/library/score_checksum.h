#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tastoria {

// The checksum of a score file body. It also names the score's key-map side file, keys its
// row in the score list and ends its server file name, so its exact value is part of the file
// format.
//
// It is MD5 with one difference in the padding: when the input length mod 64 is exactly 56,
// nothing at all is appended before the 64-bit bit length (the published rule would add a
// whole block). Every other length gives the standard MD5 digest. Files stored with bodies of
// 56, 120, 184, ... bytes carry the checksum of this rule, so it must never be "fixed".
//
// Stateless: any number of threads may call at once.
class ScoreChecksum {
public:
    // Inputs of this many bytes or more have no checksum.
    static constexpr std::size_t kInputLimit = std::size_t{1} << 28;

    // The 16 digest bytes (state words A, B, C, D, each least significant byte first) as 32
    // uppercase hexadecimal digits; an empty text when bytes.size() >= kInputLimit.
    static std::string compute(std::string_view bytes);
};

} // namespace tastoria
