#include "server/endpoints/upload_form.h"
#include "server/upload_request.h"
#include "text/gbk.h"

#include <gtest/gtest.h>
#include <set>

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
        std::optional<UploadReply> problem;
    };
    constexpr std::nullopt_t accepted = std::nullopt;
    constexpr UploadReply character = UploadReply::BadCharacter;
    const std::vector<Case> cases = {
        {"plain", named(gbk("小星星")), accepted},
        {"20 bytes", named(gbk("一二三四五六七八九十")), accepted},
        {"second byte is a backslash", named(gbk("乗")), accepted},
        {"21 bytes", named(gbk("一二三四五六七八九十") + "a"), UploadReply::TooLong},
        {"19-byte author", named("a", "1234567890123456789"), UploadReply::TooLong},
        {"empty name", named(""), UploadReply::EmptyPart},
        {"empty author", named("a", ""), UploadReply::EmptyPart},
        {"other category", named("a", "b", gbk("其他")), UploadReply::BadCategory},
        {"slash", named("a/b"), character},
        {"parent", named(".."), character},
        {"backslash", named("a\\b"), character},
        {"colon", named("C:"), character},
        {"star, question, quote", named("a*?\""), character},
        {"angle brackets", named("<br>"), character},
        {"bar", named("a|b"), character},
        {"control", named("a\tb"), character},
        {"extension inside", named("a.vkb"), character},
        {"record cut inside", named("a###$###b"), character},
        {"half a character at the end", named("a\xB0"), character},
        {"control byte after a lead byte", named("a\xC3\r"), character},
        {"lead byte before a slash", named("a\xB0/b"), character},
        {"lower-case checksum", named("a", "b", gbk("普通单音"), asciiLower(kSum)),
         UploadReply::BadChecksum},
        {"short checksum", named("a", "b", gbk("普通单音"), kSum.substr(1)),
         UploadReply::BadChecksum},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(serverFileNameProblem(c.name, NameRules::UploadPage), c.problem) << c.what;
    }
    // An operator's import may name a score at any length, with any category, no author.
    EXPECT_FALSE(
        serverFileNameProblem(named(std::string(40, 'a'), "", gbk("无")), NameRules::Import));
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

    const std::vector<FormPart> acceptedForm = form(formName, file.bytes);
    UploadReading accepted = readUploadForm(acceptedForm);
    ASSERT_TRUE(accepted.score) << gbkToUtf8(uploadReplyText(accepted.reply));
    EXPECT_EQ(accepted.score->fileName, name);
    // The form's own bytes, not a copy of them.
    EXPECT_EQ(accepted.score->bytes, &acceptedForm[1].content);
    EXPECT_EQ(*accepted.score->bytes, file.bytes);

    ServerFileName otherSum = name;
    otherSum.checksum = scoreFile("asd").checksum;
    const std::vector<std::pair<std::vector<FormPart>, UploadReply>> refused = {
        {{{"act", "", "upload"}}, UploadReply::NoFile},
        {form("", file.bytes), UploadReply::NoFile},
        {form("A:\\" + joinServerFileName(otherSum), file.bytes), UploadReply::ChecksumMismatch},
        {form(formName, "41,42,"), UploadReply::NotAScore},
        {form(formName, file.bytes + std::string(kScoreFileLimit, ',')), UploadReply::TooLarge},
        {form("A:\\../" + joinServerFileName(name), file.bytes), UploadReply::BadCharacter},
        {form("A:\\" + gbk("小星星") + ".vkb", file.bytes), UploadReply::BadFileName},
    };
    for (const auto& [parts, reply] : refused) {
        UploadReading reading = readUploadForm(parts);
        EXPECT_FALSE(reading.score);
        EXPECT_EQ(reading.reply, reply) << gbkToUtf8(uploadReplyText(reply));
    }
}

TEST(UploadForm, OnlyTheAcceptedReplySaysSuccessAndEveryReplySaysWhy) {
    std::set<std::string> texts;
    for (int i = 0; i <= static_cast<int>(UploadReply::Malformed); ++i) {
        const std::string& text = uploadReplyText(static_cast<UploadReply>(i));
        EXPECT_EQ(text.find(gbk("成功")) != std::string::npos, i == 0) << gbkToUtf8(text);
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(UploadReply::Malformed) + 1);
}

TEST(UploadForm, TheTestFormIsTheUploadPagesByteForByte) {
    std::string body = uploadBody("", "");
    // The fixed texts before the file name, around the file and after it.
    EXPECT_EQ(body.find("filename=\"") + 10, 392u);
    EXPECT_EQ(body.size(), 392u + 45u + 154u);
}

} // namespace
} // namespace tastoria::server::test
