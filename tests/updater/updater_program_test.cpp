/*
 * Tests UpdaterProgram end to end, using a temporary program folder and data folder. SetUp lays
 * out program/resources (links.ini and release-keys), a GBK User.ini and an empty data/Update.
 * setup() builds a Setup whose startProgram only records the path it was given. offer() writes the
 * update archive and signs it with a ReleaseSigner if one is passed, and runUpdater() starts the
 * updater with "Tastoria", waits for finished and keeps the window's final status text.
 * answerMessageBoxes() records and accepts any message box. Each test then checks the outcome, the
 * program files, the settings mark, the restarts and the UpdateNote left in the data folder.
 */
#include "net/update_download.h"
#include "net/update_note.h"
#include "support/release_signer.h"
#include "support/test_support.h"
#include "text/gbk.h"
#include "text/profile.h"
#include "ui/frame/gbk_qstring.h"
#include "ui/ui_test_support.h"
#include "updater/updater_program.h"
#include "zip_writer.h"

#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One message box as it was shown, recorded by answerMessageBoxes.
struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Returns the path after creating it, so the signer member can be built with its key folder in
// place. Members are initialised before SetUp runs.
std::string madeFolder(const std::string& path) {
    fs::create_directories(path);
    return path;
}

class UpdaterProgramTest : public ::testing::Test {
protected:
    // Makes the Qt application the tests need once, for the whole suite.
    static void SetUpTestSuite() { test::testApplication(); }

    void SetUp() override {
        fs::create_directories(dir.file("program/resources/release-keys"));
        fs::create_directories(dir.file("data/Update"));
        test::writeFile(dir.file("program/resources/links.ini"), "old");
        // The existing "设备=1" line lets the tests see that the mark is appended and the other keys
        // are kept.
        test::writeFile(dir.file("data/User.ini"), gbk("[初始化]\r\n设备=1\r\n"));
    }

    // An update archive in the data directory, signed by `by` unless it is null.
    void offer(const std::vector<test::ZipEntry>& entries, const test::ReleaseSigner* by) {
        const std::string archive = updateArchivePath(dir.file("data"));
        ASSERT_TRUE(test::writeZip(archive, entries));
        if (by != nullptr) {
            by->sign(archive);
        }
    }

    // Runs an updater to its end: what it did.
    UpdateOutcome runUpdater() {
        UpdaterProgram program(setup());
        QSignalSpy finished(&program, &UpdaterProgram::finished);
        EXPECT_TRUE(program.start({"Tastoria"}));
        EXPECT_TRUE(finished.wait(10000));
        // Read after finished, so this is the final message; the tests compare it with the note's
        // text.
        shownStatus = program.window()->status().text();
        return program.outcome();
    }

    // The default "none" makes a missing key read as unmarked; only a key that is present with an
    // empty value, as "升级替换=" is written, counts as marked.
    bool marked() {
        return readProfileString(dir.file("data/User.ini"), gbk("初始化"), gbk("升级替换"),
                                 "none") == "";
    }

    UpdaterProgram::Setup setup() {
        UpdaterProgram::Setup made;
        made.folders = {dir.file("program"), dir.file("data")};
        // Records the path and reports success, so nothing is actually started. A test can replace
        // it with one that fails.
        made.startProgram = [this](const std::string& program) {
            started.push_back(program);
            return true;
        };
        made.lockFolder = dir.file("data");
        made.pause = 20ms;
        made.settle = 10ms;
        return made;
    }

    // Closes the message boxes that open from now on, keeping what they showed.
    void answerMessageBoxes() {
        // Parented to answering, so the timer goes when the fixture does. It polls every 5 ms and
        // accepts each modal message box, which lets the box's own event loop return.
        auto* timer = new QTimer(&answering);
        QObject::connect(timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back({box->windowTitle(), box->text(), box->icon()});
                box->accept();
            }
        });
        timer->start(5);
    }

    test::TempDir dir;
    const test::ReleaseSigner signer{madeFolder(dir.file("program/resources/release-keys")),
                                     "release"};
    QString shownStatus;
    std::vector<std::string> started;
    std::vector<ShownBox> boxes;
    // Declared last, so it is destroyed first and its timer is gone before boxes, which the timer
    // writes into.
    QObject answering;
};

TEST_F(UpdaterProgramTest, WithoutArgumentsItOnlySaysSoAndChangesNothing) {
    answerMessageBoxes();
    UpdaterProgram program(setup());
    // Without arguments, start fails after one warning box; the settings, the Update folder and
    // the started list are all untouched.
    EXPECT_FALSE(program.start({}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("警告"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("本程序不支持单独运行！"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(test::readFile(dir.file("data/User.ini")), gbk("[初始化]\r\n设备=1\r\n"));
    EXPECT_TRUE(fs::is_empty(dir.file("data/Update")));
    EXPECT_TRUE(started.empty());
}

TEST_F(UpdaterProgramTest, ASecondCopyWithTheSameFirstArgumentEndsAtOnce) {
    answerMessageBoxes();
    UpdaterProgram first(setup());
    UpdaterProgram second(setup());
    UpdaterProgram another(setup());
    EXPECT_TRUE(first.start({"Tastoria", "4.0", "Deluxe", "3"}));
    // first is still alive and holds the lock for "Tastoria", so second fails without any box,
    // whatever further arguments first was given; a different first argument ("Other") starts
    // normally.
    EXPECT_FALSE(second.start({"Tastoria"}));
    EXPECT_TRUE(another.start({"Other"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(UpdaterProgramTest, AppliesASignedArchiveMarksTheSettingsAndStartsTastoriaAgain) {
    offer({{"resources/links.ini", "new", 0100644}}, &signer);
    UpdaterProgram program(setup());
    QSignalSpy finished(&program, &UpdaterProgram::finished);
    ASSERT_TRUE(program.start({"Tastoria"}));
    UpdaterWindow* window = program.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowTitle().isEmpty());
    EXPECT_EQ(window->size(), QSize(380, 79));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(program.outcome().result, UpdateOutcome::Result::Updated);
    EXPECT_EQ(test::readFile(dir.file("program/resources/links.ini")), "new");
    EXPECT_EQ(test::readFile(dir.file("data/User.ini")),
              gbk("[初始化]\r\n设备=1\r\n升级替换=\r\n"));
    EXPECT_EQ(started, std::vector<std::string>{dir.file("program") + "/tastoria"});
    EXPECT_EQ(window->status().text(), QStringLiteral("更新完成，新版本的文件都已就位。"));
    const std::optional<UpdateNote> note = UpdateNote::take(dir.file("data"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->updated);
    EXPECT_EQ(note->message, gbk("更新完成，新版本的文件都已就位。"));
    // Besides the updated file and the mark, the run starts program/tastoria once, writes a note
    // saying the update was made, and leaves temp.zip in place.
    EXPECT_TRUE(fs::exists(dir.file("data/Update/temp.zip"))); // the archive stays
}

// The updater checks again what the program checked: the archive on disk may have been swapped
// since. Whatever fails, nothing is changed, the settings are not marked, the old Tastoria is
// started, and the note says why.
TEST_F(UpdaterProgramTest, RefusesAnArchiveNoTrustedKeySigned) {
    const test::ReleaseSigner stranger(dir.path(), "stranger");
    struct Case {
        const char* what;
        std::function<void()> prepare;
        SignatureVerdict verdict;
        const char* message;
    } cases[] = {
        {"no signature",
         [&] {
             offer({{"resources/links.ini", "new", {}}}, nullptr);
         },
         SignatureVerdict::Missing, "更新被拒绝，程序没有任何改动：更新文件没有签名。"},
        {"a foreign key",
         [&] {
             offer({{"resources/links.ini", "new", {}}}, &stranger);
         },
         SignatureVerdict::UnknownKey, nullptr},
        {"a swapped archive",
         [&] {
             offer({{"resources/links.ini", "signed", {}}}, &signer);
             // Rewriting the archive after signing leaves a signature that no longer matches it.
             ASSERT_TRUE(test::writeZip(updateArchivePath(dir.file("data")),
                                        {{"resources/links.ini", "swapped", {}}}));
         },
         SignatureVerdict::ArchiveChanged, nullptr},
        {"no trusted key",
         [&] {
             offer({{"resources/links.ini", "new", {}}}, &signer);
             // With the only public key removed, no trusted key is left.
             fs::remove(signer.publicKeyPath());
         },
         SignatureVerdict::NoTrustedKeys,
         "更新被拒绝，程序没有任何改动：这个版本的程序没有附带发布密钥，不安装任何更新。"},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the last case's signature is removed first; otherwise
        // "no signature" would find one.
        fs::remove(updateSignaturePath(dir.file("data")));
        c.prepare();
        // A refused update still starts the old Tastoria once, and that is counted afresh for each
        // case.
        started.clear();
        const UpdateOutcome outcome = runUpdater();
        EXPECT_EQ(outcome.result, UpdateOutcome::Result::Refused) << c.what;
        EXPECT_EQ(outcome.signature.verdict, c.verdict) << c.what;
        EXPECT_EQ(test::readFile(dir.file("program/resources/links.ini")), "old") << c.what;
        EXPECT_FALSE(marked()) << c.what;
        EXPECT_EQ(started.size(), 1u) << c.what;
        const std::optional<UpdateNote> note = UpdateNote::take(dir.file("data"));
        ASSERT_TRUE(note) << c.what;
        EXPECT_FALSE(note->updated);
        // The note holds the status text in GBK.
        EXPECT_EQ(fromGbk(note->message), shownStatus) << c.what;
        EXPECT_TRUE(shownStatus.startsWith(QStringLiteral("更新被拒绝，程序没有任何改动：")))
            << c.what;
        if (c.message != nullptr) {
            EXPECT_EQ(shownStatus, QString::fromUtf8(c.message)) << c.what;
        }
    }
}

TEST_F(UpdaterProgramTest, AFailedUnpackIsRolledBackAndReported) {
    // A folder where the archive puts the file tastoria-update blocks the unpack. links.ini is
    // restored, and the status names the entry that was blocked.
    fs::create_directories(dir.file("program/tastoria-update"));
    offer({{"resources/links.ini", "new", {}}, {"tastoria-update", "a file where a folder is", {}}},
          &signer);
    const UpdateOutcome outcome = runUpdater();
    EXPECT_EQ(outcome.result, UpdateOutcome::Result::Failed);
    EXPECT_TRUE(outcome.unpack.unchanged);
    EXPECT_EQ(test::readFile(dir.file("program/resources/links.ini")), "old");
    EXPECT_FALSE(marked());
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(
        shownStatus,
        QStringLiteral("更新没有完成，原来的文件都已恢复：程序文件夹中已有的文件或文件夹挡住了 "
                       "tastoria-update。"));
    const std::optional<UpdateNote> note = UpdateNote::take(dir.file("data"));
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->updated);
}

TEST_F(UpdaterProgramTest, WithoutAnArchiveNothingChanges) {
    // Even with no archive, Tastoria is started once and nothing is marked.
    EXPECT_EQ(runUpdater().result, UpdateOutcome::Result::NoArchive);
    EXPECT_FALSE(marked());
    EXPECT_EQ(test::readFile(dir.file("program/resources/links.ini")), "old");
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(UpdaterProgramTest, ATastoriaThatCannotBeStartedIsTold) {
    answerMessageBoxes();
    UpdaterProgram::Setup failing = setup();
    failing.startProgram = [](const std::string&) {
        return false;
    };
    UpdaterProgram program(std::move(failing));
    QSignalSpy finished(&program, &UpdaterProgram::finished);
    ASSERT_TRUE(program.start({"Tastoria"}));
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    // Only the start of the text is checked, against the message naming program/tastoria.
    EXPECT_TRUE(boxes[0].text.startsWith(
        QStringLiteral("无法启动 %1，请手动启动 Tastoria。")
            .arg(QString::fromStdString(dir.file("program") + "/tastoria"))));
}

TEST(UpdaterWindow, AlternatesItsStatusEveryTick) {
    test::testApplication();
    UpdaterWindow window;
    QLabel& status = *window.findChild<QLabel*>(QStringLiteral("标签1"));
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        // The mark in front of the text switches on each tick, so three ticks show the first, the
        // second and the first again.
        window.tick();
        shown.append(status.text());
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("卍 正在进行数据更新，请稍候......"),
                                  QStringLiteral("卐 正在进行数据更新，请稍候......"),
                                  QStringLiteral("卍 正在进行数据更新，请稍候......")}));
}

} // namespace
} // namespace tastoria
