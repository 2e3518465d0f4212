#pragma once

#include "server/stores/score_store.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

// The score store of one data folder: a single SQLite database ("scores.db") in WAL mode that
// holds every score's server file name parts, state, times and file bytes, so a backup is one
// file copy. Every change is one transaction written through to disk before it returns, so a
// killed server or a power cut loses no score that was reported stored. Administration commands
// of another process may change the database while a server runs on it.
//
// Changes go through one writer connection, one at a time. Reads never wait for one another:
// each reading thread borrows a read connection of its own (WAL lets them read beside the
// writer), with its statements prepared once.
namespace tastoria::server {

class SqliteScoreStore final : public ScoreStore {
public:
    // The database file of a data folder.
    static std::string databasePath(const std::string& dataFolder);

    struct Opening {
        std::unique_ptr<SqliteScoreStore> store; // empty on failure
        std::string error;                       // why, for the operator (UTF-8)
    };
    // Creates the data folder (and its parents) and the database when they do not exist yet;
    // an existing database is opened as it is.
    static Opening create(const std::string& dataFolder);
    // Opens the database of a folder that create() has made; fails for any other folder.
    static Opening open(const std::string& dataFolder);

    ~SqliteScoreStore() override;
    SqliteScoreStore(const SqliteScoreStore&) = delete;
    SqliteScoreStore& operator=(const SqliteScoreStore&) = delete;

    AddResult add(const ServerFileName& fileName, const std::string& bytes,
                  ScoreState state) override;
    std::vector<AddResult> addAll(const std::vector<NewScore>& scores, ScoreState state) override;
    StoreAnswer<std::vector<std::string>> fileNames(ScoreState state) override;
    StoreAnswer<std::vector<StoredScore>> scores(ScoreState state) override;
    StoreAnswer<std::optional<std::string>> publishedBytes(const std::string& fileName) override;
    StoreAnswer<std::optional<StoredScore>> approve(const std::string& checksum) override;
    StoreAnswer<std::optional<StoredScore>> reject(const std::string& checksum) override;
    StoreAnswer<std::optional<StoredScore>> remove(const std::string& checksum) override;
    std::int64_t version() override;
    StoreAnswer<RecordPage> records(std::int64_t from, std::size_t limit) override;
    StoreAnswer<std::size_t> restore(const std::vector<ScoreRecord>& records) override;

    // The statement that finds a published score's bytes by its file name, for checking how
    // SQLite plans it.
    static std::string_view publishedBytesQuery();

private:
    struct Reader;
    // A read connection lent to one caller, given back when it goes.
    class ReaderLease;

    SqliteScoreStore(std::string path, sqlite3* writer);
    ReaderLease borrowReader();
    void giveBack(std::unique_ptr<Reader> reader);
    static Opening openFolder(const std::string& dataFolder, bool create);
    // One insert on the writer, inside the caller's lock.
    AddResult insert(const NewScore& score, ScoreState state);
    AddResult insertRecord(const ScoreRecord& record);
    StoreAnswer<std::optional<StoredScore>> findScore(sqlite3* db, const std::string& checksum);
    // Runs one change on the writer in a transaction: finds the score, checks that it is in an
    // accepted state, applies the statement to it. Gives the score as it was found.
    StoreAnswer<std::optional<StoredScore>> changeScore(const std::string& checksum,
                                                        const char* statement, bool pendingOnly);

    std::string m_path;
    sqlite3* m_writer;
    std::mutex m_writerMutex;
    std::mutex m_readersMutex; // guards m_idleReaders only, never held while reading
    std::vector<std::unique_ptr<Reader>> m_idleReaders;
};

} // namespace tastoria::server
