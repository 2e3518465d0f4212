#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Private-profile INI files (User.ini, key-map definition files ".vmi"), read and written one
// value at a time with the semantics the program's settings rely on:
// - the file holds GBK bytes; lines end in CR LF (a lone LF is accepted on reading);
// - section and key names are compared without regard to ASCII case, and leading characters
//   with codes up to 32 (and trailing blanks) are skipped in the names given by the caller;
// - a value read is trimmed of surrounding blanks, and one pair of matching quotes (" or ')
//   around it is removed; a missing file, section or key yields the default, whose trailing
//   blanks are trimmed; the result is cut to fit a 10240-byte buffer (10239 bytes);
// - a write updates the first matching key in place, or appends the key at the end of its
//   section, or appends the section at the end of the file; every other line keeps its bytes;
//   the file is created on the first write and replaced atomically.
// All names and values are GBK bytes; paths are file-system paths.
namespace tastoria {

constexpr std::size_t kProfileValueBuffer = 10240;

std::string readProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue);

// The same read from the bytes of a file already in memory (a page a server sent as INI text).
std::string readProfileText(std::string_view fileBytes, std::string_view section,
                            std::string_view key, std::string_view defaultValue);

// Reads the value and converts it as C's atoi does ("45abc" → 45, "abc" → 0).
int readProfileInt(const std::string& path, std::string_view section, std::string_view key,
                   int defaultValue);

// Writes one value. Returns false when the file cannot be written (the old file stays intact).
bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

// Writes several values of one section with a single file replacement; the result is the same
// as writing them one after the other.
bool writeProfileStrings(const std::string& path, std::string_view section,
                         const std::vector<std::pair<std::string, std::string>>& values);

} // namespace tastoria
