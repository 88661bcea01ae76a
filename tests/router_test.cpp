// Path cleaning, percent-coding and the service's routing decision for one request.
#include "platform/http/router.hpp"

#include <gtest/gtest.h>

#include "platform/http/url.hpp"
#include "service.hpp"
#include "tests/support/quoted.hpp"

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

// The routes in the order service::routes() adds them.
constexpr std::size_t listRoute = 0;
constexpr std::size_t streamRoute = 1;

// What the router should decide: a route with the variables it binds, a redirect to a
// location, or a refusal.
struct Decision {
  Kind kind;
  std::size_t route = 0;
  platform::Router::Vars vars;
  std::string location;
};

const Decision list{Kind::route, listRoute, {}, {}};
Decision stream(std::string_view frameSource) {
  return {Kind::route, streamRoute, {{"frameSource", std::string(frameSource)}}, {}};
}
Decision redirect(std::string_view location) {
  return {Kind::redirect, 0, {}, std::string(location)};
}
const Decision methodNotAllowed{Kind::methodNotAllowed, 0, {}, {}};
const Decision notFound{Kind::notFound, 0, {}, {}};

struct RouteCase {
  std::string_view method;
  std::string_view target;
  Decision decision;
};

void PrintTo(const RouteCase& test, std::ostream* out) {
  *out << test.method << " " << support::quoted(test.target);
}

class Routing : public testing::TestWithParam<RouteCase> {
 protected:
  const platform::Router router_ = service::routes();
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
  EXPECT_EQ(decision.kind, test.decision.kind);
  if (test.decision.kind == Kind::redirect) {
    EXPECT_EQ(decision.location, test.decision.location);
  }
  if (test.decision.kind == Kind::route) {
    EXPECT_EQ(decision.route, test.decision.route);
    EXPECT_EQ(decision.vars, test.decision.vars);
  }
}

const RouteCase routeCases[] = {
    {"GET", "/list", list},
    {"GET", "/list?x=1", list},
    {"GET", "/parrot", stream("parrot")},
    {"GET", "/parrot?x", stream("parrot")},
    {"GET", "/Clock", stream("Clock")},
    {"GET", "/a%0Ab", stream("a\nb")},
    {"GET", "/%20", stream(" ")},
    {"GET", "/li%73t", list},
    {"GET", "http://example.com/parrot", stream("parrot")},
    {"POST", "/list", methodNotAllowed},
    {"HEAD", "/list", methodNotAllowed},
    {"get", "/list", methodNotAllowed},
    {"DELETE", "/parrot", methodNotAllowed},
    {"POST", "/a/b", notFound},
    {"GET", "/", notFound},
    {"GET", "/parrot/", notFound},
    {"GET", "/a%2Fb", notFound},
    {"GET", "//parrot", redirect("/parrot")},
    {"POST", "//list", redirect("/list")},
    {"GET", "/x/../parrot?y=1", redirect("/parrot?y=1")},
    {"GET", "//parrot?", redirect("/parrot?")},
    {"GET", "/./a%20b?q=%20 x", redirect("/a%20b?q=%20 x")},
    {"GET", "/x/..%2Fparrot", redirect("/parrot")},
    {"GET", "/a/%2E%2E/%0A", redirect("/%0A")},
    {"GET", "http://example.com:8080//parrot?z", redirect("http://example.com:8080/parrot?z")},
    {"GET", "http://example.com", redirect("http://example.com/")},
    {"OPTIONS", "*", redirect("/%2A")},
};

INSTANTIATE_TEST_SUITE_P(Router, Routing, testing::ValuesIn(routeCases));

}  // namespace
