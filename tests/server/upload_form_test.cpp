#include "server/upload_form.h"
#include "server/upload_request.h"

#include "text/gbk.h"

#include <gtest/gtest.h>

namespace tastoria::server::test {
namespace {

const std::string kSum = "900150983CD24FB0D6963F7D28E17F72";

ServerFileName named(const std::string& name, const std::string& author = gbk("小明"),
                     const std::string& category = gbk("普通单音"),
                     const std::string& checksum = kSum) {
    return {name, author, category, checksum};
}

TEST(UploadForm, AcceptsOnlyNamesEveryClientStoresAndReadsBack) {
    struct Case {
        const char* what;
        ServerFileName name;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"plain", named(gbk("小星星")), true},
        {"20 bytes", named(gbk("一二三四五六七八九十")), true},
        {"second byte is a backslash", named(gbk("乗")), true},
        {"21 bytes", named(gbk("一二三四五六七八九十") + "a"), false},
        {"19-byte author", named("a", "1234567890123456789"), false},
        {"empty name", named(""), false},
        {"empty author", named("a", ""), false},
        {"other category", named("a", "b", gbk("其他")), false},
        {"slash", named("a/b"), false},
        {"parent", named(".."), false},
        {"backslash", named("a\\b"), false},
        {"colon", named("C:"), false},
        {"star, question, quote", named("a*?\""), false},
        {"angle brackets", named("<br>"), false},
        {"bar", named("a|b"), false},
        {"control", named("a\tb"), false},
        {"extension inside", named("a.vkb"), false},
        {"record cut inside", named("a###$###b"), false},
        {"half a character at the end", named("a\xB0"), false},
        {"lower-case checksum", named("a", "b", gbk("普通单音"), asciiLower(kSum)), false},
        {"short checksum", named("a", "b", gbk("普通单音"), kSum.substr(1)), false},
    };
    for (const Case& c : cases) {
        std::optional<std::string> problem = serverFileNameProblem(c.name, NameRules::UploadPage);
        EXPECT_EQ(!problem, c.accepted) << c.what;
        if (problem) {
            EXPECT_EQ(problem->find(gbk("成功")), std::string::npos) << c.what;
        }
    }
    // An operator's import may name a score at any length, with any category, no author.
    EXPECT_FALSE(serverFileNameProblem(named(std::string(40, 'a'), "", gbk("无")),
                                       NameRules::Import));
    EXPECT_TRUE(serverFileNameProblem(named("../a", "", gbk("无")), NameRules::Import));
}

TEST(UploadForm, ReadsTheServerFileNameAfterTheDrivePrefix) {
    ServerFileName parts = named(gbk("小星星"));
    std::string joined = joinServerFileName(parts);
    EXPECT_EQ(readUploadFileName("A:\\" + joined), parts);
    EXPECT_EQ(readUploadFileName(joined), parts);
    EXPECT_EQ(readUploadFileName("C:\\dir\\" + joined)->name, "dir\\" + gbk("小星星"));
    EXPECT_FALSE(readUploadFileName("A:\\a12z10b12z10c.vkb"));
    EXPECT_FALSE(readUploadFileName("A:\\a12z10b12z10c12z10d12z10e.vkb"));
    EXPECT_FALSE(readUploadFileName("A:\\a12z10b12z10c12z10" + kSum + ".VKB"));
    EXPECT_FALSE(readUploadFileName(""));
}

TEST(UploadForm, TheFileMustBeAScoreWithTheChecksumOfItsName) {
    BuiltScoreFile file = scoreFile("qwe");
    ServerFileName name = serverNameOf(file, gbk("小星星"));
    std::string formName = "A:\\" + joinServerFileName(name);
    auto form = [&](const std::string& fileName, const std::string& bytes) {
        return std::vector<FormPart>{{"act", "", "upload"}, {"file1", fileName, bytes}};
    };

    UploadReading accepted = readUploadForm(form(formName, file.bytes));
    ASSERT_TRUE(accepted.score) << gbkToUtf8(accepted.refusal);
    EXPECT_EQ(accepted.score->fileName, name);
    EXPECT_EQ(accepted.score->bytes, file.bytes);

    ServerFileName otherSum = name;
    otherSum.checksum = scoreFile("asd").checksum;
    const std::vector<std::vector<FormPart>> refused = {
        {{"act", "", "upload"}},
        form("", file.bytes),
        form("A:\\" + joinServerFileName(otherSum), file.bytes),
        form(formName, "41,42,"),
        form(formName, file.bytes + std::string(kScoreFileLimit, ',')),
        form("A:\\../" + joinServerFileName(name), file.bytes),
    };
    for (const std::vector<FormPart>& parts : refused) {
        UploadReading reading = readUploadForm(parts);
        EXPECT_FALSE(reading.score);
        EXPECT_FALSE(reading.refusal.empty());
        EXPECT_EQ(reading.refusal.find(gbk("成功")), std::string::npos);
    }
    EXPECT_NE(uploadAcceptedText().find(gbk("成功")), std::string::npos);
}

TEST(UploadForm, TheTestFormIsTheUploadPagesByteForByte) {
    std::string body = uploadBody("", "");
    // The fixed texts before the file name, around the file and after it.
    EXPECT_EQ(body.find("filename=\"") + 10, 392u);
    EXPECT_EQ(body.size(), 392u + 45u + 154u);
}

} // namespace
} // namespace tastoria::server::test
