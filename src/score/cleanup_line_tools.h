#pragma once

#include <string>
#include <string_view>

// The line tools of the cleanup window, on its working text (UTF-8; a line break is "\n", a CR
// before it counts as white space). White space is what a browser's script counts as such:
// blanks, tabs, CR, LF, form feeds, the no-break space and the ideographic space.
namespace tastoria {

// "清除空行": every run of white space that holds two or more line breaks becomes one "\n".
std::string removeEmptyLines(std::string_view text);

// "清除多余": every such run becomes "\n\n", one empty line.
std::string keepOneEmptyLine(std::string_view text);

// "增加空行": every line break ("\n" or "\r\n") is doubled.
std::string addEmptyLines(std::string_view text);

// "分析超链接": a line that holds, after leading blanks, nothing but an address starting with
// http://, https://, mms://, rtsp://, pnm://, ftp://, mmst:// or mmsu:// (any letter case)
// becomes [url]address[/url], its leading blanks kept and trailing white space dropped.
std::string markLinkLines(std::string_view text);

} // namespace tastoria
