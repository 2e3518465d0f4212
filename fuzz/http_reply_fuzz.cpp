// Server replies and the header texts built around them are outside input: whatever their bytes,
// the client must keep its own request lines well formed (no line break of the input can start a
// header line or end the header block), keep only the final reply's header block, and read the
// score list without running off its records.
#include "net/reply_headers.h"
#include "net/request_headers.h"
#include "library/server_file_name.h"
#include "net/url_parts.h"
#include "text/gbk.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace tastoria;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void readHeaderBlock(std::string_view input) {
    ReplyHeaderBlock block;
    bool sawStatus = false;
    for (std::size_t start = 0; start < input.size();) {
        std::size_t end = input.find('\n', start);
        end = end == std::string_view::npos ? input.size() : end + 1;
        std::string_view line = input.substr(start, end - start);
        sawStatus = sawStatus || line.starts_with("HTTP/");
        block.addLine(line);
        start = end;
    }
    check(block.text().size() <= ReplyHeaderBlock::kSizeLimit);
    check(!sawStatus || block.text().starts_with("HTTP/"));
}

void buildRequestHeaders(std::string_view input) {
    const std::string url = wireUrl(input.substr(0, input.find('\n')));
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        check(byte > 0x20 && byte < 0x7F);
    }
    check(pathOf(input).starts_with("/"));
    check(hostOf(input).find_first_of("/:") == std::string::npos);

    const std::string headers =
        withPostBodyHeaders(withDefaultHeaders(withoutContentLength(input), url), input.size());
    int contentLengths = 0;
    for (const std::string& line : headerLines(headers)) {
        check(!line.empty() && line.find_first_of("\r\n") == std::string::npos);
        contentLengths += asciiLower(line).starts_with("content-length:");
    }
    check(contentLengths == (input.empty() ? 0 : 1));
}

void readScoreList(std::string_view input) {
    std::vector<std::string> records = listReplyRecords(input);
    check(records.empty() || records.front().empty());
    for (const std::string& record : records) {
        check(record.size() <= input.size());
        if (std::optional<ServerFileName> parts = readListRecord(record)) {
            check(parts->name.size() + parts->author.size() + parts->category.size() +
                      parts->checksum.size() <=
                  record.size());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    readHeaderBlock(input);
    buildRequestHeaders(input);
    readScoreList(input);
    return 0;
}
