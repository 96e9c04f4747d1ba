// The table the build generates from ui/dist (see embed_assets.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvane::assets::detail {

struct StoredAsset {
  std::string_view path;
  std::size_t offset;           // into the compressed blob
  std::size_t compressed_size;  // Brotli stream length
  std::size_t size;             // decompressed length
};

extern const StoredAsset kAssets[];
extern const std::size_t kAssetCount;
const std::uint8_t* blob_begin();

}  // namespace orvane::assets::detail
