#pragma once

#include <string>
#include <string_view>

namespace tastoria {

// The character set of a saved web page, found as a browser finds it: a byte-order mark; else
// the charset of a meta element within the first 1024 bytes ("<meta charset=gb2312>",
// "<meta http-equiv=Content-Type content='text/html; charset=GBK'>"); else UTF-8 when the bytes
// are valid UTF-8, and GB18030 (the superset of GBK that Chinese pages are read with) when not.
// The result is a name iconv knows: "UTF-8", "UTF-16LE", "UTF-16BE", "GB18030" or the declared
// name of another set. The GBK family of labels (gb2312, gbk, x-gbk, cp936 ...) is read as
// GB18030, the Latin-1 labels as windows-1252, and a declared UTF-16 as UTF-8.
std::string pageCharset(std::string_view bytes);

// The page as UTF-8 text in the character set pageCharset finds, without a byte-order mark.
// Bytes that do not decode become U+FFFD; never fails.
std::string pageAsUtf8(std::string_view bytes);

} // namespace tastoria
