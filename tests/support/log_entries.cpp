/*
 * Splits a log into lines, parses each against a fixed-column header and keeps those that fit, so
 * stray output between entries is skipped without an error. Callers can then filter the messages
 * by prefix.
 */
#include "tests/support/log_entries.hpp"

#include <cctype>
#include <regex>

#include "tests/support/text.hpp"

namespace support {

std::optional<Entry> parseEntry(std::string_view text) {
  // Reads exactly `count` digits, or nothing if one is not a digit or the text is too short.
  const auto digits = [&](std::size_t at, std::size_t count) -> std::optional<int> {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  // Columns: severity 0, month 1, day 3, hour 6, minute 9, second 12, microseconds 15, pid 22,
  // file 30. The size test comes first, since it makes the fixed indexing valid.
  if (text.size() < 31 || std::string_view("IWEF").find(text[0]) == std::string_view::npos ||
      text[5] != ' ' || text[8] != ':' || text[11] != ':' || text[14] != '.' || text[21] != ' ' ||
      text[29] != ' ' || !digits(15, 6)) {
    return std::nullopt;
  }
  const auto month = digits(1, 2), day = digits(3, 2), hour = digits(6, 2), minute = digits(9, 2),
             second = digits(12, 2);
  if (!month || !day || !hour || !minute || !second) return std::nullopt;
  const std::string pid(text.substr(22, 7));
  if (!std::regex_match(pid, std::regex(R"( *\d+)"))) return std::nullopt;
  const auto location = text.substr(30);
  const auto colon = location.find(':');
  const auto close = location.find("] ");
  // At least one character must stand between the colon and the bracket. In "a.cpp:7] hi" the
  // colon is at 5 and the bracket at 7, so the line number is one digit at column 36 and the
  // message starts at 9 within the location.
  if (colon == std::string_view::npos || close == std::string_view::npos || close < colon + 2 ||
      location.substr(0, colon).find_first_of("/ ") != std::string_view::npos) {
    return std::nullopt;
  }
  const auto line = digits(30 + colon + 1, close - colon - 1);
  if (!line) return std::nullopt;
  Entry entry{text[0], *month, *day, *hour, *minute, *second, pid, {}, *line, {}};
  entry.file = location.substr(0, colon);
  entry.message = location.substr(close + 2);
  return entry;
}

std::vector<std::string_view> logLines(std::string_view log) {
  // Without this, the final LF would leave an empty last line.
  if (log.ends_with('\n')) log.remove_suffix(1);
  if (log.empty()) return {};
  return linesOf(log);
}

std::vector<Entry> entriesOf(std::string_view log) {
  std::vector<Entry> entries;
  for (const auto line : logLines(log)) {
    if (auto entry = parseEntry(line)) entries.push_back(std::move(*entry));
  }
  return entries;
}

std::vector<std::string> messagesStarting(std::string_view log, std::string_view prefix) {
  std::vector<std::string> found;
  for (const auto& entry : entriesOf(log)) {
    if (entry.message.starts_with(prefix)) found.push_back(entry.message.substr(prefix.size()));
  }
  return found;
}

}  // namespace support
