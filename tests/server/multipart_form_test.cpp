/*
 * Checks readMultipartForm, which takes a Content-Type and a body and gives back the form's parts,
 * or nothing when it refuses the form. The first test feeds it the body that uploadBody builds for
 * kUploadContentType, and checks that names, the file name and the file content come back
 * unchanged. The second test runs a table of type and body pairs. Each pair expects either a count
 * of parts or a refusal. The helpers part and field build parts framed by the boundary b0, and
 * each case adds its own closing line.
 */
#include "server/http/multipart_form.h"
#include "server/upload_request.h"

#include <gtest/gtest.h>

namespace tastoria::server::test {
namespace {

// With boundary b0, every delimiter line in the bodies below is "--b0" and the closing one is
// "--b0--".
constexpr const char* kType = "multipart/form-data; boundary=b0";

// The trailing CRLF belongs to the next delimiter line, so a caller ends the form with "--b0--".
// For example, part("X: y", "1") gives "--b0\r\nX: y\r\n\r\n1\r\n".
std::string part(const std::string& headers, const std::string& content) {
    return "--b0\r\n" + headers + "\r\n\r\n" + content + "\r\n";
}

std::string field(const std::string& name, const std::string& content) {
    return part("Content-Disposition: form-data; name=\"" + name + "\"", content);
}

TEST(MultipartForm, ReadsTheUploadPagesFormByteForByte) {
    // The content opens with a line end and a line that starts like a delimiter but carries other
    // text. The parser must match only the exact boundary, and must leave line ends, backslashes
    // and quotes as they are.
    std::string file = "\r\n--not the boundary\r\n\x81\\|\"";
    std::optional<std::vector<FormPart>> parts =
        readMultipartForm(kUploadContentType, uploadBody("A:\\dir\\a.vkb", file));
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 5u);
    EXPECT_EQ((*parts)[0].name, "act");
    EXPECT_EQ((*parts)[0].content, "upload");
    // A part with empty content still counts as a part.
    EXPECT_EQ((*parts)[2].content, "");
    // The file name keeps its backslashes; the content its line ends and boundary look-alikes.
    EXPECT_EQ((*parts)[3].name, "file1");
    EXPECT_EQ((*parts)[3].fileName, "A:\\dir\\a.vkb");
    EXPECT_EQ((*parts)[3].content, file);
}

TEST(MultipartForm, TakesOnlyWholeWellFormedForms) {
    std::string parts32;
    for (int i = 0; i < 32; ++i) {
        parts32 += field("f" + std::to_string(i), "x");
    }
    struct Case {
        const char* what;
        std::string type;
        std::string body;
        std::optional<std::size_t> parts; // how many, or refused
    };
    // A single field a=1, not yet closed, which most cases extend or cut.
    const std::string one = field("a", "1");
    // The cases mark the limits: 32 parts are taken and a 33rd refuses the whole form. A boundary
    // of 71 characters is refused. Blanks after a delimiter are allowed, but other text there is
    // not. Each part needs exactly one form-data disposition that has a name.
    const std::vector<Case> cases = {
        {"one field", kType, one + "--b0--\r\n", 1},
        {"preamble and epilogue", kType, "preamble\r\n" + one + "--b0--\r\nepilogue", 1},
        {"quoted boundary, any case", "Multipart/Form-Data; Boundary=\"b0\"", one + "--b0--", 1},
        {"no parts", kType, "--b0--", 0},
        {"blanks after a boundary", kType,
         "--b0  \r\nContent-Disposition: form-data; "
         "name=a\r\n\r\n1\r\n--b0--",
         1},
        {"32 parts", kType, parts32 + "--b0--", 32},
        {"33 parts", kType, parts32 + one + "--b0--", std::nullopt},
        {"cut off", kType, one + "--b0", std::nullopt},
        {"no closing boundary", kType, one, std::nullopt},
        {"no boundary line", kType, "a=1", std::nullopt},
        {"other type", "multipart/mixed; boundary=b0", one + "--b0--", std::nullopt},
        {"no boundary", "multipart/form-data", one + "--b0--", std::nullopt},
        {"71-character boundary", "multipart/form-data; boundary=" + std::string(71, 'b'),
         "--" + std::string(71, 'b') + "--", std::nullopt},
        {"boundary twice", "multipart/form-data; boundary=b0; boundary=b1", one + "--b0--",
         std::nullopt},
        {"no disposition", kType, part("Content-Type: text/plain", "1") + "--b0--", std::nullopt},
        {"not form-data", kType, part("Content-Disposition: attachment; name=a", "1") + "--b0--",
         std::nullopt},
        {"no name", kType, part("Content-Disposition: form-data", "1") + "--b0--", std::nullopt},
        {"two dispositions", kType,
         part("Content-Disposition: form-data; name=a\r\nContent-Disposition: form-data; name=b",
              "1") +
             "--b0--",
         std::nullopt},
        {"unclosed quote", kType, part("Content-Disposition: form-data; name=\"a", "1") + "--b0--",
         std::nullopt},
        {"header line without colon", kType,
         part("Content-Disposition: form-data; name=a\r\nnonsense", "1") + "--b0--", std::nullopt},
        {"text after a boundary", kType, "--b0x\r\n" + one + "--b0--", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<std::vector<FormPart>> parts = readMultipartForm(c.type, c.body);
        // Turning the result into an optional count makes a wrong count and a wrong refusal fail
        // the same check, labelled with the case.
        EXPECT_EQ(parts ? std::optional<std::size_t>(parts->size()) : std::nullopt, c.parts)
            << c.what;
    }
}

} // namespace
} // namespace tastoria::server::test
