#include "server/http/multipart_form.h"

#include "server/http/header_text.h"
#include "text/gbk.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tastoria::server {

namespace {

constexpr std::size_t kBoundaryLimit = 70;
// Content-Disposition, Content-Type and a little more; a part with more header lines is refused.
constexpr std::size_t kPartHeaderLimit = 8;
constexpr std::string_view kLineEnd = "\r\n";

// A header value of the form `value *( ";" name "=" ( token / quoted ) )`: the value in lower
// case and the parameters, names in lower case. Nothing when it has another shape or names a
// parameter twice.
struct HeaderValue {
    std::string value;
    std::vector<std::pair<std::string, std::string>> parameters;

    const std::string* parameter(std::string_view name) const {
        for (const auto& [key, text] : parameters) {
            if (key == name) {
                return &text;
            }
        }
        return nullptr;
    }
};

std::optional<HeaderValue> readHeaderValue(std::string_view text) {
    HeaderValue read;
    std::size_t semicolon = text.find(';');
    std::string_view value = trimBlanks(text.substr(0, semicolon));
    if (value.empty() || value.find_first_of(" \t\"") != std::string_view::npos) {
        return std::nullopt;
    }
    read.value = asciiLower(value);
    text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
    while (!trimBlanks(text).empty()) {
        text = trimBlanks(text);
        std::size_t equals = text.find('=');
        if (equals == std::string_view::npos || !isToken(trimBlanks(text.substr(0, equals)))) {
            return std::nullopt;
        }
        std::string name = asciiLower(trimBlanks(text.substr(0, equals)));
        text = trimBlanks(text.substr(equals + 1));
        std::string_view parameter;
        if (!text.empty() && text.front() == '"') {
            std::size_t close = text.find('"', 1);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            parameter = text.substr(1, close - 1);
            text = trimBlanks(text.substr(close + 1));
        } else {
            std::size_t end = std::min(text.find(';'), text.size());
            parameter = trimBlanks(text.substr(0, end));
            if (!isToken(parameter)) {
                return std::nullopt;
            }
            text = text.substr(end);
        }
        if (read.parameter(name) != nullptr) {
            return std::nullopt;
        }
        read.parameters.emplace_back(std::move(name), std::string(parameter));
        if (!text.empty()) {
            if (text.front() != ';') {
                return std::nullopt;
            }
            text.remove_prefix(1);
        }
    }
    return read;
}

bool isBoundaryCharacter(char c) {
    static constexpr std::string_view kOthers = "'()+_,-./:=? ";
    return std::isalnum(static_cast<unsigned char>(c)) || kOthers.find(c) != std::string_view::npos;
}

// Reads the header lines of a part up to its blank line: the part's name and file name. Nothing
// when a line is malformed, a header comes twice, or the disposition is missing or not form-data.
std::optional<FormPart> readPartHeaders(std::string_view headers) {
    std::optional<FormPart> part;
    bool typed = false;
    std::size_t lines = 0;
    while (!headers.empty()) {
        std::size_t end = headers.find(kLineEnd);
        std::string_view line = headers.substr(0, end);
        headers = end == std::string_view::npos ? std::string_view()
                                                : headers.substr(end + kLineEnd.size());
        std::size_t colon = line.find(':');
        if (++lines > kPartHeaderLimit || colon == std::string_view::npos ||
            !isToken(line.substr(0, colon))) {
            return std::nullopt;
        }
        std::string name = asciiLower(line.substr(0, colon));
        std::string_view value = line.substr(colon + 1);
        if (name == "content-disposition") {
            std::optional<HeaderValue> disposition = readHeaderValue(value);
            const std::string* partName = disposition ? disposition->parameter("name") : nullptr;
            if (part || !disposition || disposition->value != "form-data" || !partName) {
                return std::nullopt;
            }
            const std::string* fileName = disposition->parameter("filename");
            part = FormPart{*partName, fileName ? *fileName : std::string(), {}};
        } else if (name == "content-type") {
            if (typed || !readHeaderValue(value)) {
                return std::nullopt;
            }
            typed = true;
        }
    }
    return part;
}

} // namespace

std::optional<std::string> multipartBoundary(std::string_view contentType) {
    std::optional<HeaderValue> type = readHeaderValue(contentType);
    const std::string* boundary = type ? type->parameter("boundary") : nullptr;
    if (!type || type->value != "multipart/form-data" || !boundary || boundary->empty() ||
        boundary->size() > kBoundaryLimit || boundary->back() == ' ' ||
        !std::all_of(boundary->begin(), boundary->end(), isBoundaryCharacter)) {
        return std::nullopt;
    }
    return *boundary;
}

std::optional<std::vector<FormPart>> readMultipartForm(std::string_view contentType,
                                                       std::string_view body) {
    std::optional<std::string> boundary = multipartBoundary(contentType);
    if (!boundary) {
        return std::nullopt;
    }
    // Every boundary line but one at the very start follows a line end, which belongs to the
    // boundary and not to the part before it.
    const std::string delimiter = "\r\n--" + *boundary;
    const std::string_view opening = std::string_view(delimiter).substr(kLineEnd.size());
    std::size_t at = opening.size();
    if (!body.starts_with(opening)) {
        at = body.find(delimiter);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        at += delimiter.size();
    }

    std::vector<FormPart> parts;
    for (;;) {
        // After a boundary: "--" closes the form, else blanks and a line end open a part.
        std::string_view rest = body.substr(at);
        if (rest.starts_with("--")) {
            return parts;
        }
        std::size_t lineEnd = rest.find(kLineEnd);
        if (lineEnd == std::string_view::npos ||
            !std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(lineEnd),
                         isBlank) ||
            parts.size() == kFormPartLimit) {
            return std::nullopt;
        }
        // Header lines, then a blank line. A line that is not a header (also a blank one at once:
        // a part must have its disposition) refuses the form.
        std::size_t headersStart = at + lineEnd + kLineEnd.size();
        std::size_t headersEnd = body.find("\r\n\r\n", headersStart);
        if (headersEnd == std::string_view::npos) {
            return std::nullopt;
        }
        std::optional<FormPart> part =
            readPartHeaders(body.substr(headersStart, headersEnd - headersStart));
        std::size_t contentStart = headersEnd + 2 * kLineEnd.size();
        std::size_t contentEnd = body.find(delimiter, contentStart);
        if (!part || contentEnd == std::string_view::npos) {
            return std::nullopt;
        }
        part->content = std::string(body.substr(contentStart, contentEnd - contentStart));
        parts.push_back(std::move(*part));
        at = contentEnd + delimiter.size();
    }
}

} // namespace tastoria::server
