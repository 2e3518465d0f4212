#include "server/http/http_listener.h"

#include "server/endpoints/upload_form.h"
#include "server/http/header_text.h"
#include "server/http/kept_reply_files.h"
#include "server/http/request_parser.h"
#include "text/gbk.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <sys/sendfile.h>
#include <thread>
#include <type_traits>
#include <unordered_map>

namespace tastoria::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr auto kNoThrow = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kReadChunk = 16384;
// After a refused request the client may still be sending its body: it is read and dropped for
// a moment, so that closing does not reset the connection before the client reads the refusal.
constexpr std::size_t kDrainBytes = 256 * 1024;
constexpr std::chrono::milliseconds kDrainTime{1000};
// A kept body at least this large goes out with sendfile.
constexpr std::size_t kSendFileSize = 64 * 1024;
// How often a stopping server looks whether the requests in flight are answered.
constexpr std::chrono::milliseconds kStopPoll{20};

std::size_t ioThreadCount() {
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

std::string logTime() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// GBK text as UTF-8 for the log; ASCII, as most paths are, needs no converter.
std::string shownAsUtf8(std::string_view gbkText) {
    bool ascii = std::all_of(gbkText.begin(), gbkText.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? std::string(gbkText) : gbkToUtf8(gbkText);
}

// One line per request: time, peer, method, path (GBK names shown as UTF-8), status, bytes, and
// for a refused request the reason its reply gives.
void logRequest(const std::string& peer, std::string_view method, std::string_view path,
                const HttpReply& reply) {
    std::string line = logTime() + " " + peer + " " + std::string(method) + " " +
                       shownAsUtf8(path) + " " + std::to_string(reply.status) + " " +
                       std::to_string(reply.bodySize());
    if (reply.status >= 400 && reply.body && reply.bodySize() > 0 && reply.bodySize() < 256) {
        // The same few reasons come again and again, in a flood of missing scores too.
        thread_local std::string lastReason;
        thread_local std::string lastShown;
        if (*reply.body != lastReason) {
            lastReason = *reply.body;
            lastShown = gbkToUtf8(lastReason);
        }
        line += ' ';
        line += lastShown;
    }
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// The reply to a request the layer refuses itself.
HttpReply refusalReply(int status) {
    if (status == 503) {
        // The bodies of other requests fill the budget: the client may try again in a moment.
        static const std::string busy = gbk("服务器正忙，请稍后再试。");
        return HttpReply::unavailable(busy);
    }
    return HttpReply::text(status, status == 413   ? uploadReplyText(UploadReply::TooLarge)
                                   : status == 404 ? EndpointRoutes::notFoundText()
                                                   : EndpointRoutes::badRequestText());
}

// An endpoint's header is sent only when it cannot break the reply's framing.
bool isSendableHeader(const std::string& name, const std::string& value) {
    return isToken(name) && value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

std::string replyHead(const HttpReply& reply, bool keepAlive, int version) {
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " ";
    beast::string_view reason = http::obsolete_reason(static_cast<http::status>(reply.status));
    head.append(reason.data(), reason.size());
    head += "\r\n";
    if (!reply.contentType.empty()) {
        head += "Content-Type: " + reply.contentType + "\r\n";
    }
    head += "Content-Length: " + std::to_string(reply.bodySize()) + "\r\n";
    for (const auto& [name, value] : reply.headers) {
        if (isSendableHeader(name, value)) {
            head += name + ": " + value + "\r\n";
        }
    }
    if (!keepAlive) {
        head += "Connection: close\r\n";
    } else if (version < 11) {
        head += "Connection: keep-alive\r\n";
    }
    head += "\r\n";
    return head;
}

// The routes' reply; a HEAD request is answered as its GET, whose body the layer leaves out. An
// endpoint that fails answers 500 rather than ending the server.
HttpReply answer(const EndpointRoutes& routes, HttpRequest& request) {
    try {
        if (request.method == "HEAD") {
            request.method = "GET";
        }
        return routes.dispatch(request);
    } catch (const std::exception&) {
        return HttpReply::text(500, EndpointRoutes::internalErrorText());
    }
}

// Errors of the parser that a reply explains; the others (a closed or timed-out connection, a
// message cut off by the client) end the connection without one.
bool isRefusal(const beast::error_code& error) {
    return error.category() == beast::http::make_error_code(http::error::bad_target).category() &&
           error != http::error::end_of_stream && error != http::error::partial_message;
}

std::string_view unread(const beast::flat_buffer& buffer) {
    return {static_cast<const char*>(buffer.data().data()), buffer.size()};
}

// One client connection: on a socket, or in memory, where the same loop answers a request read
// from memory (for fuzzing it). busy is touched only on the connection's strand.
template <class Stream> struct BasicConnection {
    template <class... StreamArguments>
    explicit BasicConnection(std::string address, StreamArguments&&... arguments)
        : stream(std::forward<StreamArguments>(arguments)...), peer(std::move(address)) {}

    Stream stream;
    std::string peer;
    bool busy = false; // between a request's first byte and the end of its reply
};

using Connection = BasicConnection<beast::tcp_stream>;
using MemoryConnection = BasicConnection<beast::test::stream>;

template <class C> constexpr bool kOnSocket = std::is_same_v<C, Connection>;

// A deadline for the connection's reads and writes from now; memory has none to wait for.
template <class C> void expireAfter(C& connection, std::chrono::milliseconds time) {
    if constexpr (kOnSocket<C>) {
        connection.stream.expires_after(time);
    }
}

// Says the reply is all (the client may still send).
template <class C> void shutdownSending(C& connection) {
    if constexpr (kOnSocket<C>) {
        boost::system::error_code ignored;
        connection.stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }
}

template <class C> void closeConnection(C& connection) {
    if constexpr (kOnSocket<C>) {
        boost::system::error_code ignored;
        connection.stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    }
    connection.stream.close();
}

} // namespace

struct HttpListener::Impl {
    Impl(const EndpointRoutes& r, const HttpLimits& l) : routes(r), limits(l) {}
    ~Impl() {
        // Endpoints still running finish before the connections waiting for them go.
        workers.join();
    }

    bool admit(const std::shared_ptr<Connection>& connection);
    void release(Connection* connection);
    template <class C> void setBusy(C& connection, bool busy);
    void beginStop();

    asio::awaitable<void> accept();
    template <class C> asio::awaitable<void> serve(std::shared_ptr<C> connection);
    asio::awaitable<HttpReply> answerOnWorkers(HttpRequest request);
    template <class C>
    asio::awaitable<bool> send(C& connection, const HttpReply& reply, bool keepAlive, int version,
                               bool withBody);
    asio::awaitable<std::optional<std::string>> pieceOnWorkers(const HttpReply& reply,
                                                               std::size_t offset);
    template <class C>
    asio::awaitable<bool> sendPieces(C& connection, const std::string& head,
                                     const HttpReply& reply);
    asio::awaitable<bool> sendFile(Connection& connection, const std::string& head, int file,
                                   std::size_t size);
    template <class C>
    asio::awaitable<void> refuse(C& connection, const RequestParser& parser, int status,
                                 beast::flat_buffer& buffer);
    asio::awaitable<void> finishStop();

    const EndpointRoutes& routes;
    const HttpLimits limits;

    std::mutex mutex; // guards the counts and the open connections
    std::unordered_map<std::string, std::size_t> perAddress;
    std::unordered_map<Connection*, std::weak_ptr<Connection>> open;
    std::atomic<int> busyCount = 0;
    std::atomic<bool> stopRequested = false;
    std::atomic<bool> stopping = false;
    KeptReplyFiles keptFiles;
    BodyBudget bodyBudget{limits.bodyMemory};

    // Declared after what their pending work refers to, so that they go first.
    asio::thread_pool workers{limits.workers};
    asio::io_context io;
    asio::strand<asio::io_context::executor_type> acceptStrand = asio::make_strand(io);
    tcp::acceptor acceptor{io};
};

bool HttpListener::Impl::admit(const std::shared_ptr<Connection>& connection) {
    std::lock_guard lock(mutex);
    if (stopping || open.size() >= limits.maxConnections) {
        return false;
    }
    std::size_t& count = perAddress[connection->peer];
    if (limits.maxPerAddress > 0 && count >= limits.maxPerAddress) {
        return false;
    }
    ++count;
    open.emplace(connection.get(), connection);
    return true;
}

void HttpListener::Impl::release(Connection* connection) {
    std::lock_guard lock(mutex);
    open.erase(connection);
    auto count = perAddress.find(connection->peer);
    if (count != perAddress.end() && --count->second == 0) {
        perAddress.erase(count);
    }
}

template <class C> void HttpListener::Impl::setBusy(C& connection, bool busy) {
    if (connection.busy != busy) {
        connection.busy = busy;
        busyCount += busy ? 1 : -1;
    }
}

asio::awaitable<void> HttpListener::Impl::accept() {
    for (;;) {
        auto [error, socket] = co_await acceptor.async_accept(asio::make_strand(io), kNoThrow);
        if (stopping || error == asio::error::operation_aborted) {
            co_return;
        }
        if (error) {
            // Out of file descriptors, for instance: wait a little rather than spin.
            asio::steady_timer pause(io, std::chrono::milliseconds(50));
            co_await pause.async_wait(kNoThrow);
            continue;
        }
        boost::system::error_code ignored;
        asio::ip::address address = socket.remote_endpoint(ignored).address();
        if (ignored) {
            continue;
        }
        if (address.is_v6() && address.to_v6().is_v4_mapped()) {
            address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
        }
        auto connection = std::make_shared<Connection>(address.to_string(), std::move(socket));
        if (!admit(connection)) {
            continue; // closed at once as it goes
        }
        connection->stream.socket().set_option(tcp::no_delay(true), ignored);
        asio::co_spawn(connection->stream.get_executor(), serve(connection), asio::detached);
    }
}

template <class C> asio::awaitable<void> HttpListener::Impl::serve(std::shared_ptr<C> connection) {
    // However the connection ends, also when a stopped server drops it, it is counted out.
    struct CountedOut {
        Impl& impl;
        C& connection;
        ~CountedOut() {
            impl.setBusy(connection, false);
            if constexpr (kOnSocket<C>) {
                impl.release(&connection);
            }
        }
    } countedOut{*this, *connection};

    auto& stream = connection->stream;
    beast::flat_buffer buffer(limits.requestLineLimit + limits.headerBytesLimit + kReadChunk);
    bool first = true;
    for (;;) {
        if (buffer.size() == 0) {
            setBusy(*connection, false);
            if (stopping) {
                break;
            }
            // A new connection has the header time for its first byte, a kept-alive one the idle
            // time for its next request.
            expireAfter(*connection, first ? limits.headerTimeout : limits.idleTimeout);
            auto [error, size] =
                co_await stream.async_read_some(buffer.prepare(kReadChunk), kNoThrow);
            if (error) {
                break;
            }
            buffer.commit(size);
        }
        setBusy(*connection, true);
        first = false;

        RequestParser parser(limits, &bodyBudget);
        expireAfter(*connection, limits.headerTimeout);
        auto [headerError, headerSize] =
            co_await http::async_read_header(stream, buffer, parser, kNoThrow);
        if (headerError) {
            if (isRefusal(headerError)) {
                co_await refuse(*connection, parser, parser.refusal(headerError, unread(buffer)),
                                buffer);
            }
            break;
        }
        if (!parser.is_done() && !parser.reserveDeclaredBody()) {
            co_await refuse(*connection, parser, 503, buffer);
            break;
        }
        if (!parser.is_done()) {
            expireAfter(*connection, limits.bodyTimeout);
            if (parser.expectsContinue()) {
                constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                auto [error, size] =
                    co_await asio::async_write(stream, asio::buffer(kContinue), kNoThrow);
                if (error) {
                    break;
                }
            }
            auto [bodyError, bodySize] =
                co_await http::async_read(stream, buffer, parser, kNoThrow);
            if (bodyError) {
                if (isRefusal(bodyError)) {
                    co_await refuse(*connection, parser, parser.refusal(bodyError, {}), buffer);
                }
                break;
            }
        }

        std::optional<HttpRequest> request = parser.takeRequest(connection->peer);
        if (!request) {
            co_await refuse(*connection, parser, 400, buffer);
            break;
        }
        bool withBody = request->method != "HEAD";
        HttpReply reply = co_await answerOnWorkers(std::move(*request));
        parser.releaseBody();
        bool keepAlive = parser.keep_alive() && !stopping;
        if (!co_await send(*connection, reply, keepAlive, parser.version(), withBody) ||
            !keepAlive) {
            break;
        }
    }
    closeConnection(*connection);
}

asio::awaitable<HttpReply> HttpListener::Impl::answerOnWorkers(HttpRequest request) {
    // The endpoint runs on a worker; the reply comes back to the connection's strand.
    auto onWorker = [this](auto handler, HttpRequest* asked) {
        asio::post(workers, [this, asked, handler = std::move(handler)]() mutable {
            std::string method = asked->method;
            HttpReply reply = answer(routes, *asked);
            logRequest(asked->client, method, asked->path, reply);
            auto executor = asio::get_associated_executor(handler);
            asio::post(executor,
                       [handler = std::move(handler), reply = std::move(reply)]() mutable {
                           std::move(handler)(std::move(reply));
                       });
        });
    };
    co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(HttpReply)>(
        onWorker, asio::use_awaitable, &request);
}

template <class C>
asio::awaitable<bool> HttpListener::Impl::send(C& connection, const HttpReply& reply,
                                               bool keepAlive, int version, bool withBody) {
    std::string head = replyHead(reply, keepAlive, version);
    if (withBody && reply.pieces) {
        co_return co_await sendPieces(connection, head, reply);
    }
    if constexpr (kOnSocket<C>) {
        if (withBody && reply.bodySize() >= kSendFileSize && reply.body.use_count() > 1) {
            int file = keptFiles.fileOf(reply.body);
            if (file >= 0) {
                co_return co_await sendFile(connection, head, file, reply.bodySize());
            }
        }
    }
    std::array<asio::const_buffer, 2> buffers = {asio::buffer(head), withBody && reply.body
                                                                         ? asio::buffer(*reply.body)
                                                                         : asio::const_buffer()};
    expireAfter(connection, limits.bodyTimeout);
    auto [error, size] = co_await asio::async_write(connection.stream, buffers, kNoThrow);
    co_return !error;
}

asio::awaitable<std::optional<std::string>>
HttpListener::Impl::pieceOnWorkers(const HttpReply& reply, std::size_t offset) {
    // The store may make the reading wait: it runs on a worker, like an endpoint.
    auto onWorker = [this, &reply, offset](auto handler) {
        asio::post(workers, [&reply, offset, handler = std::move(handler)]() mutable {
            std::optional<std::string> piece;
            try {
                piece = reply.pieces(offset);
            } catch (const std::exception&) {
                piece.reset();
            }
            auto executor = asio::get_associated_executor(handler);
            asio::post(executor,
                       [handler = std::move(handler), piece = std::move(piece)]() mutable {
                           std::move(handler)(std::move(piece));
                       });
        });
    };
    co_return co_await asio::async_initiate<decltype(asio::use_awaitable),
                                            void(std::optional<std::string>)>(onWorker,
                                                                              asio::use_awaitable);
}

template <class C>
asio::awaitable<bool> HttpListener::Impl::sendPieces(C& connection, const std::string& head,
                                                     const HttpReply& reply) {
    expireAfter(connection, limits.bodyTimeout);
    auto [headError, headSize] =
        co_await asio::async_write(connection.stream, asio::buffer(head), kNoThrow);
    if (headError) {
        co_return false;
    }
    // One piece at a time: a slow client holds one piece, not the whole body.
    for (std::size_t offset = 0; offset < reply.streamedSize;) {
        std::optional<std::string> piece = co_await pieceOnWorkers(reply, offset);
        if (!piece || piece->empty()) {
            co_return false; // cut off: the client sees fewer bytes than announced
        }
        piece->resize(std::min(piece->size(), reply.streamedSize - offset));
        auto [error, size] =
            co_await asio::async_write(connection.stream, asio::buffer(*piece), kNoThrow);
        if (error) {
            co_return false;
        }
        offset += piece->size();
    }
    co_return true;
}

asio::awaitable<bool> HttpListener::Impl::sendFile(Connection& connection, const std::string& head,
                                                   int file, std::size_t size) {
    connection.stream.expires_after(limits.bodyTimeout);
    auto [error, written] =
        co_await asio::async_write(connection.stream, asio::buffer(head), kNoThrow);
    tcp::socket& socket = connection.stream.socket();
    boost::system::error_code ignored;
    socket.native_non_blocking(true, ignored);
    if (error || ignored) {
        co_return false;
    }
    // The stream's deadline covers only its own reads and writes: a timer closes the socket
    // when the client takes the file too slowly.
    auto sending = std::make_shared<bool>(true);
    asio::steady_timer deadline(socket.get_executor(), limits.bodyTimeout);
    deadline.async_wait([sending, &socket](const boost::system::error_code& expired) {
        if (!expired && *sending) {
            boost::system::error_code closeError;
            socket.close(closeError);
        }
    });
    bool sent = true;
    for (off_t offset = 0; static_cast<std::size_t>(offset) < size;) {
        ssize_t n = ::sendfile(socket.native_handle(), file, &offset,
                               size - static_cast<std::size_t>(offset));
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            auto [waitError] = co_await socket.async_wait(tcp::socket::wait_write, kNoThrow);
            if (!waitError) {
                continue;
            }
        } else if (n > 0 || (n < 0 && errno == EINTR)) {
            continue;
        }
        sent = false;
        break;
    }
    *sending = false;
    deadline.cancel();
    co_return sent;
}

template <class C>
asio::awaitable<void> HttpListener::Impl::refuse(C& connection, const RequestParser& parser,
                                                 int status, beast::flat_buffer& buffer) {
    HttpReply reply = refusalReply(status);
    constexpr std::size_t kLoggedTarget = 200;
    std::string_view target = std::string_view(parser.target()).substr(0, kLoggedTarget);
    logRequest(connection.peer, parser.method().empty() ? "-" : parser.method(),
               target.empty() ? "-" : target, reply);
    if (!co_await send(connection, reply, false, 11, true)) {
        co_return;
    }
    shutdownSending(connection);
    expireAfter(connection, kDrainTime);
    for (std::size_t drained = 0; drained < kDrainBytes;) {
        buffer.clear();
        auto [error, size] =
            co_await connection.stream.async_read_some(buffer.prepare(kReadChunk), kNoThrow);
        if (error) {
            break;
        }
        drained += size;
    }
}

void HttpListener::Impl::beginStop() {
    if (stopping.exchange(true)) {
        return;
    }
    boost::system::error_code ignored;
    acceptor.close(ignored);
    std::vector<std::shared_ptr<Connection>> connections;
    {
        std::lock_guard lock(mutex);
        for (const auto& [raw, weak] : open) {
            if (std::shared_ptr<Connection> connection = weak.lock()) {
                connections.push_back(std::move(connection));
            }
        }
    }
    // A connection between requests is closed now; one in a request finishes it first.
    for (const std::shared_ptr<Connection>& connection : connections) {
        asio::post(connection->stream.get_executor(), [connection] {
            if (!connection->busy) {
                connection->stream.cancel();
                connection->stream.close();
            }
        });
    }
    asio::co_spawn(acceptStrand, finishStop(), asio::detached);
}

asio::awaitable<void> HttpListener::Impl::finishStop() {
    auto deadline = std::chrono::steady_clock::now() + limits.stopGrace;
    asio::steady_timer timer(co_await asio::this_coro::executor);
    while (busyCount > 0 && std::chrono::steady_clock::now() < deadline) {
        timer.expires_after(kStopPoll);
        co_await timer.async_wait(kNoThrow);
    }
    io.stop();
}

HttpListener::HttpListener(const EndpointRoutes& routes, const HttpLimits& limits)
    : m_impl(std::make_unique<Impl>(routes, limits)) {}

HttpListener::~HttpListener() = default;

int HttpListener::bind(const std::string& address, int port) {
    if (port < 0 || port > 65535) {
        return -1;
    }
    // An address, or a name of this machine such as "localhost".
    boost::system::error_code error;
    tcp::resolver resolver(m_impl->io);
    auto found = resolver.resolve(address, std::to_string(port),
                                  tcp::resolver::passive | tcp::resolver::numeric_service, error);
    if (error || found.empty()) {
        return -1;
    }
    tcp::endpoint endpoint = found.begin()->endpoint();
    tcp::acceptor& acceptor = m_impl->acceptor;
    acceptor.open(endpoint.protocol(), error);
    if (!error) {
        acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    }
    if (!error) {
        acceptor.bind(endpoint, error);
    }
    if (!error) {
        acceptor.listen(asio::socket_base::max_listen_connections, error);
    }
    if (error) {
        boost::system::error_code ignored;
        acceptor.close(ignored);
        return -1;
    }
    return acceptor.local_endpoint().port();
}

bool HttpListener::run() {
    Impl& impl = *m_impl;
    if (impl.stopRequested) {
        return true;
    }
    asio::co_spawn(impl.acceptStrand, impl.accept(), asio::detached);
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < ioThreadCount(); ++i) {
        threads.emplace_back([&impl] { impl.io.run(); });
    }
    impl.io.run();
    for (std::thread& thread : threads) {
        thread.join();
    }
    return impl.stopRequested;
}

std::size_t HttpListener::bodyMemoryHeld() const {
    return m_impl->bodyBudget.held();
}

void HttpListener::stop() {
    m_impl->stopRequested = true;
    asio::post(m_impl->acceptStrand, [impl = m_impl.get()] { impl->beginStop(); });
}

std::string HttpListener::answerFromMemory(const EndpointRoutes& routes, std::string_view request) {
    // The connection loop of a socket, on a stream in memory: the request is all the client
    // sends before it closes its end, and every byte the loop writes is kept.
    HttpLimits limits;
    limits.workers = 1;
    Impl impl(routes, limits);
    auto connection = std::make_shared<MemoryConnection>("127.0.0.1", impl.io);
    beast::test::stream client(impl.io);
    connection->stream.connect(client);
    connection->stream.append(beast::string_view(request.data(), request.size()));
    connection->stream.close_remote();
    auto working = asio::make_work_guard(impl.io);
    asio::co_spawn(impl.io, impl.serve(connection),
                   [&working](const std::exception_ptr&) { working.reset(); });
    impl.io.run();
    const beast::string_view sent = client.str();
    return std::string(sent.data(), sent.size());
}

} // namespace tastoria::server
