/*
 * Checks how page addresses are turned into responses, and which addresses count as the page's
 * own. Found and missing addresses both go through page_response, and the same policy check is
 * applied to successful and 404 answers. The files on disk from the page build serve as the
 * reference for the bodies, while the list from the assets module drives the content type check.
 * Without a built page, the comparison with the disk is skipped.
 */
#include "app/shell/page_scheme.h"

#include <gtest/gtest.h>

#include "app/assets/assets.h"
#include "built_page.h"

namespace orvane::shell {
namespace {

// Returns the value of the first header with exactly this name, case included, or an empty string
// if there is none.
std::string header(const PageResponse& r, std::string_view name) {
  for (const auto& [n, v] : r.headers) {
    if (n == name) return v;
  }
  return {};
}

// The policy every answer carries: the page's own files and the bridge, nothing from
// the network, no wildcard, no plugins or frames.
void expect_locked_down(const PageResponse& r, std::string_view what) {
  std::string csp = header(r, "Content-Security-Policy");
  // A missing policy arrives here as an empty string and fails this check; the searches further
  // down for forbidden text would pass on it.
  EXPECT_TRUE(csp.starts_with("default-src 'self';")) << what << ": " << csp;
  // The semicolon matters: it shows that 'self' is the last source in the directive, with nothing
  // added after it.
  EXPECT_NE(csp.find("script-src 'self';"), std::string::npos) << what << ": " << csp;
  EXPECT_NE(csp.find("connect-src ipc: 'self';"), std::string::npos) << what << ": " << csp;
  EXPECT_NE(csp.find("object-src 'none'"), std::string::npos) << what << ": " << csp;
  EXPECT_NE(csp.find("frame-src 'none'"), std::string::npos) << what << ": " << csp;
  // This one substring rules out both http and https sources.
  EXPECT_EQ(csp.find("http"), std::string::npos) << what << ": " << csp;
  EXPECT_EQ(csp.find('*'), std::string::npos) << what << ": " << csp;
  EXPECT_EQ(csp.find("unsafe-eval"), std::string::npos) << what << ": " << csp;
}

TEST(PageScheme, EveryBuiltFileIsServedUnderItsPath) {
  // The files the page build wrote, byte for byte, each under its own path.
  const auto built = testing_support::built_page_files();
  if (built.empty()) GTEST_SKIP() << "page not built";
  for (const auto& [path, bytes] : built) {
    PageResponse r = page_response(std::string(kPageOrigin) + path);
    EXPECT_EQ(r.status, 200u) << path;
    EXPECT_EQ(r.body, bytes) << path;
    expect_locked_down(r, path);
  }
  // Requires at least three files, so that a nearly empty build cannot pass on the loop alone.
  EXPECT_GT(built.size(), 2u);
}

TEST(PageScheme, ContentTypesOfThePagesKinds) {
  struct Case {
    const char* extension;
    const char* type;
  } cases[] = {{".html", "text/html"}, {".js", "text/javascript"}, {".css", "text/css"},
               {".svg", "image/svg+xml"}, {".woff2", "font/woff2"}, {".woff", "font/woff"}};
  for (const auto& c : cases) {
    // Without this flag, an extension that no file has would pass without a single check.
    bool seen = false;
    for (const auto& path : assets::paths()) {
      // The .woff case does not pick up .woff2 files, because their paths end in the digit.
      if (!path.ends_with(c.extension)) continue;
      seen = true;
      EXPECT_TRUE(page_response(std::string(kPageOrigin) + path).content_type.starts_with(c.type)) << path;
    }
    EXPECT_TRUE(seen) << "the page has no " << c.extension << " file";
  }
}

// The bare root and an address with a query both lead to the index, so the query plays no part in
// finding the file.
TEST(PageScheme, TheStartPageIsTheIndex) {
  for (std::string_view uri : {kStartPage, std::string_view("orvane://app/"),
                               std::string_view("orvane://app/index.html?x=1")}) {
    PageResponse start = page_response(uri);
    ASSERT_EQ(start.status, 200u) << uri;
    EXPECT_TRUE(start.content_type.starts_with("text/html")) << uri;
    EXPECT_NE(start.body.find("<div id=\"root\">"), std::string::npos) << uri;
  }
}

// Paths match exactly: case counts, a directory has no answer, and ".." is not resolved to the
// index. The host must match in full as well, so application is refused although it begins with
// app.
TEST(PageScheme, OtherAddressesAreNotFound) {
  for (const char* uri : {"orvane://app/nope.js", "orvane://app/assets/", "orvane://other/index.html",
                          "orvane://app/../index.html", "orvane://application/index.html",
                          "https://example.com/index.html", "orvane://app/INDEX.HTML", ""}) {
    PageResponse r = page_response(uri);
    EXPECT_EQ(r.status, 404u) << uri;
    EXPECT_TRUE(r.body.empty() || r.body.find("<div id=\"root\">") == std::string::npos) << uri;
    expect_locked_down(r, uri);
  }
}

// The origin must be the whole address or be followed by a slash; a plain prefix test would also
// accept appx.
TEST(PageScheme, PageOrigin) {
  EXPECT_TRUE(is_page_uri("orvane://app/index.html"));
  EXPECT_TRUE(is_page_uri("orvane://app"));
  EXPECT_FALSE(is_page_uri("orvane://appx/index.html"));
  EXPECT_FALSE(is_page_uri("https://app/index.html"));
  EXPECT_FALSE(is_page_uri("about:blank"));
}

}  // namespace
}  // namespace orvane::shell
