// Path cleaning, percent-coding and the routing decision for one request.
#include "platform/router.hpp"

#include <gtest/gtest.h>

#include "platform/url.hpp"

namespace {

using platform::url::cleanPath;
using Kind = platform::Router::Decision::Kind;

TEST(CleanPath, GivesTheCleanForm) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "/"},
      {"/", "/"},
      {"parrot", "/parrot"},
      {"//parrot", "/parrot"},
      {"/parrot//", "/parrot/"},
      {"/./parrot/.", "/parrot"},
      {"/x/../parrot", "/parrot"},
      {"/../../parrot", "/parrot"},
      {"/a/b/../../..", "/"},
      {"/a/b/../", "/a/"},
      {"/..", "/"},
      {"/./", "/"},
      {"/a/.../b", "/a/.../b"},
      {"/a/..b/c.", "/a/..b/c."},
  };
  for (const auto& [path, clean] : cases) {
    EXPECT_EQ(cleanPath(path), clean) << path;
    EXPECT_EQ(cleanPath(clean), clean) << "cleaning twice: " << clean;
  }
}

TEST(PercentCoding, DecodesAndRefusesMalformedEscapes) {
  EXPECT_EQ(platform::url::percentDecode("/a%2Fb%0a%41%7e+"), "/a/b\nA~+");
  EXPECT_EQ(platform::url::percentDecode("%00"), std::string(1, '\0'));
  for (const std::string_view malformed : {"%", "%4", "/x%zz", "%g0", "/%%41"}) {
    EXPECT_FALSE(platform::url::percentDecode(malformed)) << malformed;
  }
}

TEST(PercentCoding, EncodesAPathForAHeader) {
  EXPECT_EQ(platform::url::percentEncodePath("/a b/\r\n?#%\x7f\xff"),
            "/a%20b/%0D%0A%3F%23%25%7F%FF");
  EXPECT_EQ(platform::url::percentEncodePath("/AZaz09-._~$&+,/:;=@"), "/AZaz09-._~$&+,/:;=@");
}

struct RouteCase {
  std::string_view method;
  std::string_view target;
  Kind kind;
  std::string_view locationOrVar;  // the Location of a redirect, the frameSource of a route
  std::size_t route = 0;
};

class Routing : public testing::TestWithParam<RouteCase> {
 protected:
  Routing() {
    router_.handle("/list", {"GET"}, [](platform::Response&, const platform::Request&) {});
    router_.handle("/{frameSource}", {"GET"}, [](platform::Response&, const platform::Request&) {});
  }
  platform::Router router_;
};

TEST_P(Routing, DecidesWhatAnswersTheRequest) {
  const RouteCase& test = GetParam();
  platform::Request::Head head;
  head.method_string(test.method);
  head.target(test.target);
  head.version(11);
  const auto request = platform::Request::from(head, true);
  ASSERT_TRUE(request);
  const auto decision = router_.decide(*request);
  EXPECT_EQ(decision.kind, test.kind);
  if (test.kind == Kind::redirect) {
    EXPECT_EQ(decision.location, test.locationOrVar);
  }
  if (test.kind == Kind::route) {
    EXPECT_EQ(decision.route, test.route);
    if (test.route == 1) {
      ASSERT_EQ(decision.vars.size(), 1u);
      EXPECT_EQ(decision.vars[0].first, "frameSource");
      EXPECT_EQ(decision.vars[0].second, test.locationOrVar);
    }
  }
}

const RouteCase routeCases[] = {
    {"GET", "/list", Kind::route, "", 0},
    {"GET", "/list?x=1", Kind::route, "", 0},
    {"GET", "/parrot", Kind::route, "parrot", 1},
    {"GET", "/parrot?x", Kind::route, "parrot", 1},
    {"GET", "/Clock", Kind::route, "Clock", 1},
    {"GET", "/a%0Ab", Kind::route, "a\nb", 1},
    {"GET", "/%20", Kind::route, " ", 1},
    {"GET", "/li%73t", Kind::route, "", 0},
    {"GET", "http://example.com/parrot", Kind::route, "parrot", 1},
    {"POST", "/list", Kind::methodNotAllowed, ""},
    {"HEAD", "/list", Kind::methodNotAllowed, ""},
    {"get", "/list", Kind::methodNotAllowed, ""},
    {"DELETE", "/parrot", Kind::methodNotAllowed, ""},
    {"POST", "/a/b", Kind::notFound, ""},
    {"GET", "/", Kind::notFound, ""},
    {"GET", "/parrot/", Kind::notFound, ""},
    {"GET", "/a%2Fb", Kind::notFound, ""},
    {"GET", "//parrot", Kind::redirect, "/parrot"},
    {"POST", "//list", Kind::redirect, "/list"},
    {"GET", "/x/../parrot?y=1", Kind::redirect, "/parrot?y=1"},
    {"GET", "//parrot?", Kind::redirect, "/parrot?"},
    {"GET", "/./a%20b?q=%20 x", Kind::redirect, "/a%20b?q=%20 x"},
    {"GET", "/x/..%2Fparrot", Kind::redirect, "/parrot"},
    {"GET", "/a/%2E%2E/%0A", Kind::redirect, "/%0A"},
    {"GET", "http://example.com:8080//parrot?z", Kind::redirect,
     "http://example.com:8080/parrot?z"},
    {"GET", "http://example.com", Kind::redirect, "http://example.com/"},
    {"OPTIONS", "*", Kind::redirect, "/%2A"},
};

INSTANTIATE_TEST_SUITE_P(Router, Routing, testing::ValuesIn(routeCases));

}  // namespace
