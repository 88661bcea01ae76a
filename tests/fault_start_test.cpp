// The service started as a careless host may start it: in a zone whose rule is slow to apply.
// The real binary, raw sockets, counts read from /proc.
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

  // A sanitizer in the service reports on its standard error, which only the test reads.
  void TearDown() override {
    if (!service_) return;
    const std::string errors = service_->errors();
    for (const std::string_view report : {"Sanitizer", "runtime error:"}) {
      const auto at = errors.find(report);
      EXPECT_EQ(at, std::string::npos) << errors.substr(at == std::string::npos ? 0 : at, 3000);
    }
  }

  void start(Launch launch) {
    service_ = std::make_unique<Service>(std::move(launch));
    ASSERT_TRUE(service_->waitUntilServing());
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

}  // namespace
