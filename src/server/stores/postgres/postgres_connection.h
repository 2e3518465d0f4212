#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;
struct pg_cancel;

// One connection to a PostgreSQL database over libpq. Parameters and rows travel in binary
// form: GBK names and score files are bytea and reach the database byte for byte, without any
// text conversion. Not shared between threads; a pool lends it to one at a time.
namespace tastoria::server {

class PostgresConnection {
public:
    static constexpr const char* kStatementTimeout = "30s";
    static constexpr const char* kIdleInTransactionTimeout = "60s";

    // The type of a statement parameter.
    enum class Type : unsigned { Bytes = 17 /* bytea */, Integer = 20 /* int8 */, Text = 25 };

    // The parameters of one statement, in order. Bytes and text are not copied: they must
    // outlive the statement's run.
    class Params {
    public:
        Params& bytes(std::string_view value);
        Params& integer(std::int64_t value);
        Params& null();

    private:
        friend class PostgresConnection;
        std::vector<const char*> m_values;
        std::vector<int> m_lengths;
        std::deque<std::string> m_owned;
    };

    // The outcome of one statement: its rows, or its error.
    class Result {
    public:
        explicit Result(pg_result* result);
        ~Result();
        Result(Result&& other) noexcept;
        Result& operator=(Result&&) = delete;
        Result(const Result&) = delete;
        Result& operator=(const Result&) = delete;

        bool ok() const;
        int rows() const;
        // How many rows an INSERT, UPDATE or DELETE touched.
        std::int64_t changed() const;
        bool isNull(int row, int column) const;
        std::string bytes(int row, int column) const;
        std::int64_t integer(int row, int column) const;
        // The five-character SQLSTATE of a failed statement, empty when there is none.
        std::string errorCode() const;

    private:
        pg_result* m_result;
    };

    // Connects to the database that url names (a postgresql:// URL or key=value settings). The
    // URL's own settings win over the defaults here: a bounded connection time and TCP
    // keepalives, so a vanished database host fails requests instead of hanging them. Every
    // connection also bounds its statements (kStatementTimeout) and the time it may sit idle
    // inside a transaction (kIdleInTransactionTimeout), so that neither a stuck query nor a
    // forgotten transaction holds a request, or the locks of other servers, for long.
    static std::unique_ptr<PostgresConnection> connect(const std::string& url, std::string& error);

    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Prepares a statement under a name for the life of the connection.
    bool prepare(const char* name, const char* sql, const std::vector<Type>& types);
    Result run(const char* name, const Params& params);
    // Runs statements without parameters or rows (BEGIN, COMMIT, the schema): true when all
    // succeeded.
    bool execute(const char* sql);
    // Runs one statement that is not prepared, with parameters of these types.
    Result query(const std::string& sql, const Params& params = Params(),
                 const std::vector<Type>& types = {});

    // False once the connection cannot be used any more: the server closed it (it was stopped
    // or restarted) or it failed. Also notices a close that arrived while the connection was
    // idle, so a pool never lends out a connection that is already gone.
    bool usable();
    // Whether no transaction is open (or left failed) on the connection.
    bool idle() const;
    // The last error, on one line.
    std::string error() const;

    // Asks the database to stop the statement this connection runs now, from any thread; the
    // statement then fails. Nothing happens when none runs.
    void cancel();
    // Reads what the database has sent without waiting, and gives how many notifications
    // (LISTEN) arrived since the last call; -1 when the connection failed.
    int takeNotifications();

private:
    explicit PostgresConnection(pg_conn* connection);
    pg_conn* m_connection;
    pg_cancel* m_cancel; // made once, for cancel() from other threads
};

// A statement that every connection of a store prepares when it is made.
struct PostgresStatement {
    const char* name;
    std::string sql;
    std::vector<PostgresConnection::Type> types;
};

// Prepares statements on a connection: false when one of them fails (its tables are missing).
bool prepareStatements(PostgresConnection& connection,
                       const std::vector<PostgresStatement>& statements);

// A transaction on one connection, rolled back unless committed.
class PostgresTransaction {
public:
    explicit PostgresTransaction(PostgresConnection& connection);
    ~PostgresTransaction();
    PostgresTransaction(const PostgresTransaction&) = delete;
    PostgresTransaction& operator=(const PostgresTransaction&) = delete;

    bool open() const { return m_open; }
    bool commit();

private:
    PostgresConnection& m_connection;
    bool m_open;
};

// Whether text is printable ASCII without blanks, as checksums and visitor ids are: anything else
// an operator types or a client sends names nothing stored, and must not reach the database as
// text it would refuse.
bool plainAscii(std::string_view text);

// Milliseconds since the epoch on the database's clock, as SQL.
inline constexpr const char* kDatabaseNowMs =
    "(extract(epoch FROM clock_timestamp()) * 1000)::bigint";

// A database URL fit for reports and logs: user, host, port and database, never a password.
std::string shownDatabaseUrl(const std::string& url);

} // namespace tastoria::server
