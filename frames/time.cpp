#include <array>
#include <cstdlib>
#include <ctime>

#include <fmt/format.h>

#include "frames/frames.hpp"

namespace frames {

namespace {

// RFC 3339 with whole seconds in the host's zone: glibc follows TZ (UTC when it is empty or
// cannot be loaded) and otherwise the system's zone file.
std::string_view formatLocalTime(std::time_t now, std::array<char, 32>& out) {
  std::tm local{};
  localtime_r(&now, &local);
  auto end =
      fmt::format_to(out.data(), "{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", local.tm_year + 1900,
                     local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  const long offsetMinutes = local.tm_gmtoff / 60;
  if (offsetMinutes == 0) {
    *end++ = 'Z';
  } else {
    const char sign = offsetMinutes < 0 ? '-' : '+';
    const long minutes = std::labs(offsetMinutes);
    end = fmt::format_to(end, "{}{:02}:{:02}", sign, minutes / 60, minutes % 60);
  }
  return {out.data(), static_cast<std::size_t>(end - out.data())};
}

}  // namespace

FrameText getClockFrame(std::int64_t) {
  std::array<char, 32> text;
  return FrameText::computed(formatLocalTime(std::time(nullptr), text));
}

std::int64_t getClockLength() { return 0; }

FrameType Clock() { return {getClockFrame, getClockLength, DefaultGetSleep()}; }

}  // namespace frames
