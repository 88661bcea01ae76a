#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What a log entry looks like, with nothing of where it goes: a severity letter, MMDD,
// hh:mm:ss.uuuuuu local time, the process id, file:line, "] " and the message.
namespace platform::log {

enum class Severity { info, warning, error, fatal };

/// The base name of a source path, as entries show it.
constexpr std::string_view baseName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

/// Formats the entry header for a moment given as microseconds since the epoch.
std::string header(Severity severity, long long microsecondsSinceEpoch, std::string_view file,
                   int line);

/// The whole entry of `message` logged now at file:line: the header, the message, and an LF
/// unless the message ends with one.
std::string entry(Severity severity, std::string_view file, int line, std::string_view message);

/// How much of a text from outside an entry quotes, counted as it is written, escapes and all.
constexpr std::size_t maxQuotedBytes = 1024;

/// Text from outside as an entry quotes it. Escaped, so that no two texts log alike and none
/// can break an entry or reach a terminal: a backslash as \\, LF, CR and TAB as \n, \r and \t,
/// and as \xNN each byte of another C0 control, DEL, a C1 control (U+0080-U+009F), U+2028,
/// U+2029, or of anything that is not well-formed UTF-8; other UTF-8 passes. Past
/// maxQuotedBytes, whole characters only and then a marker no text yields: "\[N bytes left
/// out]", N the bytes of `text` not shown.
std::string quote(std::string_view text);

}  // namespace platform::log
