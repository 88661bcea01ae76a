// A request as handlers see it: its decoded path, its headers one value or all of them, and the
// variables its route bound.
#include "platform/http/request.hpp"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace {

using platform::Request;

// Builds a GET head whose headers are fixed and whose target the test chooses;
// Request::Parsed::from turns it into a parsed request or nothing, and a Request is then made from
// the parsed one. Accept-Encoding is inserted twice, in different case and with another header
// between, so that lookups of one value and of the whole list give different answers. The tests
// keep the parsed object alive for as long as the Request made from it.
Request::Head headOf(std::string_view target) {
  Request::Head head;
  head.method_string("GET");
  head.target(target);
  head.version(11);
  head.insert("Accept-Encoding", "gzip;q=0");
  head.insert("User-Agent", "curl/8.0");
  head.insert("accept-encoding", "br,  identity");
  return head;
}

// In the path %2F becomes a slash and %0A a line feed, while the bad escape %zz does no harm in
// the query. The same %zz in the path makes the parse yield nothing.
TEST(Request, DecodesItsPathAndRefusesAMalformedEscape) {
  const auto parsed = Request::Parsed::from(headOf("/a%2Fb%0A?q=%zz"), true);
  ASSERT_TRUE(parsed);
  const Request request(*parsed);
  EXPECT_EQ(request.path(), "/a/b\n");
  EXPECT_EQ(request.target(), "/a%2Fb%0A?q=%zz") << "the query is not decoded";
  EXPECT_EQ(request.method(), "GET");
  EXPECT_EQ(request.version(), 11u);
  EXPECT_TRUE(request.keepAlive());
  EXPECT_FALSE(Request::Parsed::from(headOf("/a%zz"), true));
}

TEST(Request, GivesAHeadersFirstValueOrAllOfThemInOneList) {
  const auto parsed = Request::Parsed::from(headOf("/"), false);
  ASSERT_TRUE(parsed);
  const Request request(*parsed);
  EXPECT_EQ(request.header("user-agent"), "curl/8.0") << "names compare in any case";
  EXPECT_EQ(request.header("Accept-Encoding"), "gzip;q=0");
  // The values are joined with a comma and one blank, but the two blanks inside the second value
  // stay as they came.
  EXPECT_EQ(request.headerList("Accept-Encoding"), "gzip;q=0, br,  identity");
  EXPECT_EQ(request.header("Host"), "");
  EXPECT_EQ(request.headerList("Host"), "");
  // The second argument to from decides this; the head itself carries no Connection header.
  EXPECT_FALSE(request.keepAlive());
}

TEST(Request, ARoutedCopyHoldsItsRoutesVariablesAndTheOriginalNone) {
  const auto parsed = Request::Parsed::from(headOf("/parrot"), true);
  ASSERT_TRUE(parsed);
  const Request request(*parsed);
  const std::array<Request::Var, 1> vars = {{{"frameSource", "parrot"}}};
  // Returns a new request and leaves the old one unbound, as the lookups below check on both.
  const Request routed = request.withVars(vars);
  EXPECT_EQ(routed.var("frameSource"), "parrot");
  EXPECT_EQ(routed.var("other"), "");
  EXPECT_EQ(request.var("frameSource"), "");
  EXPECT_EQ(routed.path(), "/parrot");
}

}  // namespace
