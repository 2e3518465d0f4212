#pragma once

#include <string>
#include <string_view>

namespace tastoria {

// Appends text to HTML or XML markup as text: & < > " ' become character references, so that
// whatever the text holds (a score's name, an upload's nickname) can close no tag and open no
// attribute; a NUL byte, which neither HTML nor XML may carry, becomes U+FFFD.
void appendMarkupEscaped(std::string& out, std::string_view utf8);

} // namespace tastoria
