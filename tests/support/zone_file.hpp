#pragma once
// A time-zone file made for a test: a valid TZif file, however costly the C library finds it.

#include <cstddef>
#include <string>

namespace support {

/// A TZif (version 2) file, removed when this goes, of a zone at UTC+0 since 1970 whose rule
/// (the footer's TZ string) names the zone with `nameLength` letters. Past its last transition
/// the C library parses the rule again on each conversion to local time, under its one zone
/// lock: a long name makes each conversion slow.
class ZoneFile {
 public:
  static constexpr std::size_t longName = 200'000;

  explicit ZoneFile(std::size_t nameLength = longName);
  ZoneFile(const ZoneFile&) = delete;
  ZoneFile& operator=(const ZoneFile&) = delete;
  ~ZoneFile();

  /// Where it is, for TZ; empty when it could not be written.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace support
