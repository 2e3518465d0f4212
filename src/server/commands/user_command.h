#pragma once

#include "server/stores/store_location.h"

#include <iosfwd>
#include <string>
#include <vector>

// tastoria-server user add|remove|list: the moderators who sign in to the web pages' review.
// add asks for the password twice on a terminal, with the typing hidden, or reads one line from
// standard input when that is not a terminal (a script, a pipe); the store keeps only its
// Argon2id hash. remove ends the account's sessions at once.
namespace tastoria::server {

// The command line after "user": the action, the store, the name.
int userCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err);

// action is "add", "remove" or "list"; name is empty for list. Gives the exit status.
int runUserCommand(const std::string& action, const StoreLocation& location,
                   const std::string& name, std::istream& in, bool terminal, std::ostream& out,
                   std::ostream& err);

// Why a moderator's name cannot be used, or empty when it can: 1 to 64 bytes of UTF-8 without
// control characters or blanks at either end.
std::string accountNameProblem(const std::string& name);

// The shortest password add takes, in bytes.
inline constexpr std::size_t kShortestPassword = 8;

} // namespace tastoria::server
