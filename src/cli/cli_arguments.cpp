/*
 * Sorts a subcommand's words into positionals, flags and option values in one left-to-right pass,
 * against the lists the caller passes. The first unlisted dash word or missing value ends parsing,
 * with a message in error. hasFlag and value then query the result.
 */
#include "cli/cli_arguments.h"

#include <algorithm>
#include <charconv>

namespace tastoria::cli {
namespace {

bool listed(const std::vector<std::string_view>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

std::optional<CliArguments> CliArguments::parse(const std::vector<std::string>& words,
                                                const std::vector<std::string_view>& valueOptions,
                                                const std::vector<std::string_view>& flags,
                                                std::string& error) {
    CliArguments arguments;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // The empty word and a lone "-" are positionals, like any word not starting with a dash.
        if (word.size() < 2 || word[0] != '-') {
            arguments.m_positionals.push_back(word);
            continue;
        }
        std::string name = word;
        std::optional<std::string> inlineValue;
        // Only double-dash words split at the first "=": "--step=40" gives --step with 40, while
        // "-o=x" stays one unknown name.
        if (std::size_t equals = word.find('=');
            word.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = word.substr(0, equals);
            inlineValue = word.substr(equals + 1);
        }
        // A flag given with "=VALUE" falls through, to the unknown-option error unless the name is
        // also a value option.
        if (listed(flags, name) && !inlineValue) {
            arguments.m_flags.push_back(name);
        } else if (listed(valueOptions, name)) {
            // "--ms -o x.wav" forgot the value rather than meaning "-o" as one.
            bool valueMissing = i + 1 >= words.size() || listed(valueOptions, words[i + 1]) ||
                                listed(flags, words[i + 1]);
            if (!inlineValue && valueMissing) {
                error = "the option " + name + " needs a value";
                return std::nullopt;
            }
            arguments.m_values.emplace_back(name, inlineValue ? *inlineValue : words[++i]);
        } else {
            error = "unknown option " + word;
            return std::nullopt;
        }
    }
    return arguments;
}

bool CliArguments::hasFlag(std::string_view name) const {
    return std::find(m_flags.begin(), m_flags.end(), name) != m_flags.end();
}

std::optional<std::string> CliArguments::value(std::string_view name) const {
    for (auto it = m_values.rbegin(); it != m_values.rend(); ++it) {
        if (it->first == name) {
            return it->second;
        }
    }
    return std::nullopt;
}

std::optional<int> parseIntInRange(std::string_view text, int min, int max) {
    int value = 0;
    // from_chars takes a leading minus but no plus or spaces. end must reach the text's end, so
    // "12ms" and the empty word are refused, as is a number too large for int.
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

} // namespace tastoria::cli
