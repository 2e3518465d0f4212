#include "base/paths.h"
#include "net/service_addresses.h"
#include "support/test_support.h"
#include "text/gbk.h"
#include "text/profile.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

TEST(ServiceAddresses, TheUsersSettingWinsOverTheInstallationsDefault) {
    test::TempDir dir;
    const std::string user = dir.file("User.ini");
    const std::string services = dir.file("services.ini");
    const std::string section = gbk("服务器");
    ASSERT_TRUE(writeProfileString(services, section, gbk("曲谱"), "http://scores.example/"));
    ASSERT_TRUE(writeProfileString(services, section, gbk("升级"), "http://updates.example"));
    ASSERT_TRUE(writeProfileString(user, section, gbk("曲谱"), " 127.0.0.1:8480 "));
    ASSERT_TRUE(writeProfileString(user, section, gbk("在线"), "ftp://counter.example"));

    EXPECT_EQ(serviceAddress(NetworkService::Scores, user, services), "http://127.0.0.1:8480");
    EXPECT_EQ(serviceAddress(NetworkService::Updates, user, services), "http://updates.example");
    EXPECT_EQ(serviceAddress(NetworkService::Counter, user, services), "");
    EXPECT_EQ(serviceAddress(NetworkService::Scores, dir.file("none.ini"), services),
              "http://scores.example");
}

TEST(ServiceAddresses, AreReadFromTheUsersOwnSettingsFile) {
    ASSERT_TRUE(writeProfileString(userIniPath(), gbk("服务器"), gbk("在线"), "http://h:1/"));
    EXPECT_EQ(serviceAddress(NetworkService::Counter), "http://h:1");
}

} // namespace
} // namespace tastoria
