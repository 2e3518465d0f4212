#include "server/http_listener.h"

#include "server/score_server.h"
#include "text/gbk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <httplib.h>
#include <thread>

namespace tastoria::server {

namespace {

constexpr std::size_t kWorkers = 32;

std::string logTime() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// One line per request: time, peer, method, path (GBK names shown as UTF-8), status, bytes, and
// for a refused request the reason its reply gives.
void logRequest(const httplib::Request& request, const httplib::Response& response) {
    std::size_t bytes = response.body.empty() ? response.content_length_ : response.body.size();
    std::string line = logTime() + " " + request.remote_addr + " " + request.method + " " +
                       gbkToUtf8(request.path) + " " + std::to_string(response.status) + " " +
                       std::to_string(bytes);
    if (response.status >= 400 && !response.body.empty() && response.body.size() < 256) {
        line += ' ';
        line += gbkToUtf8(response.body);
    }
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

HttpRequest exchangeRequest(const httplib::Request& request) {
    HttpRequest exchange;
    exchange.method = request.method;
    exchange.path = request.path;
    auto question = request.target.find('?');
    if (question != std::string::npos) {
        exchange.query = request.target.substr(question + 1);
    }
    for (const auto& [name, value] : request.headers) {
        exchange.headers.emplace_back(name, value);
    }
    exchange.multipart = request.is_multipart_form_data();
    if (exchange.multipart) {
        for (const auto& [name, part] : request.files) {
            exchange.formParts.push_back(FormPart{part.name, part.filename, part.content});
        }
    } else {
        exchange.body = request.body;
    }
    exchange.peer = request.remote_addr;
    return exchange;
}

// A body that is also held elsewhere (the kept list reply) goes out from a provider: it is
// neither copied per request nor compressed for clients that ask for it, which for a large list
// would cost more than the whole request. Any other body is copied into the reply, as the
// provider's body is written only while the server runs and a request in flight when the server
// stops must still get its whole answer.
void sendReply(const HttpReply& reply, httplib::Response& response) {
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) {
        response.set_header(name, value);
    }
    if (reply.bodySize() == 0 || reply.body.use_count() == 1) {
        response.set_content(reply.body ? *reply.body : std::string(), reply.contentType);
        return;
    }
    response.set_content_provider(
        reply.bodySize(), reply.contentType,
        [body = reply.body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(body->data() + offset, std::min(length, body->size() - offset));
        });
}

// A request read from memory, its reply written to memory.
class MemoryStream final : public httplib::Stream {
public:
    explicit MemoryStream(std::string_view request) : m_request(request) {}

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, std::size_t size) override {
        std::size_t n = std::min(size, m_request.size() - m_read);
        std::copy_n(m_request.data() + m_read, n, ptr);
        m_read += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, std::size_t size) override {
        m_reply.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 8480;
    }
    socket_t socket() const override { return 0; }

    const std::string& reply() const { return m_reply; }

private:
    std::string_view m_request;
    std::size_t m_read = 0;
    std::string m_reply;
};

class RoutedServer final : public httplib::Server {
public:
    std::string answer(std::string_view request) {
        MemoryStream stream(request);
        bool closed = false;
        process_request(stream, true, closed, [](httplib::Request&) {});
        return stream.reply();
    }
};

void configure(httplib::Server& http, const EndpointRoutes& routes) {
    http.set_payload_max_length(kUploadRequestLimit);
    // A reply goes out as a header write and a body write: without this the body of a small
    // reply waits for the client's delayed acknowledgement of the header.
    http.set_tcp_nodelay(true);
    // Every open connection holds a worker while it waits for its next request, so a handful of
    // idle clients must not take them all.
    http.new_task_queue = [] {
        return new httplib::ThreadPool(kWorkers);
    };
    http.set_keep_alive_timeout(2);
    auto handle = [&routes](const httplib::Request& request, httplib::Response& response) {
        sendReply(routes.dispatch(exchangeRequest(request)), response);
    };
    http.Get(".*", handle);
    http.Post(".*", handle);
    http.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty() && response.content_length_ == 0) {
            response.set_content(response.status == 413
                                     ? uploadReplyText(UploadReply::TooLarge)
                                 : response.status == 404 ? EndpointRoutes::notFoundText()
                                                          : EndpointRoutes::badRequestText(),
                                 "text/html; charset=GBK");
        }
    });
}

} // namespace

struct HttpListener::Impl {
    httplib::Server http;
    std::atomic<bool> stopRequested = false;
    std::atomic<bool> runEnded = false;
};

HttpListener::HttpListener(const EndpointRoutes& routes) : m_impl(std::make_unique<Impl>()) {
    configure(m_impl->http, routes);
    m_impl->http.set_logger(logRequest);
}

HttpListener::~HttpListener() = default;

int HttpListener::bind(const std::string& address, int port) {
    if (port == 0) {
        return m_impl->http.bind_to_any_port(address);
    }
    return m_impl->http.bind_to_port(address, port) ? port : -1;
}

bool HttpListener::run() {
    if (!m_impl->stopRequested) {
        m_impl->http.listen_after_bind();
    }
    m_impl->runEnded = true;
    return m_impl->stopRequested;
}

void HttpListener::stop() {
    m_impl->stopRequested = true;
    // A stop that came before the listening began ends it as soon as it runs.
    while (!m_impl->runEnded && !m_impl->http.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!m_impl->runEnded) {
        m_impl->http.stop();
    }
}

std::string HttpListener::answerFromMemory(const EndpointRoutes& routes, std::string_view request) {
    RoutedServer server;
    configure(server, routes);
    return server.answer(request);
}

} // namespace tastoria::server
