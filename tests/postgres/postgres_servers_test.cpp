// Score servers as processes on one PostgreSQL database: what clients and operators see when
// several servers share a library, when one is killed, when the database goes away and comes
// back, and when a data folder is moved into the database.
#include "postgres/shared_cluster.h"
#include "server/server_process.h"
#include "server/stores/postgres/postgres_stores.h"
#include "server/stores/sqlite/sqlite_counter_store.h"
#include "server/stores/sqlite/sqlite_release_store.h"
#include "server/stores/sqlite/sqlite_score_store.h"
#include "server/stores/store_copy.h"
#include "server/stores/store_location.h"
#include "server/upload_request.h"
#include "support/release_signer.h"
#include "text/gbk.h"

#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <thread>

namespace tastoria::server::test {
namespace {

using Clock = std::chrono::steady_clock;

// An upload counts as accepted only when there is a reply, its status is 200 and its body contains
// the GBK-encoded 成功. A 503 or 409 reply is never accepted.
bool accepted(const httplib::Result& reply) {
    return reply && reply->status == 200 && reply->body.find(gbk("成功")) != std::string::npos;
}

class PostgresServersTest : public ::testing::Test {
protected:
    // Each test gets a new database of the shared cluster. An empty URL means none could be made,
    // and the test stops there.
    void SetUp() override {
        m_url = freshDatabase();
        ASSERT_FALSE(m_url.empty());
    }

    // Runs init on this test's database and expects exit code 0.
    void init() { ASSERT_EQ(runServerCommand("init --store " + m_url).exitCode, 0); }

    // Starts a server on the test's database, with its error output written to NAME.err. The
    // server is returned even when it is not listening, so the failure is reported together with
    // its output.
    std::unique_ptr<ServerProcess> serve(const std::string& name) {
        auto server = std::make_unique<ServerProcess>(std::vector<std::string>{"--store", m_url},
                                                      m_temp.file(name + ".err"));
        EXPECT_TRUE(server->listening()) << server->output() << server->errorText();
        return server;
    }

    // Posts the file's bytes under a server name built from name, through the server's own client.
    httplib::Result upload(ServerProcess& server, const BuiltScoreFile& file,
                           const std::string& name) {
        return server.client().Post(kUploadPath, uploadBody(serverNameOf(file, name), file.bytes),
                                    kUploadContentType);
    }

    // Returns the body, or an empty string when no reply came. expectedStatus lets a caller check
    // for a 404 and ignore the body.
    std::string get(ServerProcess& server, const std::string& path, int expectedStatus = 200) {
        auto reply = server.client().Get(path);
        EXPECT_TRUE(reply) << path;
        if (!reply) {
            return {};
        }
        EXPECT_EQ(reply->status, expectedStatus) << path;
        return reply->body;
    }

    // The checksums of a list reply.
    static std::set<std::string> checksumsIn(const std::string& reply) {
        // Records that readListRecord cannot parse are skipped without failing the test.
        std::set<std::string> checksums;
        for (const std::string& record : listReplyRecords(reply)) {
            if (std::optional<ServerFileName> name = readListRecord(record)) {
                checksums.insert(name->checksum);
            }
        }
        return checksums;
    }

    // A new visitor id from a server's start page; empty when it gave none.
    static std::string visit(ServerProcess& server) {
        // The id is the 24-character lowercase alphanumeric value in Qpid="..." on the start page.
        auto page = server.client().Get("/?vkb");
        std::smatch id;
        if (!page || !std::regex_search(page->body, id, std::regex("Qpid=\"([a-z0-9]{24})\""))) {
            ADD_FAILURE() << "no visitor id";
            return {};
        }
        return id[1];
    }

    // A server's reply to the count query of a visitor.
    static httplib::Result countQuery(ServerProcess& server, const std::string& id) {
        // The visitor id is sent as the ASP.NET_SessionId cookie.
        return server.client().Get("/infile/C_zxsj.aspx?dlmc=vkb&a=",
                                   {{"Cookie", "ASP.NET_SessionId=" + id}});
    }

    std::string count(ServerProcess& server, const std::string& id) {
        // Returns an empty string when there is no reply.
        auto reply = countQuery(server, id);
        EXPECT_TRUE(reply && reply->status == 200);
        return reply ? reply->body : std::string();
    }

    // Publishes a release of an archive of random bytes through the command; its archive.
    std::string publish(const std::string& store, const std::string& number, std::size_t size) {
        // Seeded with size, so an archive of a given size is the same on every run. After the
        // four-byte zip signature, one byte per draw is appended until size is reached, e.g.
        // 300'000 bytes for 1000.5.
        std::mt19937 random(static_cast<unsigned>(size));
        std::string archive("PK\x03\x04", 4);
        while (archive.size() < size) {
            archive += static_cast<char>(random());
        }
        const std::string file = m_temp.file("tastoria-" + number + ".zip");
        tastoria::test::writeFile(file, archive);
        // The signer writes FILE.minisig, which the command below passes as the signature.
        m_signer.sign(file);
        // store is inserted as given, so an empty string leaves the command to take the store from
        // kStoreVariable.
        CommandResult published =
            runServerCommand("publish " + store + " --version " + number + " --number " + number +
                             " --archive " + file + " --signature " + file + ".minisig");
        EXPECT_EQ(published.exitCode, 0) << published.err;
        return archive;
    }

    static void expectNoPassword(const std::string& text, const std::string& where) {
        // The password must be absent from every command and server output checked here, even
        // where the URL given carries it, as the unreachable URL below does.
        EXPECT_EQ(text.find(PostgresCluster::kPassword), std::string::npos) << where << text;
    }

    std::string m_url;
    tastoria::test::TempDir m_temp;
    // Initialized from m_temp, which is declared before it and so is constructed first.
    tastoria::test::ReleaseSigner m_signer{m_temp.path()};
};

TEST_F(PostgresServersTest, TwoServersOnOneDatabaseActAsOne) {
    // init run twice must succeed both times, so running it on an initialized database is not an
    // error.
    CommandResult first = runServerCommand("init --store " + m_url);
    CommandResult again = runServerCommand("init --store " + m_url);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(again.exitCode, 0) << again.err;
    // The printed URL has no password: the user name is followed directly by @.
    EXPECT_NE(first.out.find("Score server tables in postgresql://scores@127.0.0.1:"),
              std::string::npos)
        << first.out;
    expectNoPassword(first.out + first.err + again.out + again.err, "init: ");

    auto a = serve("a");
    auto b = serve("b");
    EXPECT_NE(a->output().find("Serving the scores of postgresql://scores@"), std::string::npos)
        << a->output();
    // B keeps its empty lists before anything changes.
    EXPECT_EQ(get(*b, kListPath), "");
    EXPECT_EQ(get(*b, kPendingPath), "");

    BuiltScoreFile song = scoreFile("qwe");
    ServerFileName songName = serverNameOf(song, gbk("小星星"));
    std::string joined = joinServerFileName(songName);
    ASSERT_TRUE(accepted(upload(*a, song, gbk("小星星"))));
    // Pending for the review anywhere: on B and for the command.
    EXPECT_EQ(get(*b, kPendingPath), joined + " <br>");
    // An upload through A is pending on B at once but is not listed until it is approved. Each
    // record in a reply ends with " <br>".
    EXPECT_EQ(get(*b, kListPath), "");
    // The pending command prints each checksum followed by two spaces.
    CommandResult pending = runServerCommand("pending --store " + m_url);
    EXPECT_NE(pending.out.find(song.checksum + "  "), std::string::npos) << pending.err;

    {
        // The operator's shell names the store once.
        tastoria::test::ScopedEnv store(kStoreVariable, m_url);
        // With no --store, the command takes the store from kStoreVariable, which is set for this
        // block only.
        CommandResult approve = runServerCommand("approve " + song.checksum);
        EXPECT_EQ(approve.exitCode, 0) << approve.err;
    }
    EXPECT_EQ(get(*a, kListPath), joined + " <br>");
    EXPECT_EQ(get(*b, kListPath), joined + " <br>");
    EXPECT_EQ(get(*b, kPendingPath), "");
    // B serves the approved bytes from the download folder under the joined name.
    EXPECT_EQ(get(*b, kDownloadFolder + joined), song.bytes);

    // Imported through the command, uploaded and rejected through B, removed: seen by both.
    BuiltScoreFile imported = scoreFile("asd", gbk("小红"), gbk("复杂和弦"));
    // The expected name below uses the file's base name 欢乐颂 as the title of the imported score.
    tastoria::test::writeFile(m_temp.file("欢乐颂.vkb"), imported.bytes);
    ASSERT_EQ(
        runServerCommand("import --store " + m_url + " " + m_temp.file("欢乐颂.vkb")).exitCode, 0);
    std::string importedJoined =
        joinServerFileName(serverNameOf(imported, gbk("欢乐颂"), gbk("小红"), gbk("复杂和弦")));
    // The import is listed ahead of the song approved earlier.
    EXPECT_EQ(get(*b, kListPath), importedJoined + " <br>" + joined + " <br>");
    BuiltScoreFile rejected = scoreFile("zxc");
    // Uploaded through B under the name spam, it appears as pending on A.
    ASSERT_TRUE(accepted(upload(*b, rejected, "spam")));
    EXPECT_EQ(checksumsIn(get(*a, kPendingPath)), std::set<std::string>{rejected.checksum});
    EXPECT_EQ(runServerCommand("reject --store " + m_url + " " + rejected.checksum).exitCode, 0);
    EXPECT_EQ(get(*a, kPendingPath), "");
    EXPECT_EQ(runServerCommand("remove --store " + m_url + " " + imported.checksum).exitCode, 0);
    EXPECT_EQ(get(*a, kListPath), joined + " <br>");
    EXPECT_EQ(get(*b, kListPath), joined + " <br>");

    // SIGTERM ends both servers with exit code 0.
    EXPECT_EQ(a->stop(SIGTERM), 0);
    EXPECT_EQ(b->stop(SIGTERM), 0);
    expectNoPassword(a->output() + a->errorText() + b->output() + b->errorText(), "serve: ");
}

TEST_F(PostgresServersTest, OneScoreUploadedFiftyTimesThroughBothServersIsStoredOnce) {
    init();
    auto a = serve("a");
    auto b = serve("b");
    BuiltScoreFile file = scoreFile("qwe");
    std::string body = uploadBody(serverNameOf(file, gbk("小星星")), file.bytes);
    // Every client connects first, one after the other, so that the fifty uploads meet in the
    // store rather than in the servers' queues of new connections.
    std::vector<httplib::Client> clients;
    // Clients alternate between A and B. The GET makes each client open its keep-alive connection
    // before the race starts.
    for (int i = 0; i < 50; ++i) {
        clients.push_back((i % 2 == 0 ? *a : *b).client());
        clients.back().set_keep_alive(true);
        ASSERT_TRUE(clients.back().Get(kPendingPath));
    }
    std::atomic<int> acceptedCount = 0;
    std::atomic<int> duplicates = 0;
    // The latch of 50 releases all uploaders together, once every one of them has arrived.
    std::latch start(50);
    std::vector<std::thread> uploaders;
    for (httplib::Client& client : clients) {
        uploaders.emplace_back([&] {
            start.arrive_and_wait();
            auto reply = client.Post(kUploadPath, body, kUploadContentType);
            acceptedCount += accepted(reply) ? 1 : 0;
            duplicates += reply && reply->status == 409 ? 1 : 0;
        });
    }
    for (std::thread& uploader : uploaders) {
        uploader.join();
    }
    // Exactly one upload is stored. Every other one is answered 409 by whichever server it
    // reached.
    EXPECT_EQ(acceptedCount, 1);
    EXPECT_EQ(duplicates, 49);
    // Both servers read the same pending reply from the shared store.
    EXPECT_EQ(listReplyRecords(get(*a, kPendingPath)).size(), 2u);
    EXPECT_EQ(listReplyRecords(get(*b, kPendingPath)).size(), 2u);
}

TEST_F(PostgresServersTest, TwoServersCountTheUsersOfBothAndOfferOneRelease) {
    init();
    auto a = serve("a");
    auto b = serve("b");
    // A visitor id made on A is counted on B, and one made on B raises the count to 2 on both
    // servers, because the counter lives in the database.
    const std::string first = visit(*a);
    EXPECT_EQ(count(*b, first), "<x0>1</x0>");
    const std::string second = visit(*b);
    EXPECT_EQ(count(*a, second), "<x0>2</x0>");
    EXPECT_EQ(count(*b, first), "<x0>2</x0>");
    // An id that was never handed out gets an empty count rather than 0.
    EXPECT_EQ(count(*a, std::string(24, 'x')), "<x0></x0>");

    // Nothing published yet: a page that offers nothing newer.
    EXPECT_NE(get(*a, std::string(kUpdatePagePath)).find("\r\ndna1=0\r\n"), std::string::npos);
    // Published once, from the shell that names the store, without a server's help.
    std::string archive;
    {
        // Publishing with an empty store argument relies on kStoreVariable to name the database.
        tastoria::test::ScopedEnv store(kStoreVariable, m_url);
        archive = publish("", "1000.5", 300'000);
    }
    // Both servers offer release 1000.5, its signature as the signer wrote it, and its archive.
    // Comparing with EXPECT_TRUE on == keeps a mismatch from printing 300'000 bytes.
    for (ServerProcess* server : {a.get(), b.get()}) {
        EXPECT_EQ(get(*server, std::string(kUpdatePagePath)),
                  "[Update]\r\ndna=1000.5\r\ndna1=1000.5\r\nrd2=/RJ/wolnt/Update/"
                  "tastoria-1000.5.zip\r\n");
        EXPECT_EQ(get(*server, "/RJ/wolnt/Update/tastoria-1000.5.zip.minisig"),
                  tastoria::test::readFile(m_temp.file("tastoria-1000.5.zip.minisig")));
        EXPECT_TRUE(get(*server, "/RJ/wolnt/Update/tastoria-1000.5.zip") == archive);
    }
    // The next release takes the place of the first on both, though each kept its archive.
    const std::string next = publish("--store " + m_url, "1000.6", 200'000);
    // Once 1000.6 is published, both servers answer 404 for the 1000.5 archive and serve the new
    // one.
    for (ServerProcess* server : {a.get(), b.get()}) {
        get(*server, "/RJ/wolnt/Update/tastoria-1000.5.zip", 404);
        EXPECT_TRUE(get(*server, "/RJ/wolnt/Update/tastoria-1000.6.zip") == next);
    }
}

TEST_F(PostgresServersTest, AKilledServerLosesNoAcknowledgedUpload) {
    init();
    auto a = serve("a");
    auto b = serve("b");
    std::mutex mutex;
    std::vector<std::string> acknowledged;
    std::atomic<bool> stop = false;
    std::vector<std::thread> uploaders;
    // Two threads upload files of just over 20'000 bytes to A, until stop is set or each has made
    // 2000 uploads. The checksum of each accepted upload is recorded under the mutex.
    for (int t = 0; t < 2; ++t) {
        uploaders.emplace_back([&, t] {
            for (int i = 0; !stop && i < 2000; ++i) {
                std::string tag = std::to_string(t) + "-" + std::to_string(i);
                BuiltScoreFile file = scoreFile(std::string(20000, 'q') + tag);
                if (accepted(upload(*a, file, "late" + tag))) {
                    std::lock_guard lock(mutex);
                    acknowledged.push_back(file.checksum);
                }
            }
        });
    }
    // Waits up to 1000 × 10 ms = 10 s for six acknowledged uploads before killing A.
    for (int wait = 0; wait < 1000; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard lock(mutex);
        if (acknowledged.size() >= 6) {
            break;
        }
    }
    // A killed process reports 128 plus the signal number. stop is set only after the kill, so
    // uploads are still in flight when A dies.
    EXPECT_EQ(a->stop(SIGKILL), 128 + SIGKILL);
    stop = true;
    for (std::thread& uploader : uploaders) {
        uploader.join();
    }
    // Every upload A acknowledged must be pending on B. Uploads cut off by the kill were never
    // acknowledged and are not checked.
    ASSERT_GE(acknowledged.size(), 6u);
    std::set<std::string> stored = checksumsIn(get(*b, kPendingPath));
    for (const std::string& checksum : acknowledged) {
        EXPECT_TRUE(stored.contains(checksum)) << checksum;
    }
}

TEST_F(PostgresServersTest, BothServersAnswer503WhileTheDatabaseIsDownAndRecoverByThemselves) {
    init();
    auto a = serve("a");
    auto b = serve("b");
    // Before the outage the store holds one approved score, a 1000-byte release and a visitor
    // known to the counter.
    BuiltScoreFile published = scoreFile("qwe");
    ASSERT_TRUE(accepted(upload(*a, published, "published")));
    ASSERT_EQ(runServerCommand("approve --store " + m_url + " " + published.checksum).exitCode, 0);
    const std::string archive = publish("--store " + m_url, "1000.5", 1000);
    const std::string archivePath = "/RJ/wolnt/Update/tastoria-1000.5.zip";
    ASSERT_TRUE(get(*b, archivePath) == archive);
    const std::string visitor = visit(*a);

    // A load of list requests and uploads on both servers all along.
    std::atomic<bool> stop = false;
    std::mutex mutex;
    std::set<int> statuses;
    std::vector<std::string> acknowledged;
    std::vector<std::thread> load;
    // Threads 0 and 1 upload while threads 2 and 3 fetch the list. Even threads use A and odd
    // threads use B, with 5 ms between requests. A request with no reply is recorded as status -1.
    for (int t = 0; t < 4; ++t) {
        ServerProcess& server = t % 2 == 0 ? *a : *b;
        load.emplace_back([&, t] {
            for (int i = 0; !stop && i < 5000; ++i) {
                std::string tag = std::to_string(t) + "-" + std::to_string(i);
                BuiltScoreFile file = scoreFile("load" + tag);
                auto reply =
                    t < 2 ? upload(server, file, "load" + tag) : server.client().Get(kListPath);
                std::lock_guard lock(mutex);
                statuses.insert(reply ? reply->status : -1);
                if (t < 2 && accepted(reply)) {
                    acknowledged.push_back(file.checksum);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    // Waits up to 20 s for a server to answer the list with a status; the last reply.
    auto awaitStatus = [](ServerProcess& server, int status) {
        // Polls every 50 ms until the status matches or 20 s have passed, then returns the last
        // reply so the caller's checks can show it.
        httplib::Result reply = server.client().Get(kListPath);
        for (auto end = Clock::now() + std::chrono::seconds(20);
             (!reply || reply->status != status) && Clock::now() < end;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            reply = server.client().Get(kListPath);
        }
        return reply;
    };
    // The load runs for 300 ms before the cluster stops, and again before it restarts, so requests
    // fall on both sides of each change.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PostgresCluster& cluster = sharedCluster();
    // Stopping the shared cluster takes the database away from both servers while they keep
    // running.
    ASSERT_TRUE(cluster.stop());
    for (ServerProcess* server : {a.get(), b.get()}) {
        httplib::Result reply = awaitStatus(*server, 503);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 503);
        // While the database is down, the list is answered with 503, the GBK text 请稍后再试 and
        // Retry-After: 5.
        EXPECT_NE(reply->body.find(gbk("请稍后再试")), std::string::npos);
        EXPECT_EQ(reply->get_header_value("Retry-After"), "5");
        BuiltScoreFile refused = scoreFile("while down");
        // An upload is refused with 503 and carries no success text.
        auto uploadReply = upload(*server, refused, "down");
        ASSERT_TRUE(uploadReply);
        EXPECT_EQ(uploadReply->status, 503);
        EXPECT_EQ(uploadReply->body.find(gbk("成功")), std::string::npos);
        // The update page, its archive (kept by B) and the counter too; a count query is not
        // answered with an empty count, which would make the program drop its id.
        httplib::Result others[] = {server->client().Get(std::string(kUpdatePagePath)),
                                    server->client().Get(archivePath),
                                    server->client().Get("/?vkb"), countQuery(*server, visitor)};
        // Each of the other four requests is answered with 503 and Retry-After: 5, and none of
        // them carries an <x0> count.
        for (const httplib::Result& other : others) {
            ASSERT_TRUE(other);
            EXPECT_EQ(other->status, 503);
            EXPECT_EQ(other->get_header_value("Retry-After"), "5");
            EXPECT_EQ(other->body.find("<x0>"), std::string::npos);
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(cluster.start());
    for (ServerProcess* server : {a.get(), b.get()}) {
        // Each server recovers without a restart: the list answers 200 again and holds only the
        // approved score, since the load's uploads stay pending.
        httplib::Result reply = awaitStatus(*server, 200);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(checksumsIn(reply->body), std::set<std::string>{published.checksum});
        EXPECT_TRUE(get(*server, archivePath) == archive);
        // The visitor made before the outage is still counted.
        EXPECT_EQ(count(*server, visitor), "<x0>1</x0>");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
    for (std::thread& thread : load) {
        thread.join();
    }
    // Only 200 and 503 were ever seen: there was no other status and no request without a reply
    // (-1).
    EXPECT_EQ(statuses, (std::set<int>{200, 503}));
    // No acknowledged upload is lost, whether it was made before, during or after the outage.
    std::set<std::string> stored = checksumsIn(get(*b, kPendingPath));
    for (const std::string& checksum : acknowledged) {
        EXPECT_TRUE(stored.contains(checksum)) << checksum;
    }
    // Both servers ran all along, and said when the database went and came back.
    EXPECT_EQ(a->stop(SIGTERM), 0);
    EXPECT_EQ(b->stop(SIGTERM), 0);
    for (ServerProcess* server : {a.get(), b.get()}) {
        // Each server's error log names the unreachable database without its password and reports
        // that it is reachable again.
        std::string log = server->errorText();
        EXPECT_NE(log.find("cannot reach the database postgresql://scores@"), std::string::npos)
            << log;
        EXPECT_NE(log.find("is reachable again"), std::string::npos);
        expectNoPassword(log, "serve: ");
    }
}

// Runs "migrate DATA --store URL" and kills it with SIGKILL as soon as it reports its first
// copied batch.
void interruptMigrate(const std::string& data, const std::string& url) {
    // O_CLOEXEC keeps both pipe ends out of the exec'd child. dup2 hands the write end to the
    // child's stdout, and the new descriptor does not inherit the flag.
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    // The child runs the server program as migrate, and exits with 127 if execl fails.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        std::string program = serverProgram();
        ::execl(program.c_str(), "tastoria-server", "migrate", data.c_str(), "--store", url.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent's write end is already closed, so read returns 0 once the child no longer holds
    // its stdout.
    std::string text;
    char buffer[256];
    // Reads until the output contains "copied" or the pipe ends or fails. Several reports may
    // arrive in a single read.
    for (ssize_t n; text.find("copied") == std::string::npos &&
                    (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
    // The first report must be for a batch of 500.
    EXPECT_NE(text.find("copied 500 of"), std::string::npos) << text;
}

// Collects every record of a store page by page, 1000 at a time, starting from cursor 0. An
// unavailable store or an empty page ends the walk, and the records gathered so far are returned.
std::vector<ScoreRecord> allRecords(ScoreStore& store) {
    std::vector<ScoreRecord> all;
    for (std::int64_t next = 0;;) {
        StoreAnswer<RecordPage> page = store.records(next, 1000);
        EXPECT_FALSE(page.unavailable);
        if (page.unavailable || page.value.records.empty()) {
            return all;
        }
        all.insert(all.end(), page.value.records.begin(), page.value.records.end());
        // page.value.next is the cursor for the following page.
        next = page.value.next;
    }
}

TEST_F(PostgresServersTest, AnInterruptedMigrateRunAgainGivesExactlyTheFoldersLibrary) {
    // The source folder is filled directly through the SQLite stores, with no server running.
    const std::string data = m_temp.file("data");
    {
        // A club's library: imported scores, uploads, some approved later, one rejected.
        auto folder = SqliteScoreStore::create(data);
        ASSERT_TRUE(folder.store) << folder.error;
        std::vector<NewScore> library;
        // 3000 published scores named 曲0 to 曲2999.
        for (int i = 0; i < 3000; ++i) {
            BuiltScoreFile file = scoreFile("lib" + std::to_string(i));
            library.push_back({serverNameOf(file, gbk("曲") + std::to_string(i)), file.bytes});
        }
        ASSERT_EQ(folder.store->addAll(library, ScoreState::Published).size(), 3000u);
        // Of the 40 uploads, those with i divisible by 3 (0, 3, …, 39: 14 uploads) are approved,
        // and i = 7, 14, 28 and 35 are rejected. That leaves 22 pending and 3014 published, 3036
        // in all; the rejected ones are gone.
        for (int i = 0; i < 40; ++i) {
            BuiltScoreFile file = scoreFile("up" + std::to_string(i));
            ASSERT_EQ(folder.store->add(serverNameOf(file, "up" + std::to_string(i)), file.bytes,
                                        ScoreState::Pending),
                      AddResult::Added);
            if (i % 3 == 0) {
                // The approval comes at least 1 ms after the upload, so its time differs from the
                // upload's.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ASSERT_TRUE(folder.store->approve(file.checksum).value);
            } else if (i % 7 == 0) {
                ASSERT_TRUE(folder.store->reject(file.checksum).value);
            }
        }
    }
    // Its update server's releases, and the programs online today and two days ago.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    {
        // Two releases: the second has forum links and an 8-byte archive containing a NUL, which
        // the length-8 string keeps.
        auto releases = SqliteReleaseStore::open(data);
        ASSERT_TRUE(releases.store) << releases.error;
        Release release;
        release.version = gbk("4.0.4 正式版");
        release.number = "1000.5";
        release.archiveName = "a.zip";
        ASSERT_TRUE(releases.store->publish(release, "PK old"));
        release.number = "1000.6";
        release.links = {{gbk("论坛")}, {"http://forum.example/"}};
        ASSERT_TRUE(releases.store->publish(release, std::string("PK\x03\x04\0new", 8)));
        auto counter = SqliteCounterStore::open(data);
        ASSERT_TRUE(counter.store) << counter.error;
        // Visitors a, b and c were seen now, 1 minute ago and 2 minutes ago. z was seen 48 ×
        // 3'600'000 ms = 48 h ago, outside the last day.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(
                counter.store->addVisitor(std::string(24, 'a' + i), now - i * 60'000).value);
        }
        ASSERT_TRUE(counter.store->addVisitor(std::string(24, 'z'), now - 48 * 3'600'000).value);
    }
    // The first run is killed after its first batch, so only part of the scores reach the
    // database.
    interruptMigrate(data, m_url);
    auto target = PostgresScoreStore::open(m_url);
    ASSERT_TRUE(target.store) << target.error;
    std::optional<StoreCount> partial = countScores(*target.store);
    ASSERT_TRUE(partial);
    EXPECT_GT(partial->published, 0u);
    // Some published scores arrived, but fewer than the folder's 3036.
    EXPECT_LT(partial->published + partial->pending, 3036u);

    // A second run completes the copy and reports 22 pending and 3014 published for both the
    // folder and the database.
    CommandResult rest = runServerCommand("migrate " + data + " --store " + m_url);
    EXPECT_EQ(rest.exitCode, 0) << rest.err;
    EXPECT_NE(rest.out.find(data + ": 22 pending, 3014 published\n"), std::string::npos)
        << rest.out;
    // The target is named by host, the cluster's port and the database name taken after the URL's
    // last slash, with no password.
    EXPECT_NE(
        rest.out.find("postgresql://scores@127.0.0.1:" + std::to_string(sharedCluster().port()) +
                      "/" + m_url.substr(m_url.rfind('/') + 1) + ": 22 pending, 3014 published"),
        std::string::npos)
        << rest.out;
    // Both releases and the three recent visitors are copied; z is not.
    EXPECT_NE(rest.out.find("copied 2 of 2 releases\ncopied 3 of 3 visitors\n"), std::string::npos)
        << rest.out;
    EXPECT_NE(rest.out.find(data + ": 2 releases, 3 visitors seen in the last day\n"),
              std::string::npos)
        << rest.out;
    EXPECT_NE(rest.out.find("2 releases, 3 of those visitors\npostgresql://"), std::string::npos)
        << rest.out;
    EXPECT_NE(rest.out.find(" holds every score, release and recent visitor of " + data + "\n"),
              std::string::npos)
        << rest.out;
    expectNoPassword(rest.out + rest.err, "migrate: ");

    // Every score with its state, times, bytes and place in the lists.
    auto source = SqliteScoreStore::open(data);
    ASSERT_TRUE(source.store);
    // Every record, compared with operator==, equals the folder's record in the same order.
    std::vector<ScoreRecord> copied = allRecords(*target.store);
    EXPECT_EQ(copied.size(), 3036u);
    EXPECT_TRUE(copied == allRecords(*source.store));
    // The pending and published name lists match too, so each score keeps its place in them.
    for (ScoreState state : {ScoreState::Pending, ScoreState::Published}) {
        EXPECT_EQ(target.store->fileNames(state).value, source.store->fileNames(state).value);
    }
    // The releases with their times, the latest with its archive; the visitors of today.
    PostgresStores database = PostgresStores::open(m_url, 1, false);
    ASSERT_TRUE(database.releases) << database.error;
    auto folderReleases = SqliteReleaseStore::open(data);
    std::vector<Release> releases = database.releases->releases().value;
    std::vector<Release> originals = folderReleases.store->releases().value;
    ASSERT_EQ(releases.size(), 2u);
    ASSERT_EQ(originals.size(), 2u);
    // The releases keep their publishing times, numbers, links and archive sizes.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(releases[i].publishedMs, originals[i].publishedMs);
        EXPECT_EQ(releases[i].number, originals[i].number);
        EXPECT_EQ(releases[i].links, originals[i].links);
        EXPECT_EQ(releases[i].archiveSize, originals[i].archiveSize);
    }
    EXPECT_EQ(database.releases->latest().value->number, "1000.6");
    // Only the latest release has an archive in the database; the 1000.5 release has none.
    EXPECT_EQ(database.releases->archive(releases[1].id).value, std::string("PK\x03\x04\0new", 8));
    EXPECT_FALSE(database.releases->archive(releases[0].id).value);
    // Sorted by id, so the comparison does not depend on the order in which visitors() returns
    // them.
    std::vector<Visitor> visitors = database.counter->visitors(0).value;
    std::sort(visitors.begin(), visitors.end(),
              [](const Visitor& x, const Visitor& y) { return x.id < y.id; });
    EXPECT_EQ(visitors, (std::vector<Visitor>{{std::string(24, 'a'), now},
                                              {std::string(24, 'b'), now - 60'000},
                                              {std::string(24, 'c'), now - 120'000}}));

    // A third run finds nothing left to copy.
    CommandResult third = runServerCommand("migrate " + data + " --store " + m_url);
    EXPECT_EQ(third.exitCode, 0);
    EXPECT_NE(third.out.find("nothing to copy"), std::string::npos) << third.out;
}

TEST_F(PostgresServersTest, MigrateIntoADatabaseWithOtherScoresSucceedsAndWaitsForNoServer) {
    init();
    // Another community's score, and an upload made through a server since.
    {
        // The database already holds a published score of its own before the folder is migrated.
        auto database = PostgresScoreStore::open(m_url);
        ASSERT_TRUE(database.store) << database.error;
        BuiltScoreFile theirs = scoreFile("zxc");
        ASSERT_EQ(database.store->add(serverNameOf(theirs, "theirs"), theirs.bytes,
                                      ScoreState::Published),
                  AddResult::Added);
    }
    const std::string data = m_temp.file("data");
    {
        auto folder = SqliteScoreStore::create(data);
        ASSERT_TRUE(folder.store) << folder.error;
        for (const char* keys : {"qwe", "asd"}) {
            BuiltScoreFile file = scoreFile(keys);
            ASSERT_EQ(folder.store->add(serverNameOf(file, keys), file.bytes, ScoreState::Pending),
                      AddResult::Added);
        }
    }
    // A folder being served is not copied: uploads could arrive while it is.
    {
        // While a server serves the folder, migrate exits with 1 and says the folder is already
        // served.
        ServerProcess serving(data, m_temp.file("folder.err"));
        ASSERT_TRUE(serving.listening()) << serving.errorText();
        CommandResult refused = runServerCommand("migrate " + data + " --store " + m_url);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find("already serves"), std::string::npos) << refused.err;
        EXPECT_EQ(serving.stop(SIGTERM), 0);
    }
    // Once that server has stopped, migrate copies the two pending scores and keeps the database's
    // own, so the target reports 2 pending and 1 published.
    CommandResult first = runServerCommand("migrate " + data + " --store " + m_url);
    EXPECT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_NE(first.out.find(data + ": 2 pending, 0 published\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find(": 2 pending, 1 published\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find(" holds every score, release and recent visitor of " + data),
              std::string::npos)
        << first.out;
    // Run again, it copies nothing.
    CommandResult again = runServerCommand("migrate " + data + " --store " + m_url);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("nothing to copy"), std::string::npos) << again.out;
}

TEST_F(PostgresServersTest, SigtermEndsWithinThreeSecondsWhileARequestWaitsOnTheDatabase) {
    init();
    auto server = serve("a");
    // Another session takes the scores and sleeps on them: the list request waits for it.
    std::string error;
    // sleeper holds an ACCESS EXCLUSIVE lock on tastoria.scores inside an open transaction, and
    // its 20 s sleep in another thread keeps that lock held.
    auto sleeper = PostgresConnection::connect(m_url, error);
    ASSERT_TRUE(sleeper) << error;
    ASSERT_TRUE(sleeper->execute("BEGIN; LOCK TABLE tastoria.scores IN ACCESS EXCLUSIVE MODE"));
    std::thread sleeping([&] { sleeper->query("SELECT pg_sleep(20)"); });
    // The server's list request blocks behind that lock.
    std::thread asking([&] { server->client().Get(kListPath); });
    auto watcher = PostgresConnection::connect(m_url, error);
    ASSERT_TRUE(watcher) << error;
    // Counts the sessions of application tastoria-server that are waiting on a lock.
    auto waiting = [&] {
        PostgresConnection::Result found = watcher->query(
            "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'tastoria-server' "
            "AND wait_event_type = 'Lock'");
        return found.ok() && found.rows() == 1 && found.integer(0, 0) > 0;
    };
    // Polls every 10 ms for up to 10 s.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!waiting() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(waiting());

    // SIGTERM must end the server with exit code 0 in under 3 s, well before the 20 s lock is
    // released.
    const Clock::time_point signalled = Clock::now();
    EXPECT_EQ(server->stop(SIGTERM), 0);
    EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(3));
    // asking returns once the server is gone. cancel stops the sleep, so sleeping does not wait
    // out the full 20 s.
    asking.join();
    sleeper->cancel();
    sleeping.join();
}

TEST_F(PostgresServersTest, HostileUploadsAreRefusedOnThisStoreToo) {
    init();
    auto server = serve("a");
    BuiltScoreFile file = scoreFile("qwe");
    // Every hostile upload gets a 4xx status without the success text, and none of them becomes
    // pending.
    for (const HostileUpload& c : hostileUploads(file)) {
        auto reply = server->client().Post(kUploadPath, c.body, c.contentType.c_str());
        ASSERT_TRUE(reply) << c.what;
        EXPECT_GE(reply->status, 400) << c.what;
        EXPECT_LT(reply->status, 500) << c.what;
        EXPECT_EQ(reply->body.find(gbk("成功")), std::string::npos) << c.what;
    }
    EXPECT_EQ(get(*server, kPendingPath), "");
    // The same score uploaded properly is accepted once, and the repeat is answered 409.
    EXPECT_TRUE(accepted(upload(*server, file, gbk("小星星"))));
    auto again = upload(*server, file, gbk("小星星"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 409);
}

TEST_F(PostgresServersTest, CommandsRefuseADatabaseTheyCannotUseAndNeverPrintThePassword) {
    // Port 1 has no database. The URL carries the password so the checks can show that no output
    // repeats it.
    const std::string unreachable =
        "postgresql://scores:" + std::string(PostgresCluster::kPassword) + "@127.0.0.1:1/scores";
    ServerProcess nowhere({"--store", unreachable}, m_temp.file("nowhere.err"));
    // A server whose store cannot be reached never listens and exits with code 1, naming the URL
    // without the password.
    EXPECT_FALSE(nowhere.listening());
    EXPECT_EQ(nowhere.stop(0), 1);
    EXPECT_NE(
        nowhere.errorText().find("cannot reach the database postgresql://scores@127.0.0.1:1/"),
        std::string::npos)
        << nowhere.errorText();

    // The database exists, but init never made the tables.
    ServerProcess empty({"--store", m_url}, m_temp.file("empty.err"));
    // A database without tables makes the server exit with 1 and point the user to init --store.
    EXPECT_FALSE(empty.listening());
    EXPECT_EQ(empty.stop(0), 1);
    EXPECT_NE(empty.errorText().find("init --store"), std::string::npos) << empty.errorText();

    const std::string archive = m_temp.file("a.zip");
    tastoria::test::writeFile(archive, "PK\x03\x04");
    m_signer.sign(archive);
    struct Case {
        std::string command;
        int exitCode;
        std::string says;
    };
    // Store problems exit with 1 and usage errors with 2. Each case gives the text its error
    // output must contain.
    const std::vector<Case> cases = {
        {"pending --store " + unreachable, 1, "cannot reach"},
        {"approve --store " + m_url + " " + std::string(32, 'A'), 1, "init --store"},
        {"migrate " + m_temp.file("none") + " --store " + m_url, 1, "init first"},
        {"migrate " + m_temp.file("none"), 2, "usage"},
        {"publish --store " + m_url + " --version 4 --number 1 --archive " + archive +
             " --signature " + archive + ".minisig",
         1, "init --store"},
        {"pending --store", 2, "usage"},
    };
    // The store variable is set empty for these cases, so a command without --store finds no store
    // in the environment.
    tastoria::test::ScopedEnv noVariable(kStoreVariable, "");
    for (const Case& c : cases) {
        CommandResult result = runServerCommand(c.command);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.command << "\n" << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << c.command << "\n" << result.err;
        expectNoPassword(result.out + result.err, c.command);
    }
    expectNoPassword(nowhere.output() + nowhere.errorText() + empty.errorText(), "serve: ");
}

} // namespace
} // namespace tastoria::server::test
