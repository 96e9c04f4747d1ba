/*
 * Answers a page address with the built-in asset at its path, or with a plain-text 404.
 */
#include "app/shell/page_scheme.h"

#include "app/assets/assets.h"
#include "app/config/identity.h"

namespace orvane::shell {

bool is_page_uri(std::string_view uri) {
  std::string prefix = std::string(kPageOrigin) + "/";
  return uri.starts_with(prefix) || uri == kPageOrigin;
}

PageResponse page_response(std::string_view uri) {
  PageResponse response;
  // Set before the lookup, so the 404 carries them too.
  response.headers = {
      {"Content-Security-Policy", std::string(config::kContentSecurityPolicy)},
      {"X-Content-Type-Options", "nosniff"},
  };
  if (is_page_uri(uri)) {
    std::string_view path = uri.substr(kPageOrigin.size());
    if (auto asset = assets::find(path.empty() ? "/" : path)) {
      response.status = 200;
      response.content_type = std::move(asset->content_type);
      response.body = std::move(asset->body);
      return response;
    }
  }
  response.status = 404;
  response.content_type = "text/plain; charset=utf-8";
  response.body = "bulunamadı";
  return response;
}

}  // namespace orvane::shell
