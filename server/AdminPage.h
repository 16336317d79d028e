#pragma once
// The operator's page served at /admin: plain HTML and a little script that calls the
// admin interface with the token the operator types (kept in the tab's session storage,
// never in the page or a cookie).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

[[nodiscard]] std::string_view AdminPageHtml();
// The headers the page is served with: a content security policy that lets only its own
// inline script and style run and its script ask only this server, no framing, no
// sniffing, no Referer.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> AdminPageHeaders();

}  // namespace server
