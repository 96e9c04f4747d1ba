/*
 * Serves the page's files from a compressed table built into the program. A lookup reduces the
 * request to a stored path, scans the table for an exact match, then decompresses that entry into
 * a new string, so each call repeats the work and the caller owns the result. The content type
 * comes from the stored path, not from the request.
 */
#include "app/assets/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "app/assets/asset_table.h"

namespace orvane::assets {

namespace {

// The cut comes first, so "/?x=1" becomes "/" and then "/index.html". The result views either the
// caller's text or a literal, so nothing is copied.
std::string_view normalise(std::string_view path) {
  if (auto cut = path.find_first_of("?#"); cut != std::string_view::npos) path = path.substr(0, cut);
  if (path.empty() || path == "/") return "/index.html";
  return path;
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
  struct Type {
    std::string_view extension;
    std::string_view content_type;
  };
  static constexpr Type kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".json", "application/json"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain; charset=utf-8"},
  };
  // The leading dot is part of the match, so ".mjs" is not taken for ".js". Matching is
  // case-sensitive.
  for (const auto& t : kTypes) {
    if (path.ends_with(t.extension)) return t.content_type;
  }
  return "application/octet-stream";
}

std::optional<Asset> find(std::string_view path) {
  std::string_view wanted = normalise(path);
  for (std::size_t i = 0; i < detail::kAssetCount; ++i) {
    const detail::StoredAsset& stored = detail::kAssets[i];
    if (stored.path != wanted) continue;
    Asset asset{std::string(stored.path), std::string(content_type_for(stored.path)), {}};
    asset.body.resize(stored.size);
    // In and out: the decoder reads the buffer's capacity here and writes back the number of bytes
    // produced.
    std::size_t decoded = stored.size;
    const auto* input = detail::blob_begin() + stored.offset;
    // An empty file skips the decoder and is returned with an empty body. A stream that fails to
    // decode gives the same answer as an unknown path.
    if (stored.size > 0 &&
        BrotliDecoderDecompress(stored.compressed_size, input, &decoded,
                                reinterpret_cast<std::uint8_t*>(asset.body.data())) !=
            BROTLI_DECODER_RESULT_SUCCESS) {
      return std::nullopt;
    }
    asset.body.resize(decoded);
    return asset;
  }
  return std::nullopt;
}

std::vector<std::string> paths() {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < detail::kAssetCount; ++i) out.emplace_back(detail::kAssets[i].path);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace orvane::assets
