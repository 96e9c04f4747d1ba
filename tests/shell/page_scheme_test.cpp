#include "app/shell/page_scheme.h"

#include <gtest/gtest.h>

#include "app/assets/assets.h"
#include "app/config/identity.h"

namespace orvane::shell {
namespace {

std::string header(const PageResponse& r, std::string_view name) {
  for (const auto& [n, v] : r.headers) {
    if (n == name) return v;
  }
  return {};
}

TEST(PageScheme, EveryBuiltFileIsServedUnderItsPath) {
  auto paths = assets::paths();
  ASSERT_FALSE(paths.empty());
  for (const auto& path : paths) {
    PageResponse r = page_response(std::string(kPageOrigin) + path);
    EXPECT_EQ(r.status, 200u) << path;
    EXPECT_EQ(r.content_type, assets::content_type_for(path)) << path;
    EXPECT_EQ(r.body, assets::find(path)->body) << path;
    EXPECT_EQ(header(r, "Content-Security-Policy"), config::kContentSecurityPolicy) << path;
  }
}

TEST(PageScheme, ContentTypesOfThePagesKinds) {
  struct Case {
    const char* extension;
    const char* type;
  } cases[] = {{".html", "text/html"}, {".js", "text/javascript"}, {".css", "text/css"},
               {".svg", "image/svg+xml"}, {".woff2", "font/woff2"}, {".woff", "font/woff"}};
  for (const auto& c : cases) {
    bool seen = false;
    for (const auto& path : assets::paths()) {
      if (!path.ends_with(c.extension)) continue;
      seen = true;
      EXPECT_TRUE(page_response(std::string(kPageOrigin) + path).content_type.starts_with(c.type)) << path;
    }
    EXPECT_TRUE(seen) << "the page has no " << c.extension << " file";
  }
}

TEST(PageScheme, TheStartPageIsTheIndex) {
  PageResponse start = page_response(kStartPage);
  ASSERT_EQ(start.status, 200u);
  EXPECT_EQ(start.body, page_response("orvane://app/").body);
  EXPECT_EQ(start.body, page_response("orvane://app/index.html?x=1").body);
  EXPECT_NE(start.body.find("<div id=\"root\">"), std::string::npos);
}

TEST(PageScheme, OtherAddressesAreNotFound) {
  for (const char* uri : {"orvane://app/nope.js", "orvane://app/assets/", "orvane://other/index.html",
                          "orvane://app/../index.html", "orvane://application/index.html",
                          "https://example.com/index.html", "orvane://app/INDEX.HTML", ""}) {
    PageResponse r = page_response(uri);
    EXPECT_EQ(r.status, 404u) << uri;
    EXPECT_EQ(header(r, "Content-Security-Policy"), config::kContentSecurityPolicy) << uri;
  }
}

TEST(PageScheme, PolicyAllowsOnlyThePageAndTheBridge) {
  std::string_view csp = config::kContentSecurityPolicy;
  EXPECT_NE(csp.find("default-src 'self'"), std::string_view::npos);
  EXPECT_NE(csp.find("connect-src ipc: 'self'"), std::string_view::npos);
  EXPECT_EQ(csp.find("http"), std::string_view::npos);
  EXPECT_EQ(csp.find("*"), std::string_view::npos);
}

TEST(PageScheme, PageOrigin) {
  EXPECT_TRUE(is_page_uri("orvane://app/index.html"));
  EXPECT_TRUE(is_page_uri("orvane://app"));
  EXPECT_FALSE(is_page_uri("orvane://appx/index.html"));
  EXPECT_FALSE(is_page_uri("https://app/index.html"));
  EXPECT_FALSE(is_page_uri("about:blank"));
}

}  // namespace
}  // namespace orvane::shell
