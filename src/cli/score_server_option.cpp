/*
 * Chooses a command's score server: the normalised --server value when given, otherwise the
 * configured Scores service address.
 */
#include "cli/score_server_option.h"

#include "net/service_addresses.h"

namespace tastoria::cli {

std::string scoreServerAddress(const CliArguments& arguments) {
    if (const std::optional<std::string> given = arguments.value("--server")) {
        return normalisedServiceAddress(*given);
    }
    return serviceAddress(NetworkService::Scores);
}

} // namespace tastoria::cli
