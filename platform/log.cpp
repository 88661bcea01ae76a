/*
 * Turns a message into one log entry, made of a header (severity letter, local time, process id,
 * source position) and the text, and hands it to the standard error writer in a single call.
 * write() stamps the current time, while header() builds the same prefix for a time the caller
 * supplies. A fatal entry ends the process once it has been handed over.
 */
#include "platform/log.hpp"

#include <chrono>
#include <ctime>
#include <unistd.h>

#include <boost/stacktrace.hpp>

#include "platform/standard_error.hpp"

namespace platform::log {

namespace {

const pid_t processId = ::getpid();

// Set while options are parsed, before any other thread starts; only read afterwards.
std::string backtraceFile;
long long backtraceLine = 0;

char letterOf(Severity severity) {
  switch (severity) {
    case Severity::info:
      return 'I';
    case Severity::warning:
      return 'W';
    case Severity::error:
      return 'E';
    case Severity::fatal:
      return 'F';
  }
  return '?';
}

void appendHeader(fmt::memory_buffer& out, Severity severity, long long microseconds,
                  std::string_view file, int line) {
  // Whole seconds feed the calendar fields and the remainder becomes the six-digit fraction:
  // 5'000'042 gives 5 seconds and .000042.
  const std::time_t seconds = static_cast<std::time_t>(microseconds / 1'000'000);
  std::tm local{};
  localtime_r(&seconds, &local);
  fmt::format_to(std::back_inserter(out), "{}{:02}{:02} {:02}:{:02}:{:02}.{:06} {:>7} {}:{}] ",
                 letterOf(severity), local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                 local.tm_sec, microseconds % 1'000'000, processId, file, line);
}

long long microsecondsNow() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string header(Severity severity, long long microsecondsSinceEpoch, std::string_view file,
                   int line) {
  fmt::memory_buffer out;
  appendHeader(out, severity, microsecondsSinceEpoch, file, line);
  return fmt::to_string(out);
}

void write(Severity severity, std::string_view file, int line, std::string_view message) {
  fmt::memory_buffer entry;
  appendHeader(entry, severity, microsecondsNow(), file, line);
  entry.append(message);
  if (!message.ends_with('\n')) entry.push_back('\n');
  // The cheap line comparison comes first. The trace joins the same buffer, so it cannot be
  // separated from its entry.
  if (line == backtraceLine && file == backtraceFile) {
    const std::string trace = boost::stacktrace::to_string(boost::stacktrace::stacktrace());
    entry.append(trace);
  }
  standard_error::write({entry.data(), entry.size()});
  // _exit runs no static destructors or atexit handlers, which other threads could still depend
  // on; the entry has already been passed on by now.
  if (severity == Severity::fatal) ::_exit(255);
}

void setBacktraceAt(std::string_view file, long long line) {
  backtraceFile = file;
  backtraceLine = line;
}

std::string escapeControls(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\t':
        escaped += "\\t";
        break;
      default:
        // The cast keeps bytes from 0x80 up, negative where char is signed, out of the control
        // range, so UTF-8 text passes unchanged. Escape (27) becomes \x1b.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          fmt::format_to(std::back_inserter(escaped), "\\x{:02x}", static_cast<unsigned char>(c));
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}

}  // namespace platform::log
