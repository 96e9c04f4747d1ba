/*
 * Checks the lookup of the built web page's files: which request paths find an asset, what bytes
 * and content type come back, and which paths find nothing.
 */
#include "app/assets/assets.h"

#include <gtest/gtest.h>

#include "built_page.h"

namespace orvane::assets {
namespace {

TEST(Assets, IndexIsServedForTheRoot) {
  // The page's entry document: the one that holds the page's root element.
  for (const char* p : {"/", "", "/index.html", "/index.html?x=1#frag"}) {
    // The empty path and a path with a query and fragment must both resolve to the same stored
    // entry.
    auto index = find(p);
    ASSERT_TRUE(index.has_value()) << p;
    EXPECT_EQ(index->path, "/index.html") << p;
    EXPECT_EQ(index->content_type, "text/html; charset=utf-8") << p;
    EXPECT_NE(index->body.find("<div id=\"root\">"), std::string::npos) << p;
  }
}

TEST(Assets, UnknownPathsAreNotFound) {
  // Matching is exact: a directory, a missing leading slash, a parent segment and other letter
  // case all miss.
  for (const char* p : {"/nope.js", "/assets/", "index.html", "/../CMakeLists.txt", "/INDEX.HTML"}) {
    EXPECT_FALSE(find(p).has_value()) << p;
  }
}

TEST(Assets, EveryBuiltFileRoundTrips) {
  // Whatever the page build produced is stored byte for byte under its path.
  const auto built = testing_support::built_page_files();
  if (built.empty()) GTEST_SKIP() << "page not built";
  for (const auto& [path, bytes] : built) {
    auto asset = find(path);
    ASSERT_TRUE(asset.has_value()) << path;
    EXPECT_EQ(asset->body, bytes) << path;
  }
  // Each built path was found above, so equal counts show that nothing else is stored.
  EXPECT_EQ(built.size(), paths().size());
}

TEST(Assets, ContentTypesByExtension) {
  EXPECT_EQ(content_type_for("/assets/index-x.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type_for("/assets/index-x.css"), "text/css; charset=utf-8");
  EXPECT_EQ(content_type_for("/favicon.svg"), "image/svg+xml");
  EXPECT_EQ(content_type_for("/assets/plex.woff2"), "font/woff2");
  EXPECT_EQ(content_type_for("/assets/plex.woff"), "font/woff");
  // An extension with no type of its own falls back to plain bytes.
  EXPECT_EQ(content_type_for("/x.bin"), "application/octet-stream");
}

}  // namespace
}  // namespace orvane::assets
