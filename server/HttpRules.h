#pragma once
// What a request must look like beyond what the HTTP parser checks, and how its target
// becomes the service's path and query. Boost.Beast parses the bytes; these look at the
// header it has parsed as it was on the wire, where the parser is more forgiving than a
// server behind a load balancer can afford: two machines that frame one request
// differently are how a request is smuggled past the first one.

#include <map>
#include <string>
#include <string_view>

namespace server {

// Why a whole request header (request line, fields and the empty line) as received must
// be refused, or empty when it may pass: a Content-Length that is anything but digits
// (a sign, blanks after it, a list) or more than one, or a field folded over two lines.
[[nodiscard]] std::string RawHeaderFault(std::string_view header);

// Splits an origin-form target ("/v1/boards/best_score/top?limit=10") into its decoded
// path and query; '+' is a space in the query only. False for any other form or a broken
// %-escape.
[[nodiscard]] bool DecodeTarget(std::string_view target, std::string& path,
                                std::multimap<std::string, std::string>& query);

}  // namespace server
