// The service's log on its standard error: which entries, their format, quoted names, and
// stack traces at a chosen statement.
#include <cctype>
#include <ctime>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/constants.hpp"
#include "tests/support/log_entries.hpp"
#include "tests/support/replies.hpp"
#include "tests/support/request.hpp"
#include "tests/support/service_test.hpp"
#include "tests/support/utc.hpp"
#include "tests/support/wait.hpp"
#include "tests/support/wire.hpp"

namespace {

using namespace support;

class LogEntries : public ServiceTest {};

// Plays a stream to its second frame, then leaves.
void playTwoFrames(std::string_view name) {
  Client client;
  Wire wire(client);
  ASSERT_TRUE(client.send(request("GET", "/" + std::string(name))));
  ASSERT_TRUE(wire.head() && wire.chunk() && wire.chunk());
}

TEST_F(LogEntries, LogsTheFrameSourceOnceForEveryRequestRoutedToTheStream) {
  for (const auto& text : {request("GET", "/parrot", browserAgent), request("GET", "/nonesuch"),
                           request("GET", "/list"), request("GET", "/"), request("POST", "/parrot"),
                           request("GET", "//parrot"), request("GET", "/parrot/"),
                           request("OPTIONS", "*"), request("HEAD", "/clock")}) {
    ASSERT_TRUE(ask(text)) << text;
  }
  playTwoFrames("clock");
  ASSERT_TRUE(eventually([&] { return flipbook.streamsEnded() == 1; }, 1s));
  EXPECT_EQ(messagesStarting(flipbook.errors(), frameSource),
            (std::vector<std::string>{"parrot", "nonesuch", "clock"}));
}

TEST_F(LogEntries, QuotesALoggedNameSoThatEveryEntryStaysOneLineAndReadsBack) {
  const std::pair<std::string, std::string> names[] = {
      {"a%0Ab", R"(a\nb)"},
      {"a%5Cnb", R"(a\\nb)"},
      {"%0D%0A", R"(\r\n)"},
      {"a%09b", R"(a\tb)"},
      {"a%1B%5B2Jb", R"(a\x1b[2Jb)"},
      {"a%00b", R"(a\x00b)"},
      {"a%7Fb", R"(a\x7fb)"},
      {"a%C2%85b%E2%80%A8c", R"(a\xc2\x85b\xe2\x80\xa8c)"},
      {"a%85b%9B", R"(a\x85b\x9b)"},
      {std::string(5000, 'a'), std::string(1024, 'a') + R"(\[3976 bytes left out])"},
      {"%C3%A9t%C3%A9", "\u00e9t\u00e9"}};
  std::vector<std::string> logged;
  for (const auto& [encoded, quoted] : names) {
    SCOPED_TRACE(encoded.substr(0, 40));
    const auto reply = ask(request("GET", "/" + encoded));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
    EXPECT_TRUE(std::regex_match(reply->body, notFoundBody));
    logged.push_back(quoted);
  }
  ASSERT_TRUE(flipbook.waitForError(std::string(frameSource) + std::rbegin(names)->second + "\n"));
  const std::string errors = flipbook.errors();
  EXPECT_EQ(messagesStarting(errors, frameSource), logged);
  for (const auto line : logLines(errors)) EXPECT_TRUE(parseEntry(line)) << line;
}

TEST_F(LogEntries, WritesEntriesInTheLogFormat) {
  playTwoFrames("parrot");
  ASSERT_TRUE(eventually([&] { return flipbook.streamsEnded() == 1; }, 1s));
  const std::string errors = flipbook.errors();
  ASSERT_TRUE(errors.ends_with('\n'));
  const auto lines = logLines(errors);
  const std::pair<std::string, std::string> expected[] = {
      {std::string(serving), "main.cpp"},
      {std::string(frameSource) + "parrot", "service.cpp"},
      {std::string(stoppedListening), "service.cpp"}};
  ASSERT_EQ(lines.size(), std::size(expected)) << errors;
  std::vector<int> lineNumbers;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const auto entry = parseEntry(lines[i]);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->severity, 'I');
    EXPECT_EQ(entry->message, expected[i].first);
    EXPECT_EQ(entry->file, expected[i].second);
    EXPECT_GT(entry->line, 0);
    lineNumbers.push_back(entry->line);
    EXPECT_EQ(entry->pid, fmt::format("{:>7}", flipbook.pid()));
    // The service runs in UTC, so its local time is the test's UTC time.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const int year = utc.tm_year + 1900;
    const std::string stamp =
        fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", year, entry->month, entry->day,
                    entry->hour, entry->minute, entry->second);
    EXPECT_LE(secondsFromNow(stamp), 10) << stamp;
  }
  EXPECT_NE(lineNumbers[1], lineNumbers[2]) << "two statements of one file logged as one place";
}

// Where the service logs "Serving..." and a frame source, from the entries of a run of its own.
std::pair<Entry, Entry> placesOfServingAndFrameSource() {
  Service flipbook;
  EXPECT_TRUE(flipbook.waitUntilServing());
  EXPECT_TRUE(ask(request("GET", "/first")));
  EXPECT_TRUE(flipbook.waitForError("] Frame source first\n"));
  const auto entries = entriesOf(flipbook.errors());
  if (entries.size() != 2) {
    ADD_FAILURE() << "not two entries:\n" << flipbook.errors();
    return {};
  }
  return {entries[0], entries[1]};
}

TEST(ServiceLog, AppendsAStackTraceOnlyToTheEntryAtTheChosenLine) {
  const auto [servingEntry, frameSourceEntry] = placesOfServingAndFrameSource();
  ASSERT_EQ(servingEntry.message, serving);
  ASSERT_EQ(frameSourceEntry.message, "Frame source first");
  const std::string servingAt = fmt::format("{}:{}", servingEntry.file, servingEntry.line);
  const std::string frameSourceAt =
      fmt::format("{}:{}", frameSourceEntry.file, frameSourceEntry.line);
  std::string otherCase = frameSourceAt;
  otherCase[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(otherCase[0])));
  struct Case {
    std::string at;
    std::vector<std::string> traced;  // messages of the entries followed by a trace
  };
  const Case cases[] = {
      {frameSourceAt, {"Frame source first"}},
      {servingAt, {std::string(serving)}},
      {"./" + frameSourceAt, {}},
      {otherCase, {}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.at);
    Service flipbook({.arguments = {"-log_backtrace_at=" + each.at}});
    ASSERT_TRUE(flipbook.waitUntilServing());
    ASSERT_TRUE(ask(request("GET", "/first")));
    ASSERT_TRUE(ask(request("GET", "/second")));
    // The second entry follows the whole first one, trace and all.
    ASSERT_TRUE(flipbook.waitForError("] Frame source second\n"));
    const std::string errors = flipbook.errors();
    const auto lines = logLines(errors);
    std::vector<std::string> traced;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      const auto entry = parseEntry(lines[i]);
      if (!entry || entry->message == "Frame source second") continue;
      std::size_t frames = 0;
      static const std::regex frame(R"( ?\d+# .*)");
      for (std::size_t next = i + 1; next < lines.size() && !parseEntry(lines[next]); ++next) {
        EXPECT_TRUE(std::regex_match(std::string(lines[next].substr(0, 8)), frame)) << lines[next];
        ++frames;
      }
      if (frames > 0) traced.push_back(entry->message);
    }
    EXPECT_EQ(traced, each.traced);
  }
}

}  // namespace
