// The log entry format, one write per entry, fatal entries and stack traces, and how outside
// text is quoted.
#include "platform/base/log.hpp"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <random>
#include <regex>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/standard_error.hpp"
#include "platform/base/utf8.hpp"
#include "tests/support/zone_file.hpp"

namespace {

using namespace std::chrono_literals;

// Captures what the process writes to standard error while it lives.
class StandardErrorCapture {
 public:
  StandardErrorCapture() {
    platform::standard_error::flush(5s);
    int ends[2];
    EXPECT_EQ(pipe2(ends, O_NONBLOCK), 0);
    saved_ = dup(STDERR_FILENO);
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
    readEnd_ = ends[0];
  }
  ~StandardErrorCapture() {
    platform::standard_error::flush(5s);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(readEnd_);
  }
  std::string text() {
    platform::standard_error::flush(5s);
    std::string all;
    char chunk[4096];
    for (ssize_t size; (size = read(readEnd_, chunk, sizeof chunk)) > 0;) all.append(chunk, size);
    return all;
  }

 private:
  int saved_;
  int readEnd_;
};

TEST(LogHeader, ShowsSeverityDateTimePidAndPlace) {
  setenv("TZ", "UTC", 1);
  tzset();
  // 2024-03-15 14:07:09.123456789 UTC, truncated to microseconds.
  const long long moment = 1710511629123456LL;
  const std::string pid = std::to_string(getpid());
  const std::string paddedPid = std::string(7 - std::min<std::size_t>(7, pid.size()), ' ') + pid;
  using platform::log::Severity;
  EXPECT_EQ(platform::log::header(Severity::info, moment, "main.cpp", 42),
            "I0315 14:07:09.123456 " + paddedPid + " main.cpp:42] ");
  EXPECT_EQ(platform::log::header(Severity::warning, 1710511629000001LL, "a.cpp", 7),
            "W0315 14:07:09.000001 " + paddedPid + " a.cpp:7] ");
  EXPECT_EQ(platform::log::header(Severity::error, 0, "b.cpp", 1).substr(0, 22),
            "E0101 00:00:00.000000 ");
  EXPECT_EQ(platform::log::header(Severity::fatal, 0, "b.cpp", 1).front(), 'F');
}

TEST(LogHeader, ConvertsToLocalTimeOnceASecondWhateverTheRule) {
  const support::ZoneFile zone;
  ASSERT_FALSE(zone.path().empty());
  setenv("TZ", zone.path().c_str(), 1);
  tzset();
  // Under this zone's rule each conversion to local time takes tens of microseconds. A thread
  // keeps the stamp of the second it last wrote, so the entries are written on a new one.
  constexpr int entries = 10'000;
  const long long moment = 1710511629000000LL;
  std::string last;
  std::chrono::nanoseconds took{};
  std::thread([&] {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < entries; ++i) {
      last = platform::log::header(platform::log::Severity::info, moment + i, "a.cpp", 1);
    }
    took = std::chrono::steady_clock::now() - start;
  }).join();
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_TRUE(last.starts_with("I0315 14:07:09.009999 ")) << last;
  std::cout << "[ figure   ] ns per entry header under a long zone rule: " << took.count() / entries
            << std::endl;
  EXPECT_LT(took, 100ms) << entries << " entry headers";
}

TEST(LogEntry, IsOneLineEndedByOneLineFeed) {
  StandardErrorCapture capture;
  LOG(info, "Frame source {}", "parrot");
  LOG(warning, "ends with its own line feed\n");
  const std::string text = capture.text();
  const std::regex entries(
      R"(I\d{4} \d\d:\d\d:\d\d\.\d{6} [ \d]{7} log_test\.cpp:\d+\] Frame source parrot\n)"
      R"(W\d{4} \d\d:\d\d:\d\d\.\d{6} [ \d]{7} log_test\.cpp:\d+\] ends with its own line feed\n)");
  EXPECT_TRUE(std::regex_match(text, entries)) << text;
}

TEST(LogEntry, CarriesAStackTraceAtTheChosenLine) {
  StandardErrorCapture capture;
  platform::log::setBacktraceAt("log_test.cpp", __LINE__ + 1);
  LOG(info, "traced");
  LOG(info, "not traced");
  platform::log::setBacktraceAt("", 0);
  const std::string text = capture.text();
  const auto traced = text.find("] traced\n");
  const auto untraced = text.find("] not traced\n");
  ASSERT_NE(traced, std::string::npos);
  ASSERT_NE(untraced, std::string::npos);
  const std::string trace = text.substr(traced, untraced - traced);
  EXPECT_GT(std::count(trace.begin(), trace.end(), '\n'), 2) << trace;
  EXPECT_EQ(text.substr(untraced).find('\n'), text.size() - untraced - 1) << "one line only";
}

TEST(LogEntry, FatalEndsTheProcessWith255) {
  // A forked child has no writer thread: the child runs the test binary anew.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(LOG(fatal, "listen tcp :8080: bind: Address already in use"),
              testing::ExitedWithCode(255), "^F[0-9]{4} .*] listen tcp :8080: bind: Address");
}

TEST(Quote, EscapesWhatAReaderCouldTakeForALineBreakOrATerminalControl) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> cases[] = {
      {"parrot", "parrot"},
      {"a\nI0101 forged", R"(a\nI0101 forged)"},
      {"\r\t\x1b[2J", R"(\r\t\x1b[2J)"},
      {"\0\x7f"s, R"(\x00\x7f)"},
      // Each look-alike of an escape logs apart from what it looks like.
      {"caf\u00e9 \\n", "caf\u00e9 \\\\n"},
      {R"(\x1b)", R"(\\x1b)"},
      // C1 controls, NEL and CSI among them, and the line and paragraph separators.
      {"a\u0085b\u009b2J\u0080", R"(a\xc2\x85b\xc2\x9b2J\xc2\x80)"},
      {"a\u2028b\u2029", R"(a\xe2\x80\xa8b\xe2\x80\xa9)"},
      // Bytes that are not well-formed UTF-8: lone, cut short, overlong, a surrogate.
      {"\x85\x9b\xff", R"(\x85\x9b\xff)"},
      {"\xe2\x80", R"(\xe2\x80)"},
      {"\xc0\x8a\xe0\x80\xaf", R"(\xc0\x8a\xe0\x80\xaf)"},
      {"\xed\xa0\x80", R"(\xed\xa0\x80)"},
      // Well-formed UTF-8 otherwise passes, up to the separators' neighbours.
      {"\u00a0\u00e9t\u00e9 \u2027\u202f \u732b \U0001f99c",
       "\u00a0\u00e9t\u00e9 \u2027\u202f \u732b \U0001f99c"},
  };
  for (const auto& [text, quoted] : cases) {
    EXPECT_EQ(platform::log::quote(text), quoted) << text;
  }
}

// Reads a quoted text back; nothing when it holds what quoting never writes.
std::optional<std::string> unquote(std::string_view quoted) {
  std::string text;
  for (std::size_t at = 0; at < quoted.size(); ++at) {
    if (quoted[at] != '\\') {
      text += quoted[at];
      continue;
    }
    if (++at == quoted.size()) return std::nullopt;
    switch (quoted[at]) {
      case '\\':
        text += '\\';
        break;
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case 't':
        text += '\t';
        break;
      case 'x':
        if (at + 2 >= quoted.size()) return std::nullopt;
        text += static_cast<char>(std::stoi(std::string(quoted.substr(at + 1, 2)), nullptr, 16));
        at += 2;
        break;
      default:
        return std::nullopt;
    }
  }
  return text;
}

// Whether a reader could take something in `quoted` for a line break or a terminal control.
bool holdsControls(std::string_view quoted) {
  for (std::size_t at = 0; at < quoted.size(); ++at) {
    const auto byte = static_cast<unsigned char>(quoted[at]);
    if (byte < 0x20 || byte == 0x7f) return true;
    if (byte < 0x80) continue;
    const std::size_t length = platform::utf8::sequenceLength(quoted, at);
    const std::string_view character = quoted.substr(at, length);
    if (length == 0 || (byte == 0xc2 && static_cast<unsigned char>(quoted[at + 1]) < 0xa0) ||
        character == "\u2028" || character == "\u2029") {
      return true;
    }
    at += length - 1;
  }
  return false;
}

TEST(Quote, GivesEveryTextBackAndNoControlToAReader) {
  // Texts made of the bytes escapes and characters are made of, so that look-alikes abound.
  constexpr std::string_view pieces[] = {
      "\\",   "n",    "x",    "1",    "b",    "[",    "\n",     "\x1b",   "\x85",   "\xc2", "\xe2",
      "\x80", "\xa8", "\x9b", "\xf0", "\x9f", "\xa6", "\u00e9", "\u2028", "\u0085", "a"};
  std::mt19937 random(17);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1), size(0, 12);
  for (int i = 0; i < 20'000; ++i) {
    std::string text;
    for (std::size_t n = size(random); n > 0; --n) text += pieces[piece(random)];
    const std::string quoted = platform::log::quote(text);
    ASSERT_EQ(unquote(quoted), text) << quoted;
    ASSERT_FALSE(holdsControls(quoted)) << quoted;
  }
}

TEST(Quote, QuotesAtMost1KiBThenSaysHowManyBytesWereLeftOut) {
  const std::string a1023(1023, 'a'), a1024(1024, 'a');
  const std::pair<std::string, std::string> cases[] = {
      {a1024, a1024},
      {a1024 + "b", a1024 + R"(\[1 bytes left out])"},
      {std::string(1 << 20, 'a'), a1024 + R"(\[1047552 bytes left out])"},
      // An escape or a character is never cut in two.
      {a1023 + "\n", a1023 + R"(\[1 bytes left out])"},
      {std::string(1021, 'a') + "\x1b", std::string(1021, 'a') + R"(\[1 bytes left out])"},
      {std::string(1022, 'a') + "\U0001f99c", std::string(1022, 'a') + R"(\[4 bytes left out])"},
      // A text that reads as the marker is quoted as a text.
      {std::string(1000, 'a') + R"(\[5 bytes left out])",
       std::string(1000, 'a') + R"(\\[5 bytes left out])"},
  };
  for (const auto& [text, quoted] : cases) {
    EXPECT_EQ(platform::log::quote(text), quoted) << text.substr(1000, 40);
  }
}

}  // namespace
