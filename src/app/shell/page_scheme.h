// The page's own scheme: `orvane://app/<path>` answers with the built page's file at
// <path>, its content type, and the page's content security policy. Nothing else is
// served; every other address is not found.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::shell {

inline constexpr std::string_view kPageScheme = "orvane";
inline constexpr std::string_view kPageOrigin = "orvane://app";
inline constexpr std::string_view kStartPage = "orvane://app/index.html";

struct PageResponse {
  unsigned status = 404;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Whether `uri` names something under the page's origin.
bool is_page_uri(std::string_view uri);

PageResponse page_response(std::string_view uri);

}  // namespace orvane::shell
