#include "platform/base/log_entry.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/base/utf8.hpp"

namespace platform::log {

namespace {

const pid_t processId = ::getpid();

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

// "MMDD hh:mm:ss" of one second in local time, kept by each thread. Converting to local time
// takes the C library's one zone lock, which every thread shares, and may be slow (a long zone
// rule is parsed again on each call): a thread does it once a second at most.
struct SecondStamp {
  std::time_t second;
  std::array<char, 13> text;
  bool known;
};
thread_local SecondStamp lastSecond{};

std::string_view localStamp(std::time_t second) {
  if (!lastSecond.known || lastSecond.second != second) {
    std::tm local{};
    localtime_r(&second, &local);
    fmt::format_to_n(lastSecond.text.data(), lastSecond.text.size(), "{:02}{:02} {:02}:{:02}:{:02}",
                     local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    lastSecond.second = second;
    lastSecond.known = true;
  }
  return {lastSecond.text.data(), lastSecond.text.size()};
}

void appendHeader(fmt::memory_buffer& out, Severity severity, long long microseconds,
                  std::string_view file, int line) {
  const std::time_t seconds = static_cast<std::time_t>(microseconds / 1'000'000);
  fmt::format_to(std::back_inserter(out), "{}{}.{:06} {:>7} {}:{}] ", letterOf(severity),
                 localStamp(seconds), microseconds % 1'000'000, processId, file, line);
}

long long microsecondsNow() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void appendEntry(fmt::memory_buffer& out, Severity severity, std::string_view file, int line,
                 std::string_view message) {
  appendHeader(out, severity, microsecondsNow(), file, line);
  out.append(message);
  // An empty message gets its line feed too, since ends_with is false for it.
  if (!message.ends_with('\n')) out.push_back('\n');
}

// Appends the character of outside text at `at`, escaped if some reader could take it for a
// line break or a terminal control, and returns how many bytes it takes. Not well-formed UTF-8
// is escaped byte by byte: an 8-bit reader takes a lone 85 for NEL and 9B for CSI.
std::size_t appendCharacter(std::string& out, std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const auto escapeBytes = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      fmt::format_to(std::back_inserter(out), "\\x{:02x}", byte(i));
    return count;
  };
  const unsigned char lead = byte(0);
  switch (lead) {
    case '\\':
      out += "\\\\";
      return 1;
    case '\n':
      out += "\\n";
      return 1;
    case '\r':
      out += "\\r";
      return 1;
    case '\t':
      out += "\\t";
      return 1;
  }
  if (lead < 0x20 || lead == 0x7f) return escapeBytes(1);
  if (lead < 0x80) {
    out += static_cast<char>(lead);
    return 1;
  }
  const std::size_t length = utf8::sequenceLength(text, at);
  if (length == 0) return escapeBytes(1);
  const bool c1 = utf8::isC1Control(text, at);
  const bool separator = lead == 0xe2 && byte(1) == 0x80 && (byte(2) == 0xa8 || byte(2) == 0xa9);
  if (c1 || separator) return escapeBytes(length);
  out.append(text.substr(at, length));
  return length;
}

}  // namespace

std::string header(Severity severity, long long microsecondsSinceEpoch, std::string_view file,
                   int line) {
  fmt::memory_buffer out;
  appendHeader(out, severity, microsecondsSinceEpoch, file, line);
  return fmt::to_string(out);
}

std::string entry(Severity severity, std::string_view file, int line, std::string_view message) {
  fmt::memory_buffer out;
  appendEntry(out, severity, file, line, message);
  return fmt::to_string(out);
}

std::string quote(std::string_view text) {
  std::string quoted;
  quoted.reserve(std::min(text.size(), maxQuotedBytes) + 32);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t before = quoted.size();
    const std::size_t length = appendCharacter(quoted, text, at);
    // The character is appended first and taken back if it overshoots, so no escape or sequence is
    // cut. With 1023 bytes written, a two-byte character makes 1025 and is undone; a plain letter
    // makes 1024 and stays.
    if (quoted.size() > maxQuotedBytes) {
      quoted.resize(before);
      break;
    }
    at += length;
  }
  if (at < text.size()) {
    // `at` still points at the character taken back, so that one is counted: 1030 plain letters
    // give 1024 of them and \[6 bytes left out].
    fmt::format_to(std::back_inserter(quoted), "\\[{} bytes left out]", text.size() - at);
  }
  return quoted;
}

}  // namespace platform::log
