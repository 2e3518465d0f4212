#pragma once

#include "server/stores/account_store.h"
#include "server/stores/counter_store.h"
#include "server/stores/folder_lock.h"
#include "server/stores/release_store.h"
#include "server/stores/score_store.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// Where the scores of a command are kept, with the releases of the update page, the online
// counter's visitors and the moderators' accounts of the web pages: a data folder with its SQLite
// database (the default, for one server), or a PostgreSQL database named by its URL, which any
// number of servers share. This is the one place that knows which stores there are; the endpoints
// and the commands reach them only through ScoreStore, ReleaseStore, CounterStore and AccountStore.
namespace tastoria::server {

// The store of a command that names none on its command line.
inline constexpr const char* kStoreVariable = "TASTORIA_SERVER_STORE";

struct OpenedStore {
    // Held while a data folder is served, so a second server on it is refused; let go after the
    // stores are closed.
    std::unique_ptr<FolderLock> serveLock;
    // All four, or none on failure.
    std::unique_ptr<ScoreStore> store;
    std::unique_ptr<ReleaseStore> releases;
    std::unique_ptr<CounterStore> counter;
    std::unique_ptr<AccountStore> accounts;
    std::string error; // why, for the operator; never a password
    // For a server that stops: cancels what the stores wait on (a database's statements) so that
    // no request holds the stop; empty when nothing waits that long.
    std::function<void()> stopStatements;
};

class StoreLocation {
public:
    StoreLocation() = default;
    // As an operator writes it: "postgresql://..." or "postgres://..." is a database, anything
    // else a data folder.
    explicit StoreLocation(std::string text);

    bool empty() const { return m_text.empty(); }
    bool isDatabase() const;
    // For reports and logs: the folder, or the database's URL without its password.
    std::string shown() const;

    // Makes the stores where they do not exist yet (the folder, the tables), then opens them.
    OpenedStore create() const;
    // Opens the stores that create() has made.
    OpenedStore open() const;
    // Opens the stores for a server that answers up to `requests` requests at once; a data
    // folder is locked against a second server (and a migrate) before any table is opened.
    OpenedStore openToServe(std::size_t requests) const;
    // Opens the stores as open() does; a data folder is locked as for serving, before any table
    // is opened, so that no server changes it meanwhile.
    OpenedStore openLocked() const;

private:
    std::string m_text;
};

} // namespace tastoria::server
