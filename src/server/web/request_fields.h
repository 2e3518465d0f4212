#pragma once

#include "server/http/http_exchange.h"

#include <string>
#include <string_view>

// What the pages read from a request: the fields of a query string, the parts of a posted form
// and the browser's cookies. Values are as the browser sent them (UTF-8 from our pages); a
// field that is missing reads as empty.
namespace tastoria::server::web {

// The first value of name in a query string ("q=%E6%9C%88+x&page=2"), percent-decoded, with
// "+" as a space.
std::string queryValue(std::string_view query, std::string_view name);

// The first part of a multipart form named name, without a file; empty when there is none.
std::string formValue(const HttpRequest& request, std::string_view name);
// The first part named name that carries a file (its file name not empty).
const FormPart* formFile(const HttpRequest& request, std::string_view name);

// The value of the first cookie named name in the request's Cookie headers.
std::string cookieValue(const HttpRequest& request, std::string_view name);

} // namespace tastoria::server::web
