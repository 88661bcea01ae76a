// The service's log on its standard error: which entries, their format, quoted names, stack
// traces at a chosen statement, and a log reader that stalls or goes away.
#include <cctype>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/constants.hpp"
#include "tests/support/log_entries.hpp"
#include "tests/support/private_network.hpp"
#include "tests/support/replies.hpp"
#include "tests/support/request.hpp"
#include "tests/support/service_test.hpp"
#include "tests/support/stream.hpp"
#include "tests/support/utc.hpp"
#include "tests/support/wait.hpp"
#include "tests/support/wire.hpp"

namespace {

using namespace support;

// For cases content with the fixture's service as it is started; the ServiceLog tests below start
// services of their own, with arguments, a setup or a blocked port.
class LogEntries : public ServiceTest {};

// Plays a stream to its second frame, then leaves.
void playTwoFrames(std::string_view name) {
  // Client and Wire are locals, so returning is what ends the connection.
  Client client;
  Wire wire(client);
  ASSERT_TRUE(client.send(request("GET", "/" + std::string(name))));
  // A failed ASSERT leaves only this helper: the caller runs on, with the failure recorded.
  ASSERT_TRUE(wire.head() && wire.chunk() && wire.chunk());
}

// The source is logged before the agent is judged or the name found, so the 417 for parrot and the
// 404 for nonesuch each leave an entry. The list, the redirect, the refused methods and paths of
// another shape leave none.
TEST_F(LogEntries, LogsTheFrameSourceOnceForEveryRequestRoutedToTheStream) {
  for (const auto& text : {request("GET", "/parrot", browserAgent), request("GET", "/nonesuch"),
                           request("GET", "/list"), request("GET", "/"), request("POST", "/parrot"),
                           request("GET", "//parrot"), request("GET", "/parrot/"),
                           request("OPTIONS", "*"), request("HEAD", "/clock")}) {
    ASSERT_TRUE(ask(text)) << text;
  }
  playTwoFrames("clock");
  // A stream's end is logged after its source, so once the end is seen the entry for clock is
  // there as well.
  ASSERT_TRUE(eventually([&] { return flipbook.streamsEnded() == 1; }, 1s));
  // The expected values are what follows the prefix in each message, in the order of the requests.
  EXPECT_EQ(messagesStarting(flipbook.errors(), frameSource),
            (std::vector<std::string>{"parrot", "nonesuch", "clock"}));
}

// Sends names percent-encoded and compares their logged form, entry by entry. Each request gets
// its 404 whatever bytes the name holds; only the log's rendering of it changes.
TEST_F(LogEntries, QuotesALoggedNameSoThatEveryEntryStaysOneLineAndReadsBack) {
  // A backslash is doubled, so a logged \n can only be a line break: a%0Ab gives a\nb, a%5Cnb
  // gives a\\nb. Control characters become hex byte by byte, also those beyond ASCII, as do bytes
  // that are not valid UTF-8, while printable letters such as é pass unchanged. Of 5,000 bytes the
  // first 1,024 are kept and the other 3,976 counted.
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
  // The log comes by a pipe of its own, so a reply in hand does not mean that its entry has been
  // read. Entries keep their order: once the last name in the table shows, all those before it are
  // in.
  ASSERT_TRUE(flipbook.waitForError(std::string(frameSource) + std::rbegin(names)->second + "\n"));
  const std::string errors = flipbook.errors();
  EXPECT_EQ(messagesStarting(errors, frameSource), logged);
  // A name that broke its line would leave a remainder that does not parse as an entry.
  for (const auto line : logLines(errors)) EXPECT_TRUE(parseEntry(line)) << line;
}

// Three entries are expected from a run with one stream: the start, the stream's source and its
// end, in that order and with nothing between them.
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
  // Asserted, not just expected, because the loop uses the index of each line to look up its
  // expected message and file.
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
    // The process id is right-aligned in seven columns, so 1234 is logged with three spaces before
    // it.
    EXPECT_EQ(entry->pid, fmt::format("{:>7}", flipbook.pid()));
    // The service runs in UTC, so its local time is the test's UTC time.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The year in the stamp comes from the test's clock, the other fields from the entry. tm_year
    // counts from 1900, so 125 stands for 2025.
    const int year = utc.tm_year + 1900;
    const std::string stamp =
        fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", year, entry->month, entry->day,
                    entry->hour, entry->minute, entry->second);
    EXPECT_LE(secondsFromNow(stamp), 10) << stamp;
  }
  // Entries 1 and 2 both come from service.cpp, so equal numbers would mean that the line logged
  // is not the statement's own.
  EXPECT_NE(lineNumbers[1], lineNumbers[2]) << "two statements of one file logged as one place";
}

// Where the service logs "Serving..." and a frame source, from the entries of a run of its own.
std::pair<Entry, Entry> placesOfServingAndFrameSource() {
  // A local, so this run is over before the caller starts the next service on the same port.
  Service flipbook;
  // EXPECT and not ASSERT, since an ASSERT returns without a value and this function has to return
  // a pair.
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

// The places are learned from a first run, so the logging statements may move without a change
// here. Each later run names one place on its command line and must trace the entries logged there
// alone.
TEST(ServiceLog, AppendsAStackTraceOnlyToTheEntryAtTheChosenLine) {
  const auto [servingEntry, frameSourceEntry] = placesOfServingAndFrameSource();
  ASSERT_EQ(servingEntry.message, serving);
  ASSERT_EQ(frameSourceEntry.message, "Frame source first");
  const std::string servingAt = fmt::format("{}:{}", servingEntry.file, servingEntry.line);
  const std::string frameSourceAt =
      fmt::format("{}:{}", frameSourceEntry.file, frameSourceEntry.line);
  // Differs from the true place only in its first letter, such as Service.cpp for service.cpp:
  // file names are matched by case. The cast is needed because toupper is undefined for a negative
  // char.
  std::string otherCase = frameSourceAt;
  otherCase[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(otherCase[0])));
  struct Case {
    std::string at;
    std::vector<std::string> traced;  // messages of the entries followed by a trace
  };
  // The place must be given just as the entry shows it; a leading ./ or another case matches
  // nothing, and then no entry is traced.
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
      // The second request is logged by the same statement as the first, so it may have a trace of
      // its own that is not wholly read yet. It serves only as an end mark and is left out, as are
      // lines that are not entries.
      if (!entry || entry->message == "Frame source second") continue;
      std::size_t frames = 0;
      static const std::regex frame(R"( ?\d+# .*)");
      // A trace has no end mark: it runs from the line after its entry to the next line that
      // parses as an entry.
      for (std::size_t next = i + 1; next < lines.size() && !parseEntry(lines[next]); ++next) {
        // Eight characters are enough for the frame number, the # and the space after it; the rest
        // of the line is not checked.
        EXPECT_TRUE(std::regex_match(std::string(lines[next].substr(0, 8)), frame)) << lines[next];
        ++frames;
      }
      if (frames > 0) traced.push_back(entry->message);
    }
    EXPECT_EQ(traced, each.traced);
  }
}

TEST(ServiceLog, ServesOnWhenItsLogReaderHasGone) {
  Service flipbook;
  ASSERT_TRUE(flipbook.waitUntilServing());
  // The first entry is read before the pipe is closed, so only later entries meet the broken pipe.
  ASSERT_TRUE(flipbook.waitForError(serving));
  flipbook.closeOutput();
  // Each request is logged, and each entry meets a pipe nobody reads.
  for (int i = 0; i < 5; ++i) {
    // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process, or
    // fails with EPIPE. The service must get past either and go on replying.
    const auto reply = ask(request("GET", "/gone" + std::to_string(i)));
    ASSERT_TRUE(reply) << "no reply to request " << i;
    EXPECT_EQ(reply->status, 404);
  }
  playTwoFrames("parrot");
  // The wait gives an exit status if the process ends, so running out of time is the result wanted
  // here.
  EXPECT_FALSE(flipbook.waitFor(100ms)) << "the service ended";
}

// Reads what a stream has sent so far, so that the frames counted next are new ones.
void catchUp(Stream& stream) {
  // Starting from -1 forces at least one read. The loop stops at the first 20 ms that bring no new
  // frame, which the 70 ms between live frames allow once the backlog is read.
  for (int before = -1; before != stream.frames();) {
    before = stream.frames();
    stream.readSome(1 << 20, 20ms);
  }
}

// Sends `count` logged requests, each naming a 1,000-byte source, over a few pipelining
// connections, and reads every reply; whether all came.
testing::AssertionResult flood(int count) {
  // A round is at most 12 times 25, or 300 requests, so 6,000 take 20 rounds. Replies are read
  // after each round, so no connection has more than 25 outstanding.
  constexpr int connections = 12, batch = 25;
  std::vector<Client> clients(connections);
  // The wire at an index belongs to the client at that index; the batches below follow the same
  // order.
  std::vector<Wire> wires(clients.begin(), clients.end());
  for (int sent = 0; sent < count;) {
    std::vector<int> batches;
    for (auto& client : clients) {
      std::string requests;
      // Declared outside the loop because the replies to read are counted by it: once count is
      // reached, the remaining connections of the round have 0.
      int n = 0;
      for (; n < batch && sent < count; ++n, ++sent) {
        std::string name = "flood-" + std::to_string(sent) + "-";
        // Padded to 1,000 bytes, below the 1,024 at which a logged name is cut, so every entry can
        // be checked for its full length.
        name.resize(1000, 'a');
        requests += request("GET", "/" + name);
      }
      if (!client.send(requests)) return testing::AssertionFailure() << "a send failed";
      batches.push_back(n);
    }
    for (std::size_t i = 0; i < batches.size(); ++i) {
      for (int n = 0; n < batches[i]; ++n) {
        const auto reply = wires[i].reply();
        if (!reply || reply->status != 404) {
          return testing::AssertionFailure() << "no 404 after " << sent << " requests";
        }
      }
    }
  }
  return testing::AssertionSuccess();
}

// Nothing may vanish unnoticed: after the stall, the entries written and the drops reported must
// add up to the requests logged.
TEST(ServiceLog, PlaysServesAndCountsDropsWhileItsLogReaderStalls) {
  struct Case {
    const char* name;
    void (*setup)();
  };
  // A full pipe makes a write wait in the first case and fail at once in the second, so both ways
  // of being stalled are covered.
  const Case cases[] = {
      {"blocking standard error", nullptr},
      {"non-blocking standard error",
       [] { fcntl(STDERR_FILENO, F_SETFL, fcntl(STDERR_FILENO, F_GETFL) | O_NONBLOCK); }},
  };
  // More log than the queue and a pipe hold together.
  constexpr int flooding = 6000;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    Service flipbook({.setup = each.setup});
    ASSERT_TRUE(flipbook.waitUntilServing());
    Stream stream("parrot");
    ASSERT_TRUE(stream.readFrames(2));
    // The entry for parrot is read before the pause, so it cannot be among the dropped ones and
    // upset the sum.
    ASSERT_TRUE(flipbook.waitForError("] Frame source parrot\n"));
    flipbook.pauseOutput();
    ASSERT_TRUE(flood(flooding));
    // The log is full: streams play on and new clients are served.
    catchUp(stream);
    // Five frames at 70 ms take about 350 ms, well within the limit.
    EXPECT_TRUE(stream.readFrames(5, 2s));
    const auto reply = ask(request("GET", "/stalled"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
    // Once the reader reads again, the next entry with room says how many were dropped.
    flipbook.resumeOutput();
    // The first of these entries may still find the log full, so requests are repeated, up to 20
    // with 250 ms after each. Every one counts in the sum, whether written or dropped.
    int resumed = 0;
    while (resumed < 20 && !flipbook.waitForError("] Frame source resumed\n", 250ms)) {
      ++resumed;
      ASSERT_TRUE(ask(request("GET", "/resumed")));
    }
    const std::string errors = flipbook.errors();
    static const std::regex warning(R"((\d+) log entries dropped: .*)");
    int written = 0, dropped = 0;
    for (const auto line : logLines(errors)) {
      const auto entry = parseEntry(line);
      ASSERT_TRUE(entry) << "not an entry: " << line.substr(0, 100);
      const std::string& message = entry->message;
      std::smatch match;
      if (message.starts_with("Frame source flood-")) {
        // The prefix has 13 characters and the name 1,000.
        EXPECT_EQ(message.size(), 1013u) << "cut short: " << message.substr(0, 40);
        ++written;
      } else if (message == "Frame source stalled" || message == "Frame source resumed") {
        ++written;
      } else if (entry->severity == 'W' && std::regex_match(message, match, warning)) {
        // There may be several warnings, each with its own number, so they are added up. The
        // entries for the start and for parrot match no branch and stay out of the sum.
        dropped += std::stoi(match[1]);
      }
    }
    EXPECT_GT(dropped, 0);
    // The 1 is the request for stalled. With two tries after the pause, the sum must be 6,003.
    EXPECT_EQ(written + dropped, flooding + 1 + resumed) << "each entry written or counted";
  }
}

// The trace of a fatal entry that a chosen place adds: its frames, each a line of its own.
std::size_t traceFrames(std::span<const std::string_view> lines) {
  // Counts from the front and stops at the first line that is not a frame, so the result equals
  // the number of lines only if all of them are frames.
  static const std::regex frame(R"( ?\d+# .*)");
  std::size_t frames = 0;
  while (frames < lines.size() && std::regex_match(std::string(lines[frames]), frame)) ++frames;
  return frames;
}

// The test holds the port itself, so the service logs its start and then fails. One run finds the
// place of the fatal entry, a second asks for a trace there; both must end with status 255.
TEST(ServiceLog, WritesTheFatalEntryAndItsTraceAfterAllBeforeThemAndThenEnds) {
  const int listener = listenOnPort(port);
  ASSERT_GE(listener, 0);
  Service located;
  ASSERT_EQ(located.waitFor(10s), 255);
  const auto entries = entriesOf(located.errors());
  ASSERT_EQ(entries.size(), 2u) << located.errors();
  const std::string fatalAt = fmt::format("{}:{}", entries[1].file, entries[1].line);
  Service flipbook({.arguments = {"-log_backtrace_at=" + fatalAt}});
  EXPECT_EQ(flipbook.waitFor(10s), 255);
  // The port is held until the second run has ended, as that run has to meet the same failure as
  // the first.
  close(listener);
  const std::string errors = flipbook.errors();
  const auto lines = logLines(errors);
  // Two entries and at least two frames; this also makes the fixed indexes below valid.
  ASSERT_GE(lines.size(), 4u) << errors;
  const auto first = parseEntry(lines[0]), fatal = parseEntry(lines[1]);
  ASSERT_TRUE(first && fatal) << errors;
  EXPECT_EQ(first->message, serving);
  EXPECT_EQ(fatal->severity, 'F');
  // Every line after the two entries has to be a frame, so nothing is mixed into the trace or
  // written after it.
  EXPECT_EQ(traceFrames(std::span(lines).subspan(2)), lines.size() - 2) << errors;
  EXPECT_TRUE(errors.ends_with('\n'));
}

}  // namespace
