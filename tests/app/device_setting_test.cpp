/*
 * Tests the device position kept under [初始化] 设备 in User.ini. Reading parses leading digits as atoi
 * does and gives 0 for a missing file or no digits. Saving writes decimal text and fails when the
 * folder is missing.
 */
#include "app/device_setting.h"

#include "support/test_support.h"
#include "text/gbk.h"
#include "text/profile.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

TEST(DeviceSetting, ReadsThePositionAsAtoiDoes) {
    test::TempDir dir;
    const std::string ini = dir.file("User.ini");
    EXPECT_EQ(savedDevicePosition(ini), 0) << "no file";
    // " 3x" gives 3: the leading blank is skipped and parsing stops at the x.
    const std::pair<const char*, int> cases[] = {{"2", 2}, {"abc", 0}, {" 3x", 3}, {"", 0}};
    for (const auto& [value, position] : cases) {
        ASSERT_TRUE(writeProfileString(ini, gbk("初始化"), gbk("设备"), value));
        EXPECT_EQ(savedDevicePosition(ini), position) << value;
    }
}

TEST(DeviceSetting, WritesThePositionAsDecimalText) {
    test::TempDir dir;
    const std::string ini = dir.file("User.ini");
    ASSERT_TRUE(saveDevicePosition(ini, 12));
    EXPECT_EQ(test::readFile(ini), gbk("[初始化]\r\n设备=12\r\n"));
    EXPECT_FALSE(saveDevicePosition(dir.file("missing/folder/User.ini"), 1));
}

} // namespace
} // namespace tastoria
