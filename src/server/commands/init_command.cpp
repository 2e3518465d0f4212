/*
 * Runs init: takes a store location from the arguments, rejects leftover arguments, creates the
 * store and reports where it is.
 */
#include "server/commands/init_command.h"

#include "server/commands/exit_status.h"
#include "server/commands/server_usage.h"
#include "server/commands/store_arguments.h"

#include <ostream>

namespace tastoria::server {

int initCommand(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    std::optional<StoreLocation> location = takeStore(args, false, err);
    // Usage is printed only for leftover arguments; when takeStore finds no location, nothing more
    // is written here.
    if (!location || !args.empty()) {
        if (location) {
            printServerUsage(err);
        }
        return kExitUsage;
    }
    // A failed create yields a null store together with an error text.
    OpenedStore opening = location->create();
    if (!opening.store) {
        err << "tastoria-server: " << opening.error << "\n";
        return kExitFailed;
    }
    out << (location->isDatabase() ? "Score server tables in " : "Score server data in ")
        << location->shown() << "\n";
    return kExitOk;
}

} // namespace tastoria::server
