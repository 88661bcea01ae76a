#include <array>
#include <cstdint>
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

// The text of one second, kept by each thread. Converting to local time takes the C library's
// one zone lock, which every thread shares, and may be slow (a long zone rule is parsed again on
// each call): a thread does it once a second at most, however many clocks it plays.
struct SecondText {
  std::time_t second;
  std::array<char, 32> text;
  std::uint8_t size;  ///< 0 until the first second is worked out
};
thread_local SecondText lastSecond{};

std::string_view localTimeText(std::time_t now) {
  if (lastSecond.size == 0 || lastSecond.second != now) {
    lastSecond.second = now;
    lastSecond.size = static_cast<std::uint8_t>(formatLocalTime(now, lastSecond.text).size());
  }
  return {lastSecond.text.data(), lastSecond.size};
}

}  // namespace

FrameText getClockFrame(std::int64_t) {
  return FrameText::computed(localTimeText(std::time(nullptr)));
}

std::int64_t getClockLength() { return 0; }

FrameType Clock() { return {getClockFrame, getClockLength, DefaultGetSleep()}; }

}  // namespace frames
