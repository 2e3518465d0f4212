#pragma once

#include "server/endpoints/upload_form.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The parts of a multipart/form-data body, read strictly, as uploads come from anyone on the
// network. A form is taken only when it is whole: its boundary named by the content type, every
// part opened by the boundary line and headed by a form-data Content-Disposition with a name, and
// the closing boundary present. A preamble before the first boundary and an epilogue after the
// last are ignored, as the format allows.
//
// A quoted file name is taken byte for byte up to the next quote: the upload page names the file
// "A:\" + its server file name, so a backslash is part of the name and escapes nothing.
namespace tastoria::server {

// More parts than any form of ours has; a body with more is refused.
inline constexpr std::size_t kFormPartLimit = 32;

// The boundary of a "multipart/form-data" content type: 1 to 70 characters, quoted or not.
// Nothing for another type or a missing or malformed boundary.
std::optional<std::string> multipartBoundary(std::string_view contentType);

// The parts of a body of that content type, or nothing when it is not a whole, well-formed form.
std::optional<std::vector<FormPart>> readMultipartForm(std::string_view contentType,
                                                       std::string_view body);

} // namespace tastoria::server
