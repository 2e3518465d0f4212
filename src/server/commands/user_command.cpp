/*
 * Runs the user add, remove and list actions against the accounts of a store location. userCommand
 * checks the action word and takes the store from the command line. It then leaves exactly one
 * name for add and remove and none for list, and hands over to runUserCommand, which checks the
 * name, opens the store and performs the action. add reads the password through askPassword,
 * hashes it and stores the hash with the current time, and each path returns an exit status.
 */
#include "server/commands/user_command.h"

#include "base/local_minute.h"
#include "server/commands/exit_status.h"
#include "server/commands/server_usage.h"
#include "server/commands/store_arguments.h"
#include "server/stores/system_time.h"
#include "server/web/password_hash.h"
#include "text/gbk.h"

#include <iostream>
#include <ostream>
#include <termios.h>
#include <unistd.h>

namespace tastoria::server {

namespace {

// Hides what is typed on the terminal of standard input while it lives.
class HiddenTyping {
public:
    // m_hidden is true only when the current settings were read and the echo-free ones applied, so
    // the destructor restores the saved settings only when it changed them; when standard input is
    // not a terminal, tcgetattr fails and nothing is touched.
    HiddenTyping() : m_saved(), m_hidden(::tcgetattr(STDIN_FILENO, &m_saved) == 0) {
        if (m_hidden) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            m_hidden = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~HiddenTyping() {
        if (m_hidden) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
        }
    }
    HiddenTyping(const HiddenTyping&) = delete;
    HiddenTyping& operator=(const HiddenTyping&) = delete;

private:
    termios m_saved;
    bool m_hidden;
};

std::optional<std::string> readLine(std::istream& in) {
    std::string line;
    if (!std::getline(in, line)) {
        return std::nullopt;
    }
    // Drops a trailing carriage return, so a CRLF line ending gives the same text as a plain LF
    // one.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

std::optional<std::string> askPassword(const std::string& name, std::istream& in, bool terminal,
                                       std::ostream& err) {
    if (!terminal) {
        return readLine(in);
    }
    // Echo stays off until the function returns, covering both prompts; the prompts go to err so
    // that out carries only the result.
    HiddenTyping hidden;
    err << "Password for " << name << ": " << std::flush;
    std::optional<std::string> first = readLine(in);
    err << "\nThe same password again: " << std::flush;
    std::optional<std::string> second = readLine(in);
    err << "\n";
    if (!first || !second) {
        return std::nullopt;
    }
    if (*first != *second) {
        err << "tastoria-server: the two passwords differ; nothing was changed\n";
        return std::nullopt;
    }
    return first;
}

int addAccount(AccountStore& accounts, const std::string& name, std::istream& in, bool terminal,
               std::ostream& out, std::ostream& err) {
    std::optional<std::string> password = askPassword(name, in, terminal, err);
    if (!password) {
        err << "tastoria-server: no password was given; nothing was changed\n";
        return kExitFailed;
    }
    if (password->size() < kShortestPassword) {
        err << "tastoria-server: a password needs at least " << kShortestPassword
            << " characters; nothing was changed\n";
        return kExitFailed;
    }
    std::optional<std::string> hash = web::PasswordHash::make(*password);
    if (!hash) {
        err << "tastoria-server: the password could not be hashed (out of memory?)\n";
        return kExitFailed;
    }
    // Exists is the only refusal reported with its own message; Missing and Failed fall through to
    // the general storage error below.
    switch (accounts.addAccount(name, *hash, systemMs())) {
    case AccountChange::Done:
        out << "added " << name << "\n";
        return kExitOk;
    case AccountChange::Exists:
        err << "tastoria-server: there is an account " << name << " already\n";
        return kExitFailed;
    case AccountChange::Missing:
    case AccountChange::Failed:
        break;
    }
    err << "tastoria-server: the account could not be stored\n";
    return kExitFailed;
}

} // namespace

int userCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    if (args.empty() || (args[0] != "add" && args[0] != "remove" && args[0] != "list")) {
        printServerUsage(err);
        return kExitUsage;
    }
    const std::string action = args[0];
    args.erase(args.begin());
    std::optional<StoreLocation> location = takeStore(args, action != "list", err);
    if (!location) {
        return kExitUsage;
    }
    // list takes no name, and add and remove take exactly one; a remaining word starting with "--"
    // is an unknown option, not a name, and gets the usage.
    const std::size_t names = action == "list" ? 0 : 1;
    if (args.size() != names || (!args.empty() && args[0].starts_with("--"))) {
        printServerUsage(err);
        return kExitUsage;
    }
    return runUserCommand(action, *location, args.empty() ? std::string() : args[0], std::cin,
                          ::isatty(STDIN_FILENO) == 1, out, err);
}

std::string accountNameProblem(const std::string& name) {
    // The limit counts bytes, not characters: a name of 22 three-byte UTF-8 characters is 66 bytes
    // and is refused.
    if (name.empty() || name.size() > 64) {
        return "a name has 1 to 64 bytes";
    }
    if (!isValidUtf8(name)) {
        return "a name is UTF-8 text";
    }
    for (char c : name) {
        // The cast keeps bytes of 0x80 and above, which belong to UTF-8 sequences, from comparing
        // as negative values where char is signed.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return "a name holds no control characters";
        }
    }
    if (name.front() == ' ' || name.back() == ' ') {
        return "a name neither starts nor ends with a blank";
    }
    return {};
}

int runUserCommand(const std::string& action, const StoreLocation& location,
                   const std::string& name, std::istream& in, bool terminal, std::ostream& out,
                   std::ostream& err) {
    // list has no name to check, so only add and remove go through accountNameProblem; a bad name
    // ends with the usage status before the store is opened.
    if (action != "list") {
        if (std::string problem = accountNameProblem(name); !problem.empty()) {
            err << "tastoria-server: " << problem << "\n";
            return kExitUsage;
        }
    }
    OpenedStore opening = location.open();
    if (!opening.accounts) {
        err << "tastoria-server: " << opening.error << "\n";
        return kExitFailed;
    }
    AccountStore& accounts = *opening.accounts;
    if (action == "add") {
        return addAccount(accounts, name, in, terminal, out, err);
    }
    if (action == "remove") {
        switch (accounts.removeAccount(name)) {
        case AccountChange::Done:
            out << "removed " << name << "\n";
            return kExitOk;
        case AccountChange::Missing:
            err << "tastoria-server: no account " << name << "\n";
            return kExitFailed;
        case AccountChange::Exists:
        case AccountChange::Failed:
            break;
        }
        err << "tastoria-server: the account could not be removed\n";
        return kExitFailed;
    }
    // StoreAnswer separates a store that could not be read from an empty list; an empty list
    // prints nothing and still exits with kExitOk.
    StoreAnswer<std::vector<Account>> list = accounts.accounts();
    if (list.unavailable) {
        err << "tastoria-server: the accounts could not be read\n";
        return kExitFailed;
    }
    for (const Account& account : list.value) {
        out << account.name << "  " << localMinuteText(account.createdMs) << "\n";
    }
    return kExitOk;
}

} // namespace tastoria::server
