#pragma once

#include "cli/cli_command.h"

#include <string_view>
#include <vector>

namespace tastoria::cli {

// The subcommands linked into tastoria-cli, filled before main() by CommandRegistration
// objects in the command files.
class CommandRegistry {
public:
    static CommandRegistry& instance();

    void add(CliCommand command);
    const CliCommand* find(std::string_view name) const;
    // By name, for --help.
    std::vector<const CliCommand*> commands() const;

private:
    std::vector<CliCommand> m_commands;
};

// Put one at namespace scope in a command's file:
//   const CommandRegistration registration{{"devices", "", "list the MIDI outputs", runDevices}};
struct CommandRegistration {
    explicit CommandRegistration(CliCommand command) {
        CommandRegistry::instance().add(std::move(command));
    }
};

// "usage: tastoria-cli devices [--x]" for a command.
std::string usageLine(const CliCommand& command);

} // namespace tastoria::cli
