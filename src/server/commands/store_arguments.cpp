/*
 * Finds the store a command line names and opens it. takeStoreOption pulls "--store LOCATION" out
 * of args, and takeStore falls back on the first word or the environment variable when no option
 * was given. storeAndItems chains takeStore and openStore and turns each failure into an exit
 * status. Each function removes what it takes from args, so later parsing sees only the words
 * left.
 */
#include "server/commands/store_arguments.h"

#include "server/commands/exit_status.h"
#include "server/commands/server_usage.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>

namespace tastoria::server {

namespace {

bool namesFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace

std::optional<StoreLocation> takeStoreOption(std::vector<std::string>& args) {
    auto option = std::find(args.begin(), args.end(), "--store");
    if (option == args.end()) {
        // An empty location means no option was given, so takeStore goes on to its other sources;
        // nullopt is kept for an option without a value.
        return StoreLocation();
    }
    if (option + 1 == args.end() || option[1].empty()) {
        return std::nullopt;
    }
    StoreLocation location(option[1]);
    args.erase(option, option + 2);
    return location;
}

StoreLocation storeFromEnvironment() {
    const char* variable = std::getenv(kStoreVariable);
    return StoreLocation(variable ? variable : "");
}

std::optional<StoreLocation> takeStore(std::vector<std::string>& args, bool takesItems,
                                       std::ostream& err) {
    std::optional<StoreLocation> option = takeStoreOption(args);
    if (option && option->empty()) {
        StoreLocation variable = storeFromEnvironment();
        // With args {"data", "abc"} and the variable unset, "data" becomes the store. With the
        // variable set and takesItems true, "data" becomes the store only if it names an existing
        // folder; otherwise it stays in args as the first item.
        bool firstIsFolder = !args.empty() && !args[0].starts_with("--") &&
                             (variable.empty() || !takesItems || namesFolder(args[0]));
        if (firstIsFolder) {
            option = StoreLocation(args[0]);
            args.erase(args.begin());
        } else {
            option = variable;
        }
    }
    if (!option || option->empty()) {
        printServerUsage(err);
        return std::nullopt;
    }
    return option;
}

std::unique_ptr<ScoreStore> openStore(const StoreLocation& location, std::ostream& err) {
    OpenedStore opening = location.open();
    if (!opening.store) {
        err << "tastoria-server: " << opening.error << "\n";
    }
    return std::move(opening.store);
}

std::unique_ptr<ScoreStore> storeAndItems(std::vector<std::string>& args, std::ostream& err,
                                          int& status) {
    std::optional<StoreLocation> location = takeStore(args, true, err);
    if (!location || args.empty()) {
        if (location) {
            printServerUsage(err);
        }
        status = kExitUsage;
        return nullptr;
    }
    std::unique_ptr<ScoreStore> store = openStore(*location, err);
    if (!store) {
        status = kExitFailed;
    }
    return store;
}

} // namespace tastoria::server
