// The update endpoints and the publish command: what a program asking for updates sees, and what
// the operator's release becomes.
#include "net/update_page.h"
#include "server/commands/publish_command.h"
#include "server/endpoints/update_server.h"
#include "server/server_process.h"
#include "server/stores/sqlite/sqlite_release_store.h"
#include "server/stores/sqlite/sqlite_score_store.h"
#include "support/release_signer.h"
#include "text/gbk.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tastoria::server::test {
namespace {

using tastoria::test::readFile;
using tastoria::test::writeFile;

const std::string kArchive = std::string("PK\x03\x04", 4) + "rest of an archive";

class UpdateServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(runServerCommand("init " + data()).exitCode, 0);
        writeFile(m_temp.file("tastoria-4.0.4.zip"), kArchive);
        m_signature = m_signer.sign(file("tastoria-4.0.4.zip"));
    }

    std::string data() const { return m_temp.file("data"); }
    std::string file(const std::string& name) const { return m_temp.file(name); }

    CommandResult publish(const std::string& options) {
        return runServerCommand("publish " + data() + " " + options);
    }

    tastoria::test::TempDir m_temp;
    tastoria::test::ReleaseSigner m_signer{m_temp.path()};
    std::string m_signature;
};

TEST_F(UpdateServerTest, ServesTheLatestReleasesPageAndArchive) {
    ServerProcess server(data(), file("serve.err"));
    ASSERT_TRUE(server.listening());
    // Nothing published yet: a page that offers nothing newer and no archive, not a failure.
    auto empty = server.client().Get("/RJ/wolnt/Update.htm");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    const UpdatePage nothing = UpdatePage::read(empty->body);
    EXPECT_FALSE(nothing.failed()) << empty->body;
    EXPECT_FALSE(nothing.isNewerThan(ownVersionText()));
    EXPECT_FALSE(nothing.isNewerThan("0"));
    EXPECT_EQ(nothing.archiveUrlFrom("http://127.0.0.1:8480/RJ/wolnt/Update.htm"), std::nullopt);
    EXPECT_FALSE(nothing.hasBannerLinks());

    writeFile(file("links.txt"), "# the forum first\n"
                                 "https://forum.example/vkb  点击加入键盘钢琴学院\n"
                                 "\n"
                                 "http://scores.example/ 曲谱下载\n");
    CommandResult published = publish(
        "--version '4.0.4 正式版' --number 1000.5 --archive " + file("tastoria-4.0.4.zip") +
        " --signature " + file("tastoria-4.0.4.zip.minisig") + " --links " + file("links.txt"));
    ASSERT_EQ(published.exitCode, 0) << published.err;
    EXPECT_EQ(published.out, "published 4.0.4 正式版 (number 1000.5) as release 1: "
                             "tastoria-4.0.4.zip, 22 bytes, signed by key " +
                                 m_signer.keyId() + ", 2 banner links\n");

    // The archive is named by its path, whatever host the request named: the program resolves it
    // against the address it asked, the proxy's when there is one.
    httplib::Headers proxied = {{"Host", "127.0.0.1:8480"}, {"X-Forwarded-Proto", "https"}};
    auto page = server.client().Get("/rj/WOLNT/update.htm", proxied);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, gbk("[Update]\r\ndna=4.0.4 正式版\r\ndna1=1000.5\r\n"
                              "rd2=/RJ/wolnt/Update/tastoria-4.0.4.zip\r\n"
                              "[gg]\r\nname=点击加入键盘钢琴学院|曲谱下载\r\n"
                              "id=https://forum.example/vkb|http://scores.example/\r\n"));
    auto archive = server.client().Get("/RJ/wolnt/Update/tastoria-4.0.4.zip");
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->status, 200);
    EXPECT_EQ(archive->body, kArchive);
    EXPECT_EQ(archive->get_header_value("Content-Length"), std::to_string(kArchive.size()));
    auto signature = server.client().Get("/RJ/wolnt/Update/tastoria-4.0.4.zip.minisig");
    ASSERT_TRUE(signature);
    EXPECT_EQ(signature->status, 200);
    EXPECT_EQ(signature->body, m_signature);

    // A newer release takes the place of the older one, whose archive is no longer offered.
    writeFile(file("next.zip"), kArchive + "2");
    const std::string nextSignature = m_signer.sign(file("next.zip"));
    ASSERT_EQ(publish("--version 4.0.5 --number 1000.6 --archive " + file("next.zip") +
                      " --signature " + file("next.zip.minisig"))
                  .exitCode,
              0);
    EXPECT_EQ(server.client().Get("/RJ/wolnt/Update/tastoria-4.0.4.zip")->status, 404);
    EXPECT_EQ(server.client().Get("/RJ/wolnt/Update/tastoria-4.0.4.zip.minisig")->status, 404);
    EXPECT_EQ(server.client().Get("/RJ/wolnt/Update/next.zip")->body, kArchive + "2");
    EXPECT_EQ(server.client().Get("/RJ/wolnt/Update/next.zip.minisig")->body, nextSignature);
    EXPECT_EQ(server.client().Get("/RJ/wolnt/Update.htm")->body.find("[gg]"), std::string::npos);
}

TEST_F(UpdateServerTest, PublishRefusesWhatNoProgramCouldUse) {
    writeFile(file("bad-links.txt"), "forum.example 没有地址\n");
    writeFile(file("pipe-links.txt"), "http://a/ a|b\n");
    writeFile(file("notes.txt"), "not an archive");
    const std::string signature = " --signature " + file("tastoria-4.0.4.zip.minisig");
    const std::string archive = " --archive " + file("tastoria-4.0.4.zip") + signature;
    struct Case {
        std::string options;
        int exitCode;
    } cases[] = {
        {"--version 4.0.4 --number v5" + archive, 2},
        {"--version 4.0.4 --number ''" + archive, 2},
        {"--version '' --number 1000.5" + archive, 2},
        {"--version 4.0.4" + archive, 2},
        {"--version 4.0.4 --number 1000.5 --archive " + file("notes.txt") + signature, 1},
        {"--version 4.0.4 --number 1000.5 --archive " + file("none.zip") + signature, 1},
        // An archive without its signature, or with anything else beside it.
        {"--version 4.0.4 --number 1000.5 --archive " + file("tastoria-4.0.4.zip"), 2},
        {"--version 4.0.4 --number 1000.5 --archive " + file("tastoria-4.0.4.zip") +
             " --signature " + file("none.minisig"),
         1},
        {"--version 4.0.4 --number 1000.5 --archive " + file("tastoria-4.0.4.zip") +
             " --signature " + file("notes.txt"),
         1},
        {"--version 4.0.4 --number 1000.5 --links " + file("bad-links.txt") + archive, 1},
        {"--version 4.0.4 --number 1000.5 --links " + file("pipe-links.txt") + archive, 1},
    };
    for (const Case& c : cases) {
        CommandResult result = publish(c.options);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.options << "\n" << result.err;
        EXPECT_FALSE(result.err.empty());
    }
    EXPECT_EQ(
        runServerCommand("publish " + file("none") + " --version 4 --number 1" + archive).exitCode,
        1);
    SqliteReleaseStore::Opening opening = SqliteReleaseStore::open(data());
    ASSERT_TRUE(opening.store);
    EXPECT_FALSE(opening.store->latest().value);
}

TEST(ReleaseLinks, ReadsOneLinkALineInUtf8OrGbk) {
    std::string error;
    for (const std::string& text :
         {std::string("http://a/ 论坛\r\n  # note\r\nhttps://b/x?y=1\t帮助 页面  \r\n"),
          gbk("http://a/ 论坛\n#\nhttps://b/x?y=1 帮助 页面\n")}) {
        std::optional<BannerLinks> links = readLinksFile(text, error);
        ASSERT_TRUE(links) << error;
        EXPECT_EQ(*links,
                  (BannerLinks{{gbk("论坛"), gbk("帮助 页面")}, {"http://a/", "https://b/x?y=1"}}));
    }
    EXPECT_FALSE(readLinksFile("http://a/\n", error)); // no caption
    EXPECT_NE(error.find("line 1"), std::string::npos);
    EXPECT_EQ(servedArchiveName("/tmp/x/tastoria-4.0.4-linux x86.zip"),
              "tastoria-4.0.4-linux_x86.zip");
    EXPECT_EQ(servedArchiveName(".hidden.zip"), "update.hidden.zip");
}

// A data folder whose releases were published before signatures were kept: its releases stay,
// without signatures, and a new one is published with its own.
TEST_F(UpdateServerTest, ReleasesOfAnEarlierServerGainTheirSignatureColumn) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(SqliteScoreStore::databasePath(data()).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "DROP TABLE IF EXISTS releases;"
                           "CREATE TABLE releases (id INTEGER PRIMARY KEY AUTOINCREMENT, version "
                           "BLOB NOT NULL, number BLOB NOT NULL, archive_name BLOB NOT NULL, "
                           "archive_size INTEGER NOT NULL, captions BLOB NOT NULL, targets BLOB "
                           "NOT NULL, published_ms INTEGER NOT NULL, archive BLOB);"
                           "INSERT INTO releases VALUES (1, '4.0.3', '1000.4', 'old.zip', 2, '', "
                           "'', 1, 'PK');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    SqliteReleaseStore::Opening opening = SqliteReleaseStore::open(data());
    ASSERT_TRUE(opening.store) << opening.error;
    ASSERT_TRUE(opening.store->latest().value);
    EXPECT_EQ(opening.store->latest().value->signature, "");
    Release next;
    next.version = "4.0.4";
    next.number = "1000.5";
    next.archiveName = "tastoria-4.0.4.zip";
    next.signature = m_signature;
    ASSERT_TRUE(opening.store->publish(next, kArchive));
    EXPECT_EQ(opening.store->latest().value->signature, m_signature);
    EXPECT_EQ(opening.store->releases().value.size(), 2u);
    EXPECT_TRUE(SqliteReleaseStore::open(data()).store); // opened again: the column is there
}

TEST(UpdateServerPage, NamesTheArchiveByItsPath) {
    Release release;
    release.version = "4.0.4";
    release.number = "1000.5";
    EXPECT_EQ(UpdateServer::archivePathFor("a.zip"), "/RJ/wolnt/Update/a.zip");
    EXPECT_EQ(UpdateServer::updatePage(release, "/a.zip"),
              "[Update]\r\ndna=4.0.4\r\ndna1=1000.5\r\nrd2=/a.zip\r\n");
}

} // namespace
} // namespace tastoria::server::test
