// Where a request is addressed: the Host values and target forms a server must refuse, and the
// answer each head gets before any handler sees it.
#include "platform/http/addressing.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace http = boost::beast::http;
using platform::addressing::answerToMisaddressed;
using platform::addressing::formOf;
using platform::addressing::isHostValue;
using platform::addressing::TargetForm;

TEST(Addressing, TakesAHostAsUriHostAndPort) {
  // An empty host passes, as does an empty port after the colon ("h:"). Brackets may hold an IPv6
  // literal or the "v1." future form, and a percent sign must lead two hex digits, as in "%41b".
  for (const std::string_view host :
       {"", "localhost", "localhost:8080", "a.example", "A-b_c~d.", "192.0.2.1:80", "h:", "[::1]",
        "[::1]:8080", "[2001:db8::ff00:42:8329]", "[::ffff:192.0.2.1]", "[v1.x:y]", "%41b",
        "!$&'()*+,;="}) {
    EXPECT_TRUE(isHostValue(host)) << host;
  }
  // Outside brackets a second colon is refused, so "::1" fails where "[::1]" passes. A port takes
  // digits only, without even a trailing space, and "%4" is an escape cut short.
  for (const std::string_view host :
       {"a b",   "a/b",   "a?b",  "a#b",    "user@a",   "a:b",  "a:1:2",
        "a:1 ",  "::1",   "[::1", "[::1]x", "[::1]:a",  "[a]",  "[::g]",
        "[v.x]", "[v1.]", "%4",   "%zz",    "\xc3\xa9", "a\x01"}) {
    EXPECT_FALSE(isHostValue(host)) << host;
  }
}

TEST(Addressing, TellsTheFormsOfATarget) {
  // A leading slash settles the form before any colon counts, so "//a:1" is origin. The authority
  // form needs a host and a colon, then digits or nothing: "a.example:" qualifies, while "a:b" and
  // ":443" do not.
  const std::pair<std::string_view, TargetForm> cases[] = {
      {"/parrot", TargetForm::origin},
      {"//a:1", TargetForm::origin},
      {"*", TargetForm::asterisk},
      {"http://a.example/parrot", TargetForm::absolute},
      {"http://a.example", TargetForm::absolute},
      {"a.example:443", TargetForm::authority},
      {"[::1]:443", TargetForm::authority},
      {"a.example:", TargetForm::authority},
      {"a.example", TargetForm::other},
      {"**", TargetForm::other},
      {"parrot", TargetForm::other},
      {"a:b", TargetForm::other},
      {":443", TargetForm::other},
  };
  for (const auto& [target, form] : cases) EXPECT_EQ(formOf(target), form) << target;
}

struct Head {
  std::string method;
  std::string target;
  // A list, so that a head can carry no Host field, one or several.
  std::vector<std::string> hosts;
  // Major version times ten plus minor, as Beast counts it: 11 is HTTP/1.1.
  unsigned version = 11;
  // Empty when the head is let through to the handlers.
  std::optional<http::status> answer;
};

platform::Request::Head headOf(const Head& head) {
  platform::Request::Head parsed;
  // Set as text, because methods are case-sensitive: "options" stays an unknown method and does
  // not earn the asterisk form that OPTIONS may use.
  parsed.method_string(head.method);
  parsed.target(head.target);
  parsed.version(head.version);
  // insert adds a field beside those of the same name; set would replace them, and the heads with
  // two Hosts would reach the check with one.
  for (const std::string& host : head.hosts) parsed.insert(http::field::host, host);
  return parsed;
}

TEST(Addressing, RefusesWhatAServerMustAndNothingElse) {
  constexpr auto served = std::nullopt;
  constexpr auto badRequest = http::status::bad_request;
  // HTTP/1.0 may omit Host but may not repeat it or send a malformed one. An absolute target does
  // not excuse a missing or bad Host. CONNECT gets 405 only with a valid authority, else 400, yet
  // "/parrot" passes.
  const Head heads[] = {
      {"GET", "/list", {"localhost"}, 11, served},
      {"GET", "/list", {""}, 11, served},
      {"GET", "/list", {}, 10, served},
      {"GET", "/list", {}, 11, badRequest},
      {"GET", "/list", {"a", "b"}, 11, badRequest},
      {"GET", "/list", {"a", "a"}, 10, badRequest},
      {"GET", "/list", {"a b"}, 11, badRequest},
      {"GET", "/list", {"a b"}, 10, badRequest},
      {"GET", "/list", {"user@a"}, 11, badRequest},
      {"OPTIONS", "*", {"a"}, 11, served},
      {"GET", "*", {"a"}, 11, badRequest},
      {"options", "*", {"a"}, 11, badRequest},
      {"CONNECT", "a.example:443", {"a.example:443"}, 11, http::status::method_not_allowed},
      {"CONNECT", "[::1]:443", {"[::1]:443"}, 11, http::status::method_not_allowed},
      {"GET", "a.example:443", {"a"}, 11, badRequest},
      {"OPTIONS", "a.example:443", {"a"}, 11, badRequest},
      {"CONNECT", "a.example", {"a"}, 11, badRequest},
      {"CONNECT", "*", {"a"}, 11, badRequest},
      {"CONNECT", "http://a.example/", {"a"}, 11, badRequest},
      {"CONNECT", "/parrot", {"a"}, 11, served},
      {"GET", "http://a.example:8080//parrot", {"b"}, 11, served},
      {"GET", "http://a.example/parrot", {"b b"}, 11, badRequest},
      {"GET", "http://a.example/parrot", {}, 11, badRequest},
      {"GET", "http://user@a.example/parrot", {"a"}, 11, badRequest},
      {"GET", "http:///parrot", {"a"}, 11, badRequest},
      {"GET", "http://a b/parrot", {"a"}, 11, badRequest},
      {"GET", "parrot", {"a"}, 11, served},
  };
  for (const Head& head : heads) {
    // The remainder is the minor version: 10 gives 0 and 11 gives 1.
    SCOPED_TRACE(head.method + " " + head.target + " HTTP/1." + std::to_string(head.version % 10) +
                 ", " + std::to_string(head.hosts.size()) + " Host fields");
    EXPECT_EQ(answerToMisaddressed(headOf(head)), head.answer);
  }
}

}  // namespace
