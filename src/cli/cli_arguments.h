#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tastoria::cli {

// The words after a subcommand's name, split into positional words and options. An option is
// "--name VALUE", "--name=VALUE" or "-o VALUE" when it takes a value, "--name" alone when it is
// a flag. Options may stand before, between or after the positional words.
class CliArguments {
public:
    // nullopt when a word names an option that is not listed or a value is missing; error then
    // says which.
    static std::optional<CliArguments> parse(const std::vector<std::string>& words,
                                             const std::vector<std::string_view>& valueOptions,
                                             const std::vector<std::string_view>& flags,
                                             std::string& error);

    const std::vector<std::string>& positionals() const { return m_positionals; }
    bool hasFlag(std::string_view name) const;
    // The value of an option; the last one counts when it is given twice.
    std::optional<std::string> value(std::string_view name) const;

private:
    std::vector<std::string> m_positionals;
    std::vector<std::pair<std::string, std::string>> m_values;
    std::vector<std::string> m_flags;
};

// A whole word of decimal digits (an optional leading minus) within [min, max]; nullopt
// otherwise.
std::optional<int> parseIntInRange(std::string_view text, int min, int max);

} // namespace tastoria::cli
