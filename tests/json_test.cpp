// The replies' JSON: compact, members sorted, and escaped so that it is safe in a page.
#include "platform/base/json.hpp"

#include <gtest/gtest.h>

namespace {

using platform::json::encode;
using platform::json::quote;

TEST(Json, EncodesCompactObjectsWithSortedKeys) {
  EXPECT_EQ(encode({}), "{}");
  EXPECT_EQ(encode({{"frames", platform::json::Array{"parrot", "clock"}}}),
            R"({"frames":["parrot","clock"]})");
  EXPECT_EQ(encode({{"frames", platform::json::Array{}}}), R"({"frames":[]})");
  // Names sort by byte value, so Beta (B is 0x42) comes before alpha (a is 0x61), whatever order
  // the members were given in.
  EXPECT_EQ(encode({{"zeta", "1"}, {"alpha", "2"}, {"Beta", "3"}}),
            R"({"Beta":"3","alpha":"2","zeta":"1"})");
}

TEST(Json, EscapesStrings) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain", R"("plain")"},
      {"<a href=\"x\">&amp;</a>", R"("\u003ca href=\"x\"\u003e\u0026amp;\u003c/a\u003e")"},
      {"back\\slash /", R"("back\\slash /")"},
      {"\n\r\t\b\f\x01\x1f", R"("\n\r\t\u0008\u000c\u0001\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"caf\xc3\xa9 \xe2\x96\x88", "\"caf\xc3\xa9 \xe2\x96\x88\""},
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")"},
      {"bad \xff \xc3 \xed\xa0\x80", R"("bad \ufffd \ufffd \ufffd\ufffd\ufffd")"},
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(quote(text), json) << text;
}

}  // namespace
