// The remote configuration as the game fetches it.

#include "server/Api.h"
#include "server/RemoteConfig.h"
#include "server/Store.h"
#include "server/Tokens.h"

namespace server {

// The ETag comes from the body itself, so it needs no stored version number.
ApiResponse ConfigAnswer(ServiceParts& parts, const std::string& ifNoneMatch) {
  const auto config = CompleteConfig(parts.store.LoadConfig());
  const std::string body = Dump(nlohmann::json(config));
  const std::string etag = "\"" + HashToken(body).substr(0, 32) + "\"";
  ApiResponse response{200, body};
  // The whole header is compared, so a list of tags or a W/ prefix gets the full 200. The 304 has
  // no body but still carries the ETag.
  if (!ifNoneMatch.empty() && ifNoneMatch == etag) response = ApiResponse{304, ""};
  response.headers.emplace_back("ETag", etag);
  return response;
}

ApiResponse GetConfig(ServiceParts& parts, const Call& call) {
  return ConfigAnswer(parts, call.request.ifNoneMatch);
}

}  // namespace server
