#pragma once
// The service's log read back: its lines, and the entries among them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace support {

/// One log entry: the header fields and the message.
struct Entry {
  char severity;
  int month, day, hour, minute, second;
  std::string pid;  ///< as written, seven columns
  std::string file;
  int line;
  std::string message;
};

/// The entry a log line holds, or nothing when it is not one.
std::optional<Entry> parseEntry(std::string_view text);

/// The lines of a log; each ends in an LF, so nothing after the last one is a line.
std::vector<std::string_view> logLines(std::string_view log);

std::vector<Entry> entriesOf(std::string_view log);

/// The rest of every message that starts with `prefix`.
std::vector<std::string> messagesStarting(std::string_view log, std::string_view prefix);

}  // namespace support
