// Playback through the desktop's sound: which player it starts, and that stop ends it. The
// desktop's players are stood in for by a script on a PATH of the test's own.
#include "support/test_support.h"
#include "ui/recording/sound_playback.h"
#include "ui_test_support.h"

#include <QFile>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tastoria {
namespace {

class DesktopSoundPlaybackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::testApplication(); }

    // A player named name on the PATH that notes its process number and its argument, then
    // plays for a long while.
    void installPlayer(const std::string& name) {
        const std::string path = dir.file(name);
        test::writeFile(path, "#!/bin/sh\necho \"$$ $1\" > '" + dir.file("played") +
                                  "'\nexec /bin/sleep 30\n");
        ::chmod(path.c_str(), 0755);
    }

    test::TempDir dir;
    test::ScopedEnv searchPath{"PATH", dir.path()};
};

TEST_F(DesktopSoundPlaybackTest, PlaysWithTheFirstPlayerFoundAndStopsIt) {
    DesktopSoundPlayback playback;
    EXPECT_TRUE(DesktopSoundPlayback::playerProgram().isEmpty());
    EXPECT_FALSE(playback.play(QStringLiteral("/nowhere/g.wav"))) << "no player: nothing plays";
    playback.stop();

    installPlayer("aplay");
    installPlayer("paplay");
    EXPECT_EQ(DesktopSoundPlayback::playerProgram(), QString::fromStdString(dir.file("paplay")));
    EXPECT_TRUE(playback.play(QStringLiteral("/tmp/g.wav")));
    const QString played = QString::fromStdString(dir.file("played"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(played); }, 5000));
    const std::string noted = test::readFile(dir.file("played"));
    const std::size_t space = noted.find(' ');
    ASSERT_NE(space, std::string::npos) << noted;
    EXPECT_EQ(noted.substr(space + 1), "/tmp/g.wav\n");
    const pid_t player = static_cast<pid_t>(std::stol(noted.substr(0, space)));
    ASSERT_EQ(::kill(player, 0), 0) << "playing";

    playback.stop();
    EXPECT_NE(::kill(player, 0), 0) << "ended and reaped";
}

} // namespace
} // namespace tastoria
