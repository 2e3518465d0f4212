#pragma once

#include <string>
#include <string_view>

// The parts of a request URL as the client splits it. A URL is "http://" or "https://" followed
// by host[:port][/path], or host[:port][/path] alone (taken as "http://"). The scheme is matched
// without regard to letter case. URLs are engine text: GBK bytes, possibly with blanks.
namespace tastoria {

// The host in lower case: the text after the scheme up to the first "/" (or the end), cut before
// its first ":". "http://H:8080/a" gives "h".
std::string hostOf(std::string_view url);

// The number after the host's first ":" (as atoi reads it), else 443 for "https://" and 80 for
// everything else.
int portOf(std::string_view url);

// Everything from the first "/" after the host to the end, query included; "/" when the URL has
// no path. The host is looked for after the scheme, so a host named "t" or "http" is never
// found inside the scheme itself.
std::string pathOf(std::string_view url);

// True for a URL that starts with "https://" (any letter case).
bool isHttpsUrl(std::string_view url);

// The URL as it goes on the wire: "http://" put before a URL without a scheme, and every byte
// outside the URL character set (bytes of GBK characters, blanks, control characters, quotes,
// angle brackets and the like) written as %XX, and "#" too, which only ever stands in names. A "%"
// is kept as it stands, so a URL that is already encoded is not encoded twice.
std::string wireUrl(std::string_view url);

// The URL as header lines quote it (Referer): as given, with the same bytes written as %XX.
std::string urlForHeaders(std::string_view url);

// The URL's text after its last "/" (the whole URL when it has none).
std::string lastSegmentOf(std::string_view url);

} // namespace tastoria
