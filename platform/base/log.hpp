#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <fmt/format.h>

// A levelled log on standard error. Every entry is one write: a severity letter, MMDD,
// hh:mm:ss.uuuuuu local time, the process id, file:line, "] " and the message. Entries are
// queued and written by a thread of their own (see log_writer.hpp), so logging never waits for
// the log's reader.
namespace platform::log {

enum class Severity { info, warning, error, fatal };

/// The base name of a source path, as entries show it.
constexpr std::string_view baseName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

/// Writes one entry; a fatal entry then ends the process with status 255, once it and all
/// before it are written, or after a few seconds of a reader that does not read.
void write(Severity severity, std::string_view file, int line, std::string_view message);

/// Formats the entry header for a moment given as microseconds since the epoch.
std::string header(Severity severity, long long microsecondsSinceEpoch, std::string_view file,
                   int line);

/// The whole entry of `message` logged now at file:line, without a stack trace.
std::string entry(Severity severity, std::string_view file, int line, std::string_view message);

/// Appends a stack trace to the entry of the statement at file:line (a base name).
void setBacktraceAt(std::string_view file, long long line);

/// How much of a text from outside an entry quotes, counted as it is written, escapes and all.
constexpr std::size_t maxQuotedBytes = 1024;

/// Text from outside as an entry quotes it. Escaped, so that no two texts log alike and none
/// can break an entry or reach a terminal: a backslash as \\, LF, CR and TAB as \n, \r and \t,
/// and as \xNN each byte of another C0 control, DEL, a C1 control (U+0080-U+009F), U+2028,
/// U+2029, or of anything that is not well-formed UTF-8; other UTF-8 passes. Past
/// maxQuotedBytes, whole characters only and then a marker no text yields: "\[N bytes left
/// out]", N the bytes of `text` not shown.
std::string quote(std::string_view text);

template <typename... Args>
void format(Severity severity, std::string_view file, int line, fmt::format_string<Args...> text,
            Args&&... args) {
  fmt::memory_buffer message;
  fmt::format_to(std::back_inserter(message), text, std::forward<Args>(args)...);
  write(severity, file, line, {message.data(), message.size()});
}

}  // namespace platform::log

/// LOG(info, "Frame source {}", name): one entry at the given severity.
#define LOG(severity, ...)                                     \
  ::platform::log::format(::platform::log::Severity::severity, \
                          ::platform::log::baseName(__FILE__), __LINE__, __VA_ARGS__)
