#include "app/assets/assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace orvane::assets {
namespace {

namespace fs = std::filesystem;

TEST(Assets, IndexIsServedForTheRoot) {
  // The page's entry document: the one that holds the page's root element.
  for (const char* p : {"/", "", "/index.html", "/index.html?x=1#frag"}) {
    auto index = find(p);
    ASSERT_TRUE(index.has_value()) << p;
    EXPECT_EQ(index->path, "/index.html") << p;
    EXPECT_EQ(index->content_type, "text/html; charset=utf-8") << p;
    EXPECT_NE(index->body.find("<div id=\"root\">"), std::string::npos) << p;
  }
}

TEST(Assets, UnknownPathsAreNotFound) {
  for (const char* p : {"/nope.js", "/assets/", "index.html", "/../CMakeLists.txt", "/INDEX.HTML"}) {
    EXPECT_FALSE(find(p).has_value()) << p;
  }
}

TEST(Assets, EveryBuiltFileRoundTrips) {
  // Whatever the page build produced is stored byte for byte under its path.
  fs::path dist = fs::path(ORVANE_SOURCE_DIR) / "ui" / "dist";
  if (!fs::is_directory(dist)) GTEST_SKIP() << "page not built";
  std::size_t count = 0;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    std::string rel = "/" + fs::relative(item.path(), dist).generic_string();
    if (rel.find("/.") != std::string::npos) continue;
    auto asset = find(rel);
    ASSERT_TRUE(asset.has_value()) << rel;
    std::ifstream in(item.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(asset->body, bytes.str()) << rel;
    ++count;
  }
  EXPECT_EQ(count, paths().size());
}

TEST(Assets, ContentTypesByExtension) {
  EXPECT_EQ(content_type_for("/assets/index-x.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type_for("/assets/index-x.css"), "text/css; charset=utf-8");
  EXPECT_EQ(content_type_for("/favicon.svg"), "image/svg+xml");
  EXPECT_EQ(content_type_for("/assets/plex.woff2"), "font/woff2");
  EXPECT_EQ(content_type_for("/assets/plex.woff"), "font/woff");
  EXPECT_EQ(content_type_for("/x.bin"), "application/octet-stream");
}

}  // namespace
}  // namespace orvane::assets
