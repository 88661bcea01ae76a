// The service started as a careless host or supervisor may start it: in a zone whose rule is
// slow to apply, and with its standard descriptors closed. The real binary, raw sockets, counts
// read from /proc.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/client.hpp"
#include "tests/support/constants.hpp"
#include "tests/support/proc.hpp"
#include "tests/support/request.hpp"
#include "tests/support/service.hpp"
#include "tests/support/stream.hpp"
#include "tests/support/wire.hpp"
#include "tests/support/zone_file.hpp"

namespace {

using namespace support;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

void report(std::string_view what, long long value) {
  std::cout << "[ figure   ] " << what << ": " << value << std::endl;
  ::testing::Test::RecordProperty(std::string(what), std::to_string(value));
}

class StartFaultTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }

  void TearDown() override {
    if (!service_) return;
    EXPECT_TRUE(service_->reportedNoSanitizerError());
  }

  void start(Launch launch) {
    service_.reset();  // the last one's port must be free first
    service_ = std::make_unique<Service>(std::move(launch));
    ASSERT_TRUE(service_->waitUntilServing());
  }

  // Every request for a name logs it: thousands of entries while a stream plays and a
  // pipelining client reads its answers, none of which may hold a byte of the log.
  void floodTheLog() {
    Client streamClient;
    Wire stream(streamClient);
    ASSERT_TRUE(streamClient.send(request("GET", "/parrot")));
    const auto streamHead = stream.head(2s);
    ASSERT_TRUE(streamHead && streamHead->status == 200);
    constexpr int logged = 5000;
    std::string pipeline;
    for (int i = 0; i < logged; ++i) pipeline += request("GET", "/nonesuch-" + std::to_string(i));
    Client flood;
    Wire answers(flood);
    std::jthread sender([&] { flood.send(pipeline); });
    int answered = 0;
    while (answered < logged) {
      const auto reply = answers.reply(5s);
      if (!reply || reply->status != 404) break;
      ++answered;
    }
    EXPECT_EQ(answered, logged) << answers.buffered().substr(0, 200);
    EXPECT_EQ(answers.buffered(), "");
    for (int frame = 0; frame < 10; ++frame) {
      const auto chunk = stream.chunk(2s);
      ASSERT_TRUE(chunk) << stream.malformed().substr(0, 200);
      EXPECT_TRUE(chunk->starts_with(clearAndHome)) << chunk->substr(0, 200);
    }
    EXPECT_FALSE(service_->waitFor(100ms)) << "the service ended";
  }

  std::unique_ptr<Service> service_;
};

// Descriptors that the service inherits from whatever started the test would skew its counts.
void closeInherited() { close_range(3, ~0u, 0); }

// `count` streams of `name`, asked for at once, each once it has begun.
std::vector<std::unique_ptr<Stream>> playing(std::string_view name, std::size_t count) {
  std::vector<std::unique_ptr<Stream>> streams;
  for (std::size_t i = 0; i < count; ++i) streams.push_back(std::make_unique<Stream>(name));
  for (auto& stream : streams) EXPECT_TRUE(stream->readFrames(1, 5s)) << name;
  return streams;
}

TEST_F(StartFaultTest, ClocksUnderASlowZoneRuleDelayNobody) {
  const ZoneFile zone;
  ASSERT_FALSE(zone.path().empty());
  start({.environment = {"TZ=" + zone.path()}, .setup = closeInherited});
  // Clocks that nobody reads play until their send buffers fill, some twenty seconds.
  constexpr std::size_t unread = 2990;
  std::vector<Client> clocks(unread);
  for (auto& clock : clocks) ASSERT_TRUE(clock.send(request("GET", "/clock")));
  ASSERT_TRUE(eventually(
      [&] { return service_->timesLogged(std::string(frameSource) + "clock") == unread; }, 10s,
      20ms));
  std::vector<std::unique_ptr<Stream>> watched = playing("clock", 10);
  std::vector<std::unique_ptr<Stream>> parrots = playing("parrot", 300);
  const std::size_t clocksWatched = watched.size();
  for (auto& parrot : parrots) watched.push_back(std::move(parrot));
  frameGaps(watched, 1s);  // what came while the others began

  milliseconds slowestList(0);
  std::jthread lister([&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      const auto start = Clock::now();
      const auto reply = ask(request("GET", "/list"));
      EXPECT_TRUE(reply && reply->status == 200);
      slowestList =
          std::max(slowestList, std::chrono::duration_cast<milliseconds>(Clock::now() - start));
      std::this_thread::sleep_for(200ms);
    }
  });
  const milliseconds processorBefore = processorTime(service_->pid());
  int clockFramesBefore = 0;
  for (std::size_t i = 0; i < clocksWatched; ++i) clockFramesBefore += watched[i]->frames();
  constexpr auto window = 3s;
  const std::vector<milliseconds> gaps = frameGaps(watched, window);
  const milliseconds processor = processorTime(service_->pid()) - processorBefore;
  lister.request_stop();
  lister.join();

  int clockFrames = -clockFramesBefore;
  for (std::size_t i = 0; i < clocksWatched; ++i) clockFrames += watched[i]->frames();
  const auto clockGap = *std::max_element(gaps.begin(), gaps.begin() + clocksWatched);
  const auto parrotGap = *std::max_element(gaps.begin() + clocksWatched, gaps.end());
  const long long clockRate = clockFrames * 1000 / (long(clocksWatched) * window / 1ms);
  report("clock frames a second", clockRate);
  report("longest ms between clock frames", clockGap.count());
  report("longest ms between parrot frames beside the clocks", parrotGap.count());
  report("longest ms for a list", slowestList.count());
  const long long framesPlayed = clockRate * long(unread + clocksWatched) * (window / 1s);
  report("processor us per clock frame, the parrots' work counted too",
         processor.count() * 1000 / std::max(1LL, framesPlayed));
  const milliseconds late = sanitized ? 200ms : 50ms;
  EXPECT_LT(clockGap, 70ms + late);
  EXPECT_LT(parrotGap, 70ms + late);
  EXPECT_LT(slowestList, late * 2);
}

// What a supervisor that closes them leaves: standard input, output and error closed, or
// standard error alone (`2>&-`); and none of the test's own descriptors.
void closeEverything() { close_range(0, ~0u, 0); }
void closeStandardError() { close_range(2, ~0u, 0); }

struct Closed {
  const char* name;
  void (*setup)();
  std::vector<int> descriptors;
};

std::string target(pid_t pid, int fd) {
  std::error_code error;
  const auto link = std::filesystem::read_symlink(
      "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error);
  return error ? "(closed)" : link.string();
}

TEST_F(StartFaultTest, StandardDescriptorsClosedAtStartNeverReachAClient) {
  const Closed cases[] = {
      {"standard input, output and error", closeEverything, {0, 1, 2}},
      {"standard error", closeStandardError, {2}},
  };
  for (const Closed& closed : cases) {
    SCOPED_TRACE(closed.name);
    start({.setup = closed.setup});
    for (const int fd : closed.descriptors) {
      EXPECT_EQ(target(service_->pid(), fd), "/dev/null") << fd;
    }
    floodTheLog();
  }
}

}  // namespace
