// The service's routing decision for one request, and a route handed its variables.
#include "platform/http/router.hpp"

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "platform/http/connection.hpp"
#include "platform/http/response.hpp"
#include "service.hpp"
#include "tests/support/quoted.hpp"

namespace {

using Kind = platform::Router::Decision::Kind;

// What the router should decide: a route, named by its template, with the variables it binds;
// a redirect to a location; or a refusal.
struct Decision {
  // Says which of the other fields count: the route and its variables for a route, the location
  // for a redirect, none for a refusal.
  Kind kind;
  std::string_view route = {};
  std::vector<std::pair<std::string, std::string>> vars = {};
  std::string location = {};
};

const Decision list{Kind::route, "/list"};
// Takes the name as the route should bind it, already decoded: "/a%0Ab" is expected as
// stream("a\nb").
Decision stream(std::string_view frameSource) {
  return {Kind::route, "/{frameSource}", {{"frameSource", std::string(frameSource)}}};
}
Decision redirect(std::string_view location) {
  return {Kind::redirect, {}, {}, std::string(location)};
}
const Decision methodNotAllowed{Kind::methodNotAllowed};
const Decision notFound{Kind::notFound};

struct RouteCase {
  std::string_view method;
  std::string_view target;
  Decision decision;
};

void PrintTo(const RouteCase& test, std::ostream* out) {
  *out << test.method << " " << support::quoted(test.target);
}

// Takes the method as text, so that a case can send one in the wrong case, such as "get".
platform::Request::Head headOf(std::string_view method, std::string_view target) {
  platform::Request::Head head;
  head.method_string(method);
  head.target(target);
  head.version(11);
  return head;
}

class Routing : public testing::TestWithParam<RouteCase> {
 protected:
  // The service's own table of routes, built anew for each case, since every parameter gets its
  // own fixture.
  const platform::Router router_ = service::routes();
};

// Only decides and runs no handler, so no connection or response is needed here.
TEST_P(Routing, DecidesWhatAnswersTheRequest) {
  const RouteCase& test = GetParam();
  // The path of each target in the table must decode; a malformed escape would stop the test here,
  // before the router is asked.
  const auto parsed = platform::Request::Parsed::from(headOf(test.method, test.target), true);
  ASSERT_TRUE(parsed);
  const auto decision = router_.decide(platform::Request(*parsed));
  EXPECT_EQ(decision.kind, test.decision.kind);
  if (test.decision.kind == Kind::redirect) {
    EXPECT_EQ(decision.location, test.decision.location);
  }
  if (test.decision.kind == Kind::route) {
    EXPECT_EQ(decision.route, test.decision.route);
    // Copied into pairs of strings so that names, values and their order compare with the expected
    // list in one step.
    std::vector<std::pair<std::string, std::string>> vars;
    for (const auto& [name, value] : decision.vars) vars.emplace_back(name, value);
    EXPECT_EQ(vars, test.decision.vars);
  }
}

// The path is decoded, then cleaned, and a path that cleaning changes is redirected before the
// method is looked at: "POST //list" is a redirect, not a refusal. "/x/..%2Fparrot" decodes to
// "/x/../parrot" and so leads to "/parrot". The location is encoded again, so a line feed goes
// back to %0A, while the query passes through untouched. "/a%2Fb" is already clean once decoded
// but has two segments, which no route of the service matches.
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

// Here the router is called and not just asked, with handlers that note what they were given.
TEST(Router, HandsARouteItsVariablesAndTheFallbackNone) {
  platform::Router router;
  // Each handler assigns the whole vector, so nothing of an earlier case remains; the first
  // element tells which handler ran.
  std::vector<std::string> seen;
  router.handle("/{set}/{frame}", {"GET"}, [&](platform::Response&, const platform::Request& r) {
    seen = {"route", std::string(r.var("set")), std::string(r.var("frame")),
            std::string(r.var("other"))};
  });
  // Asks for a variable that only the route binds, so a value here would mean that a failed match
  // had left something behind.
  router.setFallback([&](platform::Response&, const platform::Request& r) {
    seen = {"fallback", std::string(r.var("set"))};
  });
  boost::asio::io_context loop;
  // The socket is never opened; the handlers ignore their responses and only read the request.
  platform::Connection connection{platform::Socket(loop)};
  // "/a%2Fb/%20" decodes to three segments, one too many for the template, and "/parrot" has one
  // too few, so both go to the fallback.
  const std::pair<std::string_view, std::vector<std::string>> cases[] = {
      {"/parrot/3", {"route", "parrot", "3", ""}},
      {"/a%2Fb/%20", {"fallback", ""}},
      {"/parrot", {"fallback", ""}},
  };
  for (const auto& [target, expected] : cases) {
    const auto parsed = platform::Request::Parsed::from(headOf("GET", target), true);
    ASSERT_TRUE(parsed);
    const platform::Request request(*parsed);
    platform::Response response(connection, request);
    router(response, request);
    EXPECT_EQ(seen, expected) << target;
    // Holds after a routed call too: the handler saw set as "parrot", yet the caller's request
    // still has no such variable.
    EXPECT_EQ(request.var("set"), "") << "the request itself keeps no variables";
  }
}

}  // namespace
