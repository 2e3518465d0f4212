/*
 * Wraps libpq for the stores: connecting with bounded timeouts, building parameter lists, reading
 * results, running statements, transactions, and printing a database URL without its password. A
 * caller fills a Params, then calls run (prepared) or query (unprepared); both send every
 * parameter in binary and ask for binary rows, which Result decodes and frees when destroyed.
 * connect returns a connection only after its session timeouts are set; if that SET fails, the
 * connection is closed and discarded. PostgresTransaction sends BEGIN when made and ROLLBACK when
 * destroyed, unless commit ran first.
 */
#include "server/stores/postgres/postgres_connection.h"

#include <algorithm>
#include <libpq-fe.h>
#include <poll.h>

namespace tastoria::server {

namespace {

// Set before the URL's own settings, which win.
constexpr const char* kDefaultKeywords[] = {"connect_timeout",     "keepalives_idle",
                                            "keepalives_interval", "keepalives_count",
                                            "tcp_user_timeout",    "application_name"};
// Each value pairs with the keyword at the same index. By libpq's units, connect_timeout and the
// keepalive settings are in seconds, while tcp_user_timeout is in milliseconds (10000 is 10 s).
constexpr const char* kDefaultValues[] = {"5", "5", "2", "3", "10000", "tastoria-server"};

// The server's notices ("already exists, skipping") and the reason it gives for closing a
// connection are not for standard error; failures are reported by whoever ran the statement.
void dropNotice(void*, const char*) {}

// libpq's messages span lines: one line, with runs of blanks made one.
std::string oneLine(const std::string& text) {
    // Example: "could not connect:\n\tserver closed\n" becomes "could not connect: server closed".
    // Leading blanks are dropped because line is still empty, inner runs collapse to one space,
    // and the loop below trims the end.
    std::string line;
    for (char c : text) {
        bool blank = c == '\n' || c == '\t' || c == ' ';
        if (!blank) {
            line += c;
        } else if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

} // namespace

// Only the pointer is kept, so the caller's buffer must stay alive until the run. The length is
// stored because binary parameters are not read up to a terminating NUL.
PostgresConnection::Params& PostgresConnection::Params::bytes(std::string_view value) {
    // A zero-length value must still be a value, not a null.
    m_values.push_back(value.empty() ? "" : value.data());
    m_lengths.push_back(static_cast<int>(value.size()));
    return *this;
}

// m_owned is a deque, so adding a string never moves the earlier ones, and their pointers already
// in m_values stay valid. Example: 258 is written as 00 00 00 00 00 00 01 02; -1 becomes eight FF
// bytes through the unsigned cast.
PostgresConnection::Params& PostgresConnection::Params::integer(std::int64_t value) {
    // int8 in binary form: eight bytes, most significant first.
    std::string& encoded = m_owned.emplace_back(8, '\0');
    auto bits = static_cast<std::uint64_t>(value);
    for (int i = 7; i >= 0; --i) {
        encoded[static_cast<std::size_t>(i)] = static_cast<char>(bits & 0xFF);
        bits >>= 8;
    }
    m_values.push_back(encoded.data());
    m_lengths.push_back(8);
    return *this;
}

// A null pointer in the value list is how libpq marks SQL NULL; its length is ignored.
PostgresConnection::Params& PostgresConnection::Params::null() {
    m_values.push_back(nullptr);
    m_lengths.push_back(0);
    return *this;
}

// Takes ownership of the libpq result. A moved-from Result holds null, which PQclear ignores.
PostgresConnection::Result::Result(pg_result* result) : m_result(result) {}

PostgresConnection::Result::~Result() {
    PQclear(m_result);
}

PostgresConnection::Result::Result(Result&& other) noexcept : m_result(other.m_result) {
    other.m_result = nullptr;
}

// A null result is never ok. COMMAND_OK covers statements that return no rows.
bool PostgresConnection::Result::ok() const {
    ExecStatusType status = PQresultStatus(m_result);
    return m_result && (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK);
}

// A failed statement reports zero rows, so loops over its rows do nothing.
int PostgresConnection::Result::rows() const {
    return ok() ? PQntuples(m_result) : 0;
}

// PQcmdTuples gives the count as text, for example "1" for "INSERT 0 1". It gives an empty string
// when the command reports no count, which yields 0.
std::int64_t PostgresConnection::Result::changed() const {
    const char* count = m_result ? PQcmdTuples(m_result) : "";
    return *count ? std::stoll(count) : 0;
}

bool PostgresConnection::Result::isNull(int row, int column) const {
    return PQgetisnull(m_result, row, column) != 0;
}

std::string PostgresConnection::Result::bytes(int row, int column) const {
    return std::string(PQgetvalue(m_result, row, column),
                       static_cast<std::size_t>(PQgetlength(m_result, row, column)));
}

// A null value has length 0 and yields 0, as does any length over 8. Example: the bytes FF FE
// start from all ones because the top bit is set, and shifting them in gives -2. With eight bytes,
// the sign fill is shifted out entirely.
std::int64_t PostgresConnection::Result::integer(int row, int column) const {
    // int2, int4 or int8 in binary form: big-endian two's complement of its length.
    const auto* data = reinterpret_cast<const unsigned char*>(PQgetvalue(m_result, row, column));
    int length = PQgetlength(m_result, row, column);
    if (length <= 0 || length > 8) {
        return 0;
    }
    std::uint64_t bits = (data[0] & 0x80) ? ~std::uint64_t{0} : 0;
    for (int i = 0; i < length; ++i) {
        bits = (bits << 8) | data[i];
    }
    return static_cast<std::int64_t>(bits);
}

// A null result has no fields, so it gives the empty string.
std::string PostgresConnection::Result::errorCode() const {
    const char* code = m_result ? PQresultErrorField(m_result, PG_DIAG_SQLSTATE) : nullptr;
    return code ? code : "";
}

// Both arrays end with nullptr, as PQconnectdbParams expects. The final 1 (expand_dbname) makes
// libpq read the dbname value as a full URL or key=value string. Notices are silenced before the
// first statement runs. Both SETs go out in one simple-protocol execute. On failure, the
// unique_ptr's destructor closes the connection.
std::unique_ptr<PostgresConnection> PostgresConnection::connect(const std::string& url,
                                                                std::string& error) {
    std::vector<const char*> keywords(std::begin(kDefaultKeywords), std::end(kDefaultKeywords));
    std::vector<const char*> values(std::begin(kDefaultValues), std::end(kDefaultValues));
    keywords.push_back("dbname");
    values.push_back(url.c_str());
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    pg_conn* raw = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (!raw) {
        error = "out of memory";
        return nullptr;
    }
    if (PQstatus(raw) != CONNECTION_OK) {
        error = oneLine(PQerrorMessage(raw));
        PQfinish(raw);
        return nullptr;
    }
    PQsetNoticeProcessor(raw, dropNotice, nullptr);
    std::unique_ptr<PostgresConnection> connection(new PostgresConnection(raw));
    const std::string limits = std::string("SET statement_timeout = '") + kStatementTimeout +
                               "'; SET idle_in_transaction_session_timeout = '" +
                               kIdleInTransactionTimeout + "'";
    if (!connection->execute(limits.c_str())) {
        error = connection->error();
        return nullptr;
    }
    return connection;
}

// PQgetCancel may return null. In that case cancel() does nothing and the destructor frees
// nothing.
PostgresConnection::PostgresConnection(pg_conn* connection)
    : m_connection(connection), m_cancel(PQgetCancel(connection)) {}

// PQcancel is libpq's call meant for use from another thread. Its failure text in the buffer is
// discarded.
void PostgresConnection::cancel() {
    if (m_cancel != nullptr) {
        char error[256];
        PQcancel(m_cancel, error, sizeof error);
    }
}

// PQconsumeInput reads what has arrived without blocking. Each queued notification is freed and
// counted; channel and payload are not kept.
int PostgresConnection::takeNotifications() {
    if (PQconsumeInput(m_connection) == 0) {
        return -1;
    }
    int count = 0;
    while (PGnotify* notification = PQnotifies(m_connection)) {
        PQfreemem(notification);
        ++count;
    }
    return count;
}

PostgresConnection::~PostgresConnection() {
    if (m_cancel != nullptr) {
        PQfreeCancel(m_cancel);
    }
    PQfinish(m_connection);
}

// Type's enumerators are PostgreSQL type OIDs, so they are cast directly. A null result from
// PQprepare counts as failure through ok().
bool PostgresConnection::prepare(const char* name, const char* sql,
                                 const std::vector<Type>& types) {
    std::vector<Oid> oids;
    for (Type type : types) {
        oids.push_back(static_cast<Oid>(type));
    }
    Result result(PQprepare(m_connection, name, sql, static_cast<int>(oids.size()), oids.data()));
    return result.ok();
}

// Every format is 1 (binary) and the final 1 asks for binary rows, which Result::bytes and
// Result::integer expect. Text parameters travel in binary too; for text that is the raw bytes.
PostgresConnection::Result PostgresConnection::run(const char* name, const Params& params) {
    std::vector<int> formats(params.m_values.size(), 1);
    return Result(PQexecPrepared(m_connection, name, static_cast<int>(params.m_values.size()),
                                 params.m_values.data(), params.m_lengths.data(), formats.data(),
                                 1));
}

bool PostgresConnection::execute(const char* sql) {
    // The simple protocol, which takes several statements at once.
    return Result(PQexec(m_connection, sql)).ok();
}

// With no types given, a null OID list lets the server infer each parameter's type.
PostgresConnection::Result PostgresConnection::query(const std::string& sql, const Params& params,
                                                     const std::vector<Type>& types) {
    std::vector<Oid> oids;
    for (Type type : types) {
        oids.push_back(static_cast<Oid>(type));
    }
    std::vector<int> formats(params.m_values.size(), 1);
    return Result(PQexecParams(m_connection, sql.c_str(), static_cast<int>(params.m_values.size()),
                               oids.empty() ? nullptr : oids.data(), params.m_values.data(),
                               params.m_lengths.data(), formats.data(), 1));
}

bool PostgresConnection::usable() {
    if (PQstatus(m_connection) != CONNECTION_OK) {
        return false;
    }
    // An idle connection has nothing to read unless the server closed it or told it why it is
    // about to; reading that input turns the connection's status bad.
    pollfd wait{PQsocket(m_connection), POLLIN, 0};
    // A negative socket skips the poll; a timeout of 0 means the poll never waits.
    if (wait.fd >= 0 && ::poll(&wait, 1, 0) > 0 && PQconsumeInput(m_connection) == 0) {
        return false;
    }
    return PQstatus(m_connection) == CONNECTION_OK;
}

// A transaction that is open or has failed (PQTRANS_INERROR) both count as not idle.
bool PostgresConnection::idle() const {
    return PQtransactionStatus(m_connection) == PQTRANS_IDLE;
}

std::string PostgresConnection::error() const {
    return oneLine(PQerrorMessage(m_connection));
}

// all_of stops at the first statement that fails to prepare, so the statements after it are never
// prepared.
bool prepareStatements(PostgresConnection& connection,
                       const std::vector<PostgresStatement>& statements) {
    return std::all_of(statements.begin(), statements.end(), [&](const PostgresStatement& s) {
        return connection.prepare(s.name, s.sql.c_str(), s.types);
    });
}

// m_open is false when BEGIN fails, and then the destructor sends no ROLLBACK.
PostgresTransaction::PostgresTransaction(PostgresConnection& connection)
    : m_connection(connection), m_open(connection.execute("BEGIN")) {}

PostgresTransaction::~PostgresTransaction() {
    if (m_open) {
        m_connection.execute("ROLLBACK");
    }
}

bool PostgresTransaction::commit() {
    // Cleared before COMMIT, so the destructor never rolls back afterwards, even if COMMIT failed.
    // commit gives true only when COMMIT ran and the connection is left with no transaction.
    m_open = false;
    return m_connection.execute("COMMIT") && m_connection.idle();
}

// Accepts only bytes 0x21 to 0x7E. Bytes above 0x7F are negative as signed char and fail the first
// test. Empty text passes.
bool plainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// PQconninfoParse reads the settings without connecting. Only user, host, port and dbname are
// copied out. A non-empty host wins over hostaddr, whichever of the two is listed first.
std::string shownDatabaseUrl(const std::string& url) {
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &parseError);
    if (!options) {
        PQfreemem(parseError);
        return "(a database URL that cannot be read)";
    }
    std::string user, host, port, dbname;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        std::string keyword = option->keyword;
        std::string value = option->val ? option->val : "";
        if (keyword == "user") {
            user = value;
        } else if (keyword == "host" || (keyword == "hostaddr" && host.empty())) {
            host = value;
        } else if (keyword == "port") {
            port = value;
        } else if (keyword == "dbname") {
            dbname = value;
        }
    }
    PQconninfoFree(options);
    if (host.find(':') != std::string::npos && host.find(',') == std::string::npos) {
        host = "[" + host + "]";
    }
    return "postgresql://" + (user.empty() ? "" : user + "@") + host +
           (port.empty() ? "" : ":" + port) + "/" + dbname;
}

} // namespace tastoria::server
