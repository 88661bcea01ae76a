// Which Accept-Encoding fields accept gzip.
#include "platform/http/accept_encoding.hpp"

#include <gtest/gtest.h>

namespace {

TEST(AcceptEncoding, AcceptsGzipByNameOrByStarUnlessWeightedZero) {
  const std::pair<std::string_view, bool> cases[] = {
      {"", false},
      {"identity", false},
      {"gzip", true},
      {"deflate, gzip, br, zstd", true},  // curl --compressed
      {"GZip", true},
      {"x-gzip", true},
      {" gzip ; q=0.5 ", true},
      {"gzip;q=1", true},
      {"gzip;Q=0.001", true},
      {"gzip;q=0", false},
      {"gzip;q=0.000", false},
      {"gzip; q=0, *", false},  // named with weight zero: the star does not bring it back
      {"*", true},
      {"*;q=0", false},
      {"br, *;q=0.1", true},
      {"br, deflate", false},
      {"gzip;q=2", false},  // malformed weights accept nothing
      {"gzip;q=abc", false},
      {"gzip;q=0.1234", false},
      {"gzipx", false},
      {",,gzip,", true},
  };
  for (const auto& [field, accepted] : cases) {
    EXPECT_EQ(platform::acceptsGzip(field), accepted) << '"' << field << '"';
  }
}

}  // namespace
