// The built page, carried inside the program.
//
// Every file of ui/dist is Brotli-compressed at build time and stored under its path
// ("/index.html", "/assets/..."). Lookups hand back the decompressed bytes with the
// content type chosen by the file's extension. Both the window shell and `orvane serve`
// serve the page from here; nothing is read from disk at run time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::assets {

struct Asset {
  std::string path;
  std::string content_type;
  std::string body;
};

// The file stored under `path`; "/" and "" mean "/index.html". A query string or fragment
// is ignored. None when no such file was built into the program.
std::optional<Asset> find(std::string_view path);

// Every stored path, in sorted order.
std::vector<std::string> paths();

// The content type for a path, by its extension (application/octet-stream when unknown).
std::string_view content_type_for(std::string_view path);

}  // namespace orvane::assets
