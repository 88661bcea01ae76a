// The parts of a request target, percent-coding, and the clean form of a path.
#include "platform/http/url.hpp"

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using platform::url::cleanPath;

// The query is optional to tell "/parrot?", whose query is empty, from "/parrot", which has none.
struct Split {
  std::string_view target;
  std::string_view origin;
  std::string_view path;
  std::optional<std::string_view> query;
};

TEST(TargetParts, SplitOriginPathAndQueryAsSent) {
  // Only the first '?' divides, so "y=1?z" is one query. Dot segments and "%2F" come through
  // untouched, as splitting neither cleans nor decodes.
  const Split cases[] = {
      {"/parrot", "", "/parrot", std::nullopt},
      {"/parrot?", "", "/parrot", ""},
      {"/x/../parrot?y=1?z", "", "/x/../parrot", "y=1?z"},
      {"http://example.org/parrot?x", "http://example.org", "/parrot", "x"},
      {"http://example.org", "http://example.org", "", std::nullopt},
      {"parrot", "", "parrot", std::nullopt},
      {"/%2Fparrot", "", "/%2Fparrot", std::nullopt},
  };
  for (const Split& test : cases) {
    SCOPED_TRACE(test.target);
    const platform::url::Target parts = platform::url::split(test.target);
    EXPECT_EQ(parts.origin, test.origin);
    EXPECT_EQ(parts.path, test.path);
    EXPECT_EQ(parts.query, test.query);
  }
}

TEST(CleanPath, GivesTheCleanForm) {
  // A final slash survives, but a final dot segment leaves none: "/a/b/../" gives "/a/",
  // "/./parrot/." gives "/parrot". Going above the root stays at the root, and "..." or "..b" are
  // ordinary names.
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
    // A clean path must come back unchanged.
    EXPECT_EQ(cleanPath(clean), clean) << "cleaning twice: " << clean;
  }
}

TEST(PercentCoding, DecodesAndRefusesMalformedEscapes) {
  EXPECT_EQ(platform::url::percentDecode("/a%2Fb%0a%41%7e+"), "/a/b\nA~+");
  // Built by length, since a plain "\0" literal would compare as an empty string.
  EXPECT_EQ(platform::url::percentDecode("%00"), std::string(1, '\0'));
  // In "/%%41" the first '%' is followed by "%4", which is not two hex digits, so the whole text
  // is refused even though "%41" alone is valid.
  for (const std::string_view malformed : {"%", "%4", "/x%zz", "%g0", "/%%41"}) {
    EXPECT_FALSE(platform::url::percentDecode(malformed)) << malformed;
  }
}

TEST(PercentCoding, EncodesAPathForAHeader) {
  // '?' and '#' would end the path and CR LF the header line, so they are escaped; '%' is too, so
  // that decoding gives back the same path.
  EXPECT_EQ(platform::url::percentEncodePath("/a b/\r\n?#%\x7f\xff"),
            "/a%20b/%0D%0A%3F%23%25%7F%FF");
  EXPECT_EQ(platform::url::percentEncodePath("/AZaz09-._~$&+,/:;=@"), "/AZaz09-._~$&+,/:;=@");
}

}  // namespace
