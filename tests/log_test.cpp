// The log entry format, one write per entry, fatal entries and stack traces.
#include "platform/log.hpp"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <regex>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Captures what the process writes to standard error while it lives.
class StandardErrorCapture {
 public:
  StandardErrorCapture() {
    int ends[2];
    EXPECT_EQ(pipe2(ends, O_NONBLOCK), 0);
    saved_ = dup(STDERR_FILENO);
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
    readEnd_ = ends[0];
  }
  ~StandardErrorCapture() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(readEnd_);
  }
  std::string text() {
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
  EXPECT_EXIT(LOG(fatal, "listen tcp :8080: bind: Address already in use"),
              testing::ExitedWithCode(255), "^F[0-9]{4} .*] listen tcp :8080: bind: Address");
}

TEST(EscapeControls, KeepsOutsideTextOnOneLine) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"parrot", "parrot"},
      {"a\nI0101 forged", "a\\nI0101 forged"},
      {"\r\t\x1b[2J", "\\r\\t\\x1b[2J"},
      {std::string_view("\0\x7f", 2), "\\x00\\x7f"},
      {"caf\xc3\xa9 \\n", "caf\xc3\xa9 \\n"},
  };
  for (const auto& [text, escaped] : cases) {
    EXPECT_EQ(platform::log::escapeControls(text), escaped);
  }
}

}  // namespace
