// Upload forms come from anyone on the network: read any form file name and file the way the
// score server does, and check what it promises of what it accepts: a name that no client can
// misread or store outside its score folder, and a file that is the score that name announces.
//
// The input is the form's file name, a line break, then the file. The first byte picks how the
// file is made: bit 0 set, the rest is the file's bytes as they stand; clear, the rest is a
// score body, made into a payload with its checksum and enciphered, so that the checks behind
// the cipher are reached. Bit 1 set ends the file name with that body's checksum and ".vkb".
//
// Bit 2 set sends the upload through the server's HTTP request handling (the HTTP layer's request
// and multipart parsing, the routing, a real store) instead of the checks alone: the file name
// and file in the upload page's form or, with bit 3 also set, the whole input after the first
// byte as the form's body. An enciphered file holds no form delimiter, so the server must then
// decide as the checks alone do, and what it stores must be publishable.
//
// Bit 4 set (and bit 2 clear) sends the whole input after the first byte as what a client sends
// on a connection before it closes it: request lines, headers and bodies are the fuzzer's, one
// request or several, answered by the HTTP layer's own connection loop on a stream in memory.
// The answer must be well-framed replies whatever they are, and what is stored publishable.

#include "library/score_checksum.h"
#include "library/score_cipher.h"
#include "library/score_file_format.h"
#include "library/server_file_name.h"
#include "server/endpoints/score_server.h"
#include "server/endpoints/upload_form.h"
#include "server/http/http_listener.h"
#include "server/stores/sqlite/sqlite_score_store.h"
#include "server/upload_request.h"
#include "text/gbk.h"
#include "text/private_folder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace tastoria;
using namespace tastoria::server;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool hasPathCharacter(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size(); pos += characterLength(text, pos)) {
        if (characterLength(text, pos) == 1 && (text[pos] == '/' || text[pos] == '\\')) {
            return true;
        }
    }
    return false;
}

void checkPublishable(const ServerFileName& name) {
    for (const std::string* part : {&name.name, &name.author, &name.category}) {
        check(!hasPathCharacter(*part) && *part != "." && *part != "..");
    }
    std::string joined = joinServerFileName(name);
    std::vector<std::string> records = listReplyRecords(makeListReply({joined}));
    check(records.size() == 2 && records[1] == joined);
    check(readListRecord(joined) == name);
}

// The score server on a store of its own, answering one request at a time from memory.
class MemoryServer {
public:
    MemoryServer() : m_store(SqliteScoreStore::create(m_folder.file("data")).store) {
        check(m_store != nullptr);
        m_scores = std::make_unique<ScoreServer>(*m_store);
        m_scores->install(m_routes);
    }

    std::string answer(std::string_view request) {
        return HttpListener::answerFromMemory(m_routes, request);
    }

    ScoreStore& store() { return *m_store; }

private:
    PrivateFolder m_folder;
    std::unique_ptr<SqliteScoreStore> m_store;
    std::unique_ptr<ScoreServer> m_scores;
    EndpointRoutes m_routes;
};

// Checks that what the server sent is whole replies one after another: each a status line, a
// header block and as many body bytes as its Content-Length says; a reply to HEAD gives the
// length of the body it leaves out, and the next reply (or the end) follows its head at once.
void checkReplies(std::string_view sent) {
    while (!sent.empty()) {
        check(sent.starts_with("HTTP/1.1 ") && sent.size() > 12 && sent[12] == ' ');
        const std::size_t headEnd = sent.find("\r\n\r\n");
        check(headEnd != std::string_view::npos);
        const std::string_view head = sent.substr(0, headEnd + 2);
        const std::string_view rest = sent.substr(headEnd + 4);
        if (sent.starts_with("HTTP/1.1 100 ")) {
            sent = rest;
            continue;
        }
        const std::size_t length = head.find("\r\nContent-Length: ");
        check(length != std::string_view::npos);
        const std::string_view digits =
            head.substr(length + 18, head.find('\r', length + 2) - length - 18);
        check(!digits.empty() && digits.size() < 10 &&
              digits.find_first_not_of("0123456789") == std::string_view::npos);
        const std::size_t bodySize = std::stoul(std::string(digits));
        if (rest.size() >= bodySize &&
            (rest.size() == bodySize || rest.substr(bodySize).starts_with("HTTP/1.1 "))) {
            sent = rest.substr(bodySize);
        } else {
            check(rest.empty() || rest.starts_with("HTTP/1.1 "));
            sent = rest;
        }
    }
}

// Answers what a client sends (one request or several) on a server whose store is empty, through
// the HTTP layer's connection loop, checks that the answer is whole replies and that whatever was
// stored is publishable, and drops what was stored, so that every input meets the same empty
// store. Gives the answer and whether a score was stored.
std::pair<std::string, bool> answerThroughServer(std::string_view request) {
    static MemoryServer server;
    std::string reply = server.answer(request);
    checkReplies(reply);
    StoreAnswer<std::vector<StoredScore>> stored = server.store().scores(ScoreState::Pending);
    check(!stored.unavailable);
    for (const StoredScore& score : stored.value) {
        check(reply.find("HTTP/1.1 200 ") != std::string::npos);
        check(!serverFileNameProblem(score.fileName, NameRules::UploadPage));
        checkPublishable(score.fileName);
        check(server.store().reject(score.fileName.checksum).value.has_value());
    }
    return {reply, !stored.value.empty()};
}

// Posts a form body to the upload endpoint; whether the server stored the score.
bool uploadThroughServer(const std::string& formBody) {
    std::string request =
        std::string("POST ") + test::kUploadPath +
        " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + test::kUploadContentType +
        "\r\nContent-Length: " + std::to_string(formBody.size()) + "\r\n\r\n" + formBody;
    auto [reply, stored] = answerThroughServer(request);
    bool accepted = reply.starts_with("HTTP/1.1 200 ");
    static const std::string success = gbk("成功");
    check(accepted == (reply.find(success) != std::string::npos));
    check(accepted == stored);
    return accepted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t mode = data[0];
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t lineEnd = input.find('\n');
    std::string fileName(input.substr(0, lineEnd));
    std::string_view rest =
        lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    std::string file(rest);
    if ((mode & 1) == 0) {
        std::string body(rest);
        std::string checksum = ScoreChecksum::compute(body);
        file = ScoreCipher::encipher(body + "||" + checksum, ScoreCipher::kScorePassword);
        if (mode & 2) {
            fileName += checksum + ".vkb";
        }
    }

    if (std::optional<ServerFileName> name = readUploadFileName(fileName)) {
        for (NameRules rules : {NameRules::UploadPage, NameRules::Import}) {
            if (!serverFileNameProblem(*name, rules)) {
                checkPublishable(*name);
            }
        }
    }

    if ((mode & 4) == 0 && (mode & 16)) {
        answerThroughServer(input);
        return 0;
    }
    if (mode & 4) {
        if (mode & 8) {
            uploadThroughServer(std::string(input));
            return 0;
        }
        bool stored = uploadThroughServer(test::uploadBody(fileName, file));
        if ((mode & 1) == 0) {
            const std::vector<FormPart> parts = {{"act", "", "upload"}, {"file1", fileName, file}};
            check(stored == readUploadForm(parts).score.has_value());
        }
        return 0;
    }

    const std::vector<FormPart> parts = {{"act", "", "upload"}, {"file1", fileName, file}};
    UploadReading reading = readUploadForm(parts);
    check(reading.score.has_value() == (reading.reply == UploadReply::Accepted));
    if (reading.score) {
        check(reading.score->fileName == readUploadFileName(fileName));
        check(reading.score->bytes->size() <= kScoreFileLimit);
        ScoreFileReading score = readScoreFile(*reading.score->bytes);
        check(score.contents && score.contents->checksum == reading.score->fileName.checksum);
        checkPublishable(reading.score->fileName);
    }
    return 0;
}
