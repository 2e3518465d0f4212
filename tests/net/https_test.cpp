/*
 * Checks that HttpClient reaches an HTTPS server whose certificate is trusted through
 * SSL_CERT_FILE, and that it refuses the server when that variable is empty. TlsServer makes a
 * self-signed certificate with the openssl command and writes it into the given TempDir. It serves
 * the certificate with httplib's SSLServer on a listening thread, and on destruction it stops the
 * server and joins the thread.
 */
#include "net/http_client.h"
#include "support/listening_thread.h"
#include "support/test_support.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

namespace tastoria {
namespace {

// A certificate for 127.0.0.1 made for the test, and a TLS server on a free loopback port that
// answers GET /page.
class TlsServer {
public:
    explicit TlsServer(const test::TempDir& dir)
        : m_certificate(dir.file("server.crt")), m_key(dir.file("server.key")) {
        // The certificate names the loopback address as both CN and subjectAltName IP, so
        // verification against that address can succeed. The command's errors are discarded, and a
        // failing command throws.
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
            m_key + "' -out '" + m_certificate + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("openssl cannot make a certificate");
        }
        m_server = std::make_unique<httplib::SSLServer>(m_certificate.c_str(), m_key.c_str());
        m_server->Get("/page", [](const httplib::Request& request, httplib::Response& reply) {
            // The reply echoes Accept-Language, which shows that the client's default header lines
            // are sent over TLS too.
            reply.set_content("secure " + request.get_header_value("Accept-Language"),
                              "text/plain");
        });
        // bind_to_any_port picks a free port before the thread starts listening on it.
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = test::listeningThread(*m_server, m_port);
    }
    ~TlsServer() {
        m_server->stop();
        m_thread.join();
    }
    const std::string& certificate() const { return m_certificate; }
    std::string url(const std::string& host) const {
        return "https://" + host + ":" + std::to_string(m_port) + "/page";
    }

private:
    std::string m_certificate;
    std::string m_key;
    std::unique_ptr<httplib::SSLServer> m_server;
    int m_port = 0;
    std::thread m_thread;
};

TEST(HttpsRequests, ReachATrustedServerAndRefuseAnUntrustedOne) {
    test::TempDir dir;
    TlsServer server(dir);
    {
        test::ScopedEnv trust("SSL_CERT_FILE", server.certificate());
        HttpClient client;
        EXPECT_EQ(client.fetchPage(server.url("127.0.0.1")), "secure zh-cn");
        EXPECT_EQ(client.getPageText(server.url("127.0.0.1")), "secure zh-cn");
    }
    // The system's authorities never signed the test's certificate.
    test::ScopedEnv systemTrust("SSL_CERT_FILE", "");
    HttpClient client;
    // With no trusted authority for the certificate, the handshake fails and fetchPage returns
    // empty.
    EXPECT_EQ(client.fetchPage(server.url("127.0.0.1")), "");
}

} // namespace
} // namespace tastoria
