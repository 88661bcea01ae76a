/*
 * Parses the text into calendar fields and measures its distance from the system clock, past or
 * future alike.
 */
#include "tests/support/utc.hpp"

#include <cstdlib>
#include <ctime>
#include <regex>

namespace support {

long secondsFromNow(const std::string& text) {
  static const std::regex utc(R"((\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)Z)");
  std::smatch match;
  if (!std::regex_match(text, match, utc)) return 1'000'000;
  std::tm time{};
  // tm counts years from 1900 and months from 0: 2024-03 becomes 124 and 2.
  time.tm_year = std::stoi(match[1]) - 1900;
  time.tm_mon = std::stoi(match[2]) - 1;
  time.tm_mday = std::stoi(match[3]);
  time.tm_hour = std::stoi(match[4]);
  time.tm_min = std::stoi(match[5]);
  time.tm_sec = std::stoi(match[6]);
  // timegm reads the fields as UTC whatever the local time zone.
  return std::labs(static_cast<long>(timegm(&time) - std::time(nullptr)));
}

}  // namespace support
