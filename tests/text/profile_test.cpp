#include "text/profile.h"

#include "support/test_support.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

TEST(Profile, ReadsAgainstATableOfFiles) {
    TempDir dir;
    const std::string ini = dir.file("a.ini");
    struct Case {
        std::string file;
        std::string section;
        std::string key;
        std::string expected;
    } cases[] = {
        {"[jid]\r\n65=36\r\n", "jid", "65", "36"},
        {"[JID]\r\n65=36\r\n", "jid", "65", "36"},           // section case ignored
        {"[jid]\r\nName=x\r\n", "jid", "NAME", "x"},         // key case ignored
        {"  [ jid ]  \r\n  65  =  36  \r\n", "jid", "65", "36"}, // blanks trimmed
        {"[jid]\r\n65=36\r\n", "  jid", "\t65", "36"},       // leading blanks of names skipped
        {"[jid]\n65=36\n", "jid", "65", "36"},               // LF alone
        {"[jid]\r\n65=\"a b \"\r\n", "jid", "65", "a b "},   // quotes removed
        {"[jid]\r\n65='x'\r\n", "jid", "65", "x"},
        {"[jid]\r\n65=\"x\r\n", "jid", "65", "\"x"},         // unmatched quote stays
        {"[jid]\r\n65=1\r\n65=2\r\n", "jid", "65", "1"},     // first key wins
        {"[a]\r\n65=1\r\n[jid]\r\n66=2\r\n", "jid", "65", "dflt"},
        {"65=1\r\n[jid]\r\n", "jid", "65", "dflt"},          // key before any section
        {"[jid]\r\n;65=1\r\n", "jid", "65", "dflt"},         // comment
        {"[jid]\r\n65\r\n", "jid", "65", ""},                // key without "="
        {gbk("[初始化]\r\n设备=2\r\n"), gbk("初始化"), gbk("设备"), "2"},
    };
    for (const Case& c : cases) {
        writeFile(ini, c.file);
        EXPECT_EQ(readProfileString(ini, c.section, c.key, "dflt"), c.expected) << c.file;
    }
}

TEST(Profile, MissingFileGivesTheDefaultWithTrailingBlanksTrimmed) {
    TempDir dir;
    EXPECT_EQ(readProfileString(dir.file("none.ini"), "s", "k", " lead kept  "), " lead kept");
    EXPECT_EQ(readProfileInt(dir.file("none.ini"), "s", "k", 120), 120);
}

TEST(Profile, IntegerValuesReadAsAtoi) {
    TempDir dir;
    writeFile(dir.file("a.ini"), "[s]\r\na=45abc\r\nb= 45\r\nc=abc\r\n");
    EXPECT_EQ(readProfileInt(dir.file("a.ini"), "s", "a", 0), 45);
    EXPECT_EQ(readProfileInt(dir.file("a.ini"), "s", "b", 0), 45);
    EXPECT_EQ(readProfileInt(dir.file("a.ini"), "s", "c", 7), 0);
}

TEST(Profile, ValueIsCutToTheBuffer) {
    TempDir dir;
    writeFile(dir.file("a.ini"), "[s]\r\nk=" + std::string(20000, 'x') + "\r\n");
    EXPECT_EQ(readProfileString(dir.file("a.ini"), "s", "k", "").size(), kProfileValueBuffer - 1);
}

TEST(Profile, WritesAgainstATableOfFiles) {
    TempDir dir;
    const std::string ini = dir.file("w.ini");
    struct Case {
        std::string before; // "<none>" for no file
        std::string section;
        std::string key;
        std::string value;
        std::string after;
    } cases[] = {
        {"<none>", "jid", "112", "82", "[jid]\r\n112=82\r\n"},
        {"[jid]\r\n112=82\r\n", "JID", "113", "85", "[jid]\r\n112=82\r\n113=85\r\n"},
        // in place, other lines (comments, odd spacing, LF endings) keep their bytes
        {"; c\r\n[jid]\n 112 = 1\n65=2\n", "jid", "112", "82", "; c\r\n[jid]\n112=82\n65=2\n"},
        // key spelled as in the file
        {"[s]\r\nName=a\r\n", "s", "NAME", "b", "[s]\r\nName=b\r\n"},
        // a new key goes after the section's last line, before the blank that separates it
        {"[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", "a", "z", "3", "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n"},
        // a new section goes at the end; a last line without its CR LF gets one
        {"[a]\r\nx=1", "admin", "name", "m", "[a]\r\nx=1\r\n[admin]\r\nname=m\r\n"},
        {"[a]\r\nx=1", "a", "y", "2", "[a]\r\nx=1\r\ny=2\r\n"},
    };
    for (const Case& c : cases) {
        std::remove(ini.c_str());
        if (c.before != "<none>") {
            writeFile(ini, c.before);
        }
        EXPECT_TRUE(writeProfileString(ini, c.section, c.key, c.value));
        EXPECT_EQ(readFile(ini), c.after) << c.before;
        EXPECT_EQ(readProfileString(ini, c.section, c.key, "?"), c.value);
    }
}

TEST(Profile, BatchWriteEqualsSingleWrites) {
    TempDir dir;
    writeProfileString(dir.file("one.ini"), "jid", "1", "a");
    writeProfileString(dir.file("one.ini"), "jid", "2", "b");
    writeProfileString(dir.file("one.ini"), "jid", "1", "c");
    writeProfileStrings(dir.file("batch.ini"), "jid", {{"1", "a"}, {"2", "b"}, {"1", "c"}});
    EXPECT_EQ(readFile(dir.file("one.ini")), readFile(dir.file("batch.ini")));
    EXPECT_EQ(readFile(dir.file("batch.ini")), "[jid]\r\n1=c\r\n2=b\r\n");
}

TEST(Profile, FailedWriteLeavesNoFileAndReportsIt) {
    TempDir dir;
    EXPECT_FALSE(writeProfileString(dir.file("missing/dir.ini"), "s", "k", "v"));
}

} // namespace
} // namespace tastoria
