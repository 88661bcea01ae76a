#pragma once

#include <string_view>

#include <fmt/format.h>

#include "platform/base/log_entry.hpp"

// A levelled log on standard error, one entry a write (see log_entry.hpp for its form). Entries
// are queued and written by a thread of their own (see log_writer.hpp), so logging never waits
// for the log's reader.
namespace platform::log {

/// Writes one entry; a fatal entry then ends the process with status 255, once it and all
/// before it are written, or after a few seconds of a reader that does not read.
void write(Severity severity, std::string_view file, int line, std::string_view message);

/// Appends a stack trace to the entry of the statement at file:line (a base name).
void setBacktraceAt(std::string_view file, long long line);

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
