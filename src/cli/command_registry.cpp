#include "cli/command_registry.h"

#include <algorithm>

namespace tastoria::cli {

CommandRegistry& CommandRegistry::instance() {
    // A function-local static: command files register during static initialisation, in an
    // order the linker chooses, so the registry must exist before the first of them runs.
    static CommandRegistry registry;
    return registry;
}

void CommandRegistry::add(CliCommand command) {
    m_commands.push_back(std::move(command));
}

const CliCommand* CommandRegistry::find(std::string_view name) const {
    for (const CliCommand& command : m_commands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

std::vector<const CliCommand*> CommandRegistry::commands() const {
    std::vector<const CliCommand*> list;
    for (const CliCommand& command : m_commands) {
        list.push_back(&command);
    }
    std::sort(list.begin(), list.end(),
              [](const CliCommand* a, const CliCommand* b) { return a->name < b->name; });
    return list;
}

std::string usageLine(const CliCommand& command) {
    std::string line = "usage: tastoria-cli " + command.name;
    if (!command.synopsis.empty()) {
        line += " " + command.synopsis;
    }
    return line;
}

} // namespace tastoria::cli
