// tastoria-cli update-check: the update check of the window, printed.
#include "cli/cli_arguments.h"
#include "cli/command_registry.h"
#include "net/http_client.h"
#include "net/service_addresses.h"
#include "net/update_page.h"
#include "text/gbk.h"

#include <charconv>
#include <ostream>

namespace tastoria::cli {
namespace {

// The shortest decimal form that reads back as the same number: 1000.4, 1000.5, 0.
std::string numberText(double number) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, number);
    return ec == std::errc() ? std::string(text, end) : std::to_string(number);
}

int runUpdateCheck(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<CliArguments> args = CliArguments::parse(words, {"--server"}, {}, error);
    if (!args || !args->positionals().empty()) {
        err << "tastoria-cli update-check: " << (args ? "no file is given to this command" : error)
            << "\n";
        return kExitUsage;
    }
    const std::string server = args->value("--server")
                                   ? normalisedServiceAddress(*args->value("--server"))
                                   : serviceAddress(NetworkService::Updates);
    if (server.empty()) {
        err << "tastoria-cli update-check: no update server: give --server URL or set 升级 in "
               "section [服务器] of User.ini\n";
        return kExitFailure;
    }
    HttpClient http;
    const UpdatePage page = UpdatePage::read(http.fetchPage(server + std::string(kUpdatePagePath)));
    if (page.failed()) {
        err << "联接服务器失败，请检查网络或与软件作者联系！    \n";
        return kExitFailure;
    }
    out << "version: " << gbkToUtf8(page.version) << "\n"
        << "number: " << numberText(page.offeredNumber()) << "\n"
        << "newer: " << (page.isNewerThan(ownVersionText()) ? "yes" : "no") << "\n";
    out.flush();
    return out ? kExitOk : kExitFailure;
}

const CommandRegistration registration{{
    "update-check",
    "[--server URL]",
    "ask the update server whether a newer version is offered",
    "Fetches the update page as the window's update check does, from --server URL or else\n"
    "the update server of User.ini (section [服务器], key 升级) or resources/services.ini, and\n"
    "prints the version it offers (\"version: \"), its number as the program reads it\n"
    "(\"number: \") and whether it is newer than this program's own (\"newer: yes\" or\n"
    "\"newer: no\"). When the server gives no update page it prints the window's failure\n"
    "message and exits with 1. Nothing is written.\n",
    runUpdateCheck,
}};

} // namespace
} // namespace tastoria::cli
