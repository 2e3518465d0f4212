#pragma once

#include "server/stores/score_store.h"
#include "server/stores/store_location.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// How a command line names its store: "--store LOCATION", a data folder, or the environment.
namespace tastoria::server {

// Takes "--store LOCATION" out of args, wherever it stands: empty when there is none, nothing
// when it has no value.
std::optional<StoreLocation> takeStoreOption(std::vector<std::string>& args);

// The store that TASTORIA_SERVER_STORE names; empty when it is not set.
StoreLocation storeFromEnvironment();

// The store a command line names, taken out of args: "--store LOCATION" wherever it stands;
// else the first word, a data folder; else TASTORIA_SERVER_STORE. With the variable set, the
// first word of a command that takes items (checksums, files) is its data folder only when it
// names a folder. Nothing, with the usage on err, when the command names none.
std::optional<StoreLocation> takeStore(std::vector<std::string>& args, bool takesItems,
                                       std::ostream& err);

// Opens a command's store: nothing, with the reason on err, when it cannot be opened.
std::unique_ptr<ScoreStore> openStore(const StoreLocation& location, std::ostream& err);

// The store of a command that takes one or more items, which are left in args: nothing, with
// status set to the exit status, when the items are missing or the store cannot be opened.
std::unique_ptr<ScoreStore> storeAndItems(std::vector<std::string>& args, std::ostream& err,
                                          int& status);

} // namespace tastoria::server
