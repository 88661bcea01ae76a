#include "tests/support/zone_file.hpp"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace support {

namespace {

void putBigEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
    out += static_cast<char>((value >> shift) & 0xff);
  }
}

// A header and its data block: one transition, at the epoch, to the one type, UTC+0 standard
// time abbreviated "UTC". `timeBytes` is 4 in the first block and 8 in the second.
std::string block(int timeBytes) {
  std::string out = "TZif2" + std::string(15, '\0');
  for (const std::uint32_t count : {0u, 0u, 0u, 1u, 1u, 4u}) putBigEndian(out, count, 4);
  putBigEndian(out, 0, timeBytes);     // the transition
  out += '\0';                         // to type 0
  putBigEndian(out, 0, 4);             // its offset from UT
  out += std::string_view("\0\0", 2);  // not DST; its abbreviation at 0
  out += std::string_view("UTC\0", 4);
  return out;
}

}  // namespace

ZoneFile::ZoneFile(std::size_t nameLength) {
  std::string path = (std::filesystem::temp_directory_path() / "flipbook-zone-XXXXXX").string();
  const int fd = mkstemp(path.data());
  if (fd < 0) return;
  const std::string zone = block(4) + block(8) + "\n" + std::string(nameLength, 'A') + "0\n";
  const bool written = write(fd, zone.data(), zone.size()) == ssize_t(zone.size());
  close(fd);
  if (written) {
    path_ = path;
  } else {
    unlink(path.c_str());
  }
}

ZoneFile::~ZoneFile() {
  if (!path_.empty()) unlink(path_.c_str());
}

}  // namespace support
