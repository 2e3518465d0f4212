#pragma once

#include <string>
#include <string_view>
#include <vector>

// The header text a request sends besides the request line and the Host line. Header texts are
// lines that each end in CR LF, except that a caller's text may end without one: a line added
// after it then joins the caller's last line, as the server has always seen it.
namespace tastoria {

// The agent text sent as User-Agent unless the caller's headers carry one.
inline constexpr std::string_view kBrowserAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

// The whole header text of a download (no CR LF after its last line).
inline constexpr std::string_view kDownloadHeaders =
    "Accept: */*\r\nAccept-Language: zh-cn\r\nAccept-Encoding: gzip, deflate\r\n"
    "User-Agent: Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";

// Appends, in this order, the default Accept line when "Accept: " is absent, "Referer: " + url
// when "Referer: " is absent and "Accept-Language: zh-cn" when "Accept-Language: " is absent.
// Each test is a case-insensitive search anywhere in the text built so far; each line is
// appended right after the last character.
std::string withDefaultHeaders(std::string_view headers, std::string_view url);

// Drops every line whose name is Content-Length (any letter case): the client states the true
// length of what it sends itself.
std::string withoutContentLength(std::string_view headers);

// The lines a POST adds for a body of bodySize bytes: nothing for an empty body; otherwise the
// form Content-Type when "Content-Type: " is absent (case-insensitive), then Content-Length,
// always on a line of its own.
std::string withPostBodyHeaders(std::string_view headers, std::size_t bodySize);

// The header text cut into the lines that go on the wire. Lines end at CR LF, and also at a lone
// CR or LF, so no caller text can start a line of its own making or end the header block early;
// empty lines are dropped.
std::vector<std::string> headerLines(std::string_view headers);

} // namespace tastoria
