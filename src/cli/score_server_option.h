#pragma once

#include "cli/cli_arguments.h"

#include <string>

namespace tastoria::cli {

// The score server of a command: its --server URL when given, else the setting "曲谱" of
// section "服务器" in the data directory's User.ini, else the installation's
// resources/services.ini; empty for none. Only read, never written.
std::string scoreServerAddress(const CliArguments& arguments);

// The --help lines of the option.
inline constexpr const char* kServerOptionHelp =
    "  --server URL      the score server (http://HOST:PORT), instead of the setting 曲谱 of\n"
    "                    section [服务器] in User.ini\n";

} // namespace tastoria::cli
