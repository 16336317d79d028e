#pragma once
// The operator's page served at /admin: plain HTML and a little script that calls the
// admin interface with the token the operator types (kept in the tab's session storage,
// never in the page or a cookie).

#include <string_view>

namespace server {

[[nodiscard]] std::string_view AdminPageHtml();

}  // namespace server
