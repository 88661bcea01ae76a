// The service under clients that misbehave and under short resources: the real binary, raw
// sockets, counts read from /proc, from the kernel's socket diagnostics and from its log.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/http/limits.hpp"
#include "tests/support/catalogue.hpp"
#include "tests/support/client.hpp"
#include "tests/support/constants.hpp"
#include "tests/support/proc.hpp"
#include "tests/support/request.hpp"
#include "tests/support/service.hpp"
#include "tests/support/sockets.hpp"
#include "tests/support/stream.hpp"
#include "tests/support/text.hpp"
#include "tests/support/wait.hpp"
#include "tests/support/wire.hpp"

namespace {

using namespace support;

// Sanitizer runtimes keep freed memory in quarantine, so resident sizes say nothing there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

/// Raises this process's soft open-file limit to its hard limit.
void raiseOwnFileLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

/// Random bytes, the same ones for the same seed.
std::string randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xff);
  return bytes;
}

void report(std::string_view what, long long value) {
  std::cout << "[ figure   ] " << what << ": " << value << std::endl;
  ::testing::Test::RecordProperty(std::string(what), std::to_string(value));
}

class FaultTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { raiseOwnFileLimit(); }

  void TearDown() override {
    if (!service_) return;
    EXPECT_TRUE(service_->reportedNoSanitizerError());
  }

  // Starts the service and plays one stream to its end. The service sets up each of its event
  // loops when it first hands it a connection, so unless `coldLoops`, every loop gets one
  // before anything is counted.
  void startService(void (*setup)() = nullptr, bool coldLoops = false,
                    std::vector<std::string> environment = {}) {
    service_.reset();
    service_ = std::make_unique<Service>(Launch{.environment = environment, .setup = setup});
    ASSERT_TRUE(service_->waitUntilServing());
    for (unsigned i = 0; !coldLoops && i < 2 * std::thread::hardware_concurrency(); ++i) {
      Client client;
      client.send(request("GET", "/list"));
      ASSERT_TRUE(Wire(client).until("]}"));
    }
    {
      Stream warmUp("parrot");
      ASSERT_TRUE(warmUp.readFrames(1));
    }
    ASSERT_TRUE(streamsEndedReach(1));
    std::this_thread::sleep_for(100ms);  // the connections above are closed on the service's side
    baseline_ = descriptors();
  }

  // Whether the service still runs; a crash takes a moment to be seen.
  bool alive() { return !service_->waitFor(100ms); }
  std::string lastErrors() const {
    const std::string errors = service_->errors();
    return errors.substr(errors.size() - std::min<std::size_t>(errors.size(), 400));
  }

  std::size_t descriptors() const { return openDescriptors(service_->pid()); }
  long residentKilobytes() const { return support::residentKilobytes(service_->pid()); }

  bool streamsEndedReach(std::size_t count, milliseconds limit = 3s) const {
    return eventually([&] { return service_->streamsEnded() >= count; }, limit, 50ms);
  }
  bool descriptorsBackToBaseline(milliseconds limit = 3s) const {
    return eventually([&] { return descriptors() == baseline_; }, limit, 20ms);
  }

  std::unique_ptr<Service> service_;
  std::size_t baseline_ = 0;
};

// Descriptors that the service inherits from whatever started the test would skew its counts.
void closeInherited() { close_range(3, ~0u, 0); }

rlim_t childFileLimit = 0;

void closeInheritedAndLowerFileLimit() {
  closeInherited();
  const rlimit limit{childFileLimit, childFileLimit};
  setrlimit(RLIMIT_NOFILE, &limit);
}

// Whether the service's socket for `client` waits in a write: its send queue is full.
// Connections go to the loops in turn, and room is made on the loop whose connection has
// waited longest: the longest waiting of that loop, one of the first of `waiting`, closes.
bool aLoopsLongestWaitingCloses(std::vector<Client>& waiting) {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return false;
  const auto loops = std::min<std::size_t>(CPU_COUNT(&cores), waiting.size());
  return std::any_of(waiting.begin(), waiting.begin() + loops,
                     [](Client& client) { return Wire(client).closes(1s); });
}

bool blockedFor(const Client& client) {
  const auto socket = serviceSocketFor(client.localPort());
  return socket && socket->sendBuffer > 0 && socket->sending >= socket->sendBuffer;
}

TEST_F(FaultTest, OneClientsUnreadStreamsLockNobodyOut) {
  startService(closeInherited, true);
  constexpr std::size_t room = 40;
  childFileLimit = baseline_ + room;
  startService(closeInheritedAndLowerFileLimit, true);

  Stream viewer("parrot");
  ASSERT_TRUE(viewer.readFrames(1));
  // One client takes every descriptor left with streams it never reads.
  std::vector<Client> unread;
  for (std::size_t i = 0; i + 1 < room; ++i) {
    unread.emplace_back(4096);
    ASSERT_TRUE(unread.back().send(request("GET", "/parrot")));
  }
  ASSERT_TRUE(eventually(
      [&] {
        viewer.readFrames(0, 0ms);
        return std::all_of(unread.begin(), unread.end(), blockedFor);
      },
      15s, 50ms))
      << "the unread streams never filled their sockets";
  std::this_thread::sleep_for(200ms);  // and each has tried to send its next frame

  // A new list and a new stream are served at once.
  const auto start = Clock::now();
  const auto listed = ask(request("GET", "/list"));
  report("ms until a new client was served",
         std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
  EXPECT_TRUE(listed && listed->status == 200) << lastErrors();
  Stream late("parrot");
  EXPECT_TRUE(late.readFrames(1, 1s)) << lastErrors();
  EXPECT_TRUE(service_->waitForError("stalled streams", 1s));
  EXPECT_EQ(service_->errors().find(" 0 stalled streams"), std::string::npos)
      << "room is made among the stalled first: " << lastErrors();
  // Room is made among the unread streams only: both readers play on.
  EXPECT_TRUE(viewer.readFrames(2));
  EXPECT_TRUE(late.readFrames(2));
  const auto closed = std::count_if(unread.begin(), unread.end(), [](const Client& client) {
    return !serviceSocketFor(client.localPort());
  });
  report("unread streams closed to make room", closed);
  EXPECT_GE(closed, 1);
  EXPECT_TRUE(alive()) << lastErrors();
}

TEST_F(FaultTest, EveryRequestThatHasArrivedIsAnsweredWhileRoomIsMade) {
  startService(closeInherited, true);
  constexpr std::size_t room = 40;
  childFileLimit = baseline_ + room;
  startService(closeInheritedAndLowerFileLimit, true);

  // A few connections that send no whole request, then a crowd of viewers, more than there are
  // descriptors, each with a whole request: they arrive while the service is held up, so that
  // it takes many at once, as a busy service does.
  std::vector<Client> silent(4);
  for (auto& client : silent) ASSERT_TRUE(client.send("GET /list HTTP/1.1\r\n"));
  std::this_thread::sleep_for(100ms);
  kill(service_->pid(), SIGSTOP);
  std::vector<Client> viewers;
  for (std::size_t i = 0; i < 3 * room; ++i) {
    viewers.emplace_back();
    viewers.back().send(request("GET", "/list"));
  }
  kill(service_->pid(), SIGCONT);
  std::size_t answered = 0;
  for (auto& viewer : viewers) {
    const auto reply = Wire(viewer).reply(sanitized ? 10s : 3s);
    answered += reply && reply->status == 200;
  }
  report("viewers answered of 120", static_cast<long long>(answered));
  EXPECT_EQ(answered, viewers.size()) << lastErrors();
  EXPECT_TRUE(service_->waitForError("out of descriptors", 1s));
  EXPECT_TRUE(aLoopsLongestWaitingCloses(silent)) << "the longest waiting of a loop is closed";
  EXPECT_TRUE(alive()) << lastErrors();
}

// Viewers who arrive when every descriptor is taken each get a stream: as many playing
// streams close as viewers came beyond the room, chosen among those already playing, and
// none of the newcomers is closed before its first frame.
TEST_F(FaultTest, ViewersPastTheDescriptorLimitEachGetTheirFirstFrame) {
  startService(closeInherited, true);
  constexpr std::size_t room = 40;
  childFileLimit = baseline_ + room;
  startService(closeInheritedAndLowerFileLimit, true);
  constexpr std::size_t past = 30;
  std::vector<std::unique_ptr<Stream>> viewers;
  for (std::size_t i = 0; i < room + past; ++i) {
    viewers.push_back(std::make_unique<Stream>("parrot"));
    std::this_thread::sleep_for(2ms);
  }
  std::size_t framed = 0;
  for (auto& viewer : viewers) {
    viewer->readFrames(1, 2s);
    framed += viewer->frames() > 0;
  }
  report("viewers of 70 that got a frame", static_cast<long long>(framed));
  EXPECT_EQ(framed, viewers.size()) << lastErrors();
  const auto closed = std::count_if(viewers.begin(), viewers.end(), [](const auto& viewer) {
    return !serviceSocketFor(viewer->client().localPort());
  });
  report("playing streams closed to make room for 30 viewers", closed);
  EXPECT_LE(static_cast<std::size_t>(closed), past + 1);
  EXPECT_TRUE(alive()) << lastErrors();
}

TEST_F(FaultTest, SilentConnectionsMakeRoomForNewClients) {
  startService(closeInherited, true);
  constexpr std::size_t room = 40;
  childFileLimit = baseline_ + room;
  startService(closeInheritedAndLowerFileLimit, true);

  // Two streams play, and replies wait for their client to read them: none may be closed.
  std::vector<std::unique_ptr<Stream>> streams;
  for (int i = 0; i < 2; ++i) {
    streams.push_back(std::make_unique<Stream>("parrot"));
    ASSERT_TRUE(streams.back()->readFrames(1));
  }
  Client unread(4096);
  constexpr int pipelined = 2000;
  std::string lists;
  for (int i = 0; i < pipelined; ++i) lists += request("GET", "/list");
  ASSERT_TRUE(unread.send(lists));
  ASSERT_TRUE(eventually(
      [&] {
        const auto socket = serviceSocketFor(unread.localPort());
        return socket && socket->unsent > 0;
      },
      2s));
  // Connections that send no whole request take every descriptor left, and more wait.
  std::vector<Client> silent;
  for (std::size_t i = 0; i < room + 20; ++i) {
    silent.emplace_back();
    ASSERT_TRUE(silent.back().send("GET /list HTTP/1.1\r\n"));
    std::this_thread::sleep_for(1ms);  // each later than the last
  }
  ASSERT_TRUE(service_->waitForError("out of descriptors", 3s));

  Client late;
  late.send(request("GET", "/list"));
  const auto start = Clock::now();
  const auto lateReply = Wire(late).reply(sanitized ? 10s : 2s);
  report("ms until a new client was served",
         std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
  EXPECT_TRUE(lateReply && lateReply->status == 200);
  EXPECT_TRUE(service_->waitForError("connections waiting for a request", 1s)) << lastErrors();
  EXPECT_TRUE(aLoopsLongestWaitingCloses(silent)) << "the longest waiting of a loop is closed";
  for (auto& stream : streams) EXPECT_TRUE(stream->readFrames(2));
  Wire replies(unread);
  int answered = 0;
  while (answered < pipelined && replies.reply(2s)) ++answered;
  EXPECT_EQ(answered, pipelined);
  EXPECT_TRUE(alive()) << lastErrors();
}

struct Stall {
  const char* set;
  milliseconds pause;
};

TEST_F(FaultTest, AStreamWhoseClientStoppedReadingPlaysOnAtItsBeatWithNoBurst) {
  startService();
  // Small frames wait in the sockets' buffers while the client reads nothing; large ones stop
  // the stream's sends until it reads again.
  for (const Stall& stall : {Stall{"parrot", 70ms}, Stall{"dvd", 100ms}}) {
    SCOPED_TRACE(stall.set);
    Stream stream(stall.set);
    ASSERT_TRUE(stream.readFrames(3, 2s));
    std::this_thread::sleep_for(1s);
    // What the kernel held for it comes at once: then the frames come one pause apart again.
    pollfd readable{stream.client().fd(), POLLIN, 0};
    while (poll(&readable, 1, 0) > 0) stream.readSome(1 << 20, 0ms);
    std::vector<Clock::time_point> starts;
    while (starts.size() < 12 && stream.readFrames(1, 3 * stall.pause)) {
      starts.push_back(Clock::now());
    }
    ASSERT_EQ(starts.size(), 12u) << "the stream stopped";
    std::vector<milliseconds> gaps;
    for (std::size_t i = 1; i < starts.size(); ++i) {
      gaps.push_back(std::chrono::duration_cast<milliseconds>(starts[i] - starts[i - 1]));
    }
    const milliseconds shortest = *std::min_element(gaps.begin(), gaps.end());
    report(std::string("shortest ms between frames after a stall, ") + stall.set, shortest.count());
    EXPECT_GE(shortest, stall.pause / 2) << "frames came in a burst";
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    const milliseconds median = gaps[gaps.size() / 2];
    EXPECT_GE(median, stall.pause - 5ms);
    EXPECT_LE(median, stall.pause + (sanitized ? 20ms : 5ms)) << "the stream lost its beat";
  }
}

TEST_F(FaultTest, StalledClientsCostLittleAndDelayNobody) {
  startService();
  const long before = residentKilobytes();
  const auto kernelBefore = static_cast<long>(serviceSocketMemory());
  constexpr std::size_t stalledCount = 500;
  std::vector<Client> stalled;
  for (std::size_t i = 0; i < stalledCount; ++i) {
    stalled.emplace_back(4096);
    ASSERT_TRUE(stalled.back().connected() && stalled.back().send(request("GET", "/dvd"))) << i;
  }
  ASSERT_TRUE(eventually(
      [&] { return service_->timesLogged(std::string(frameSource) + "dvd") == stalledCount; }, 10s,
      20ms));
  // A frame every 100 ms: after a second every stream waits in a write that cannot finish.
  std::this_thread::sleep_for(1500ms);

  Stream reader("dvd");
  EXPECT_TRUE(reader.readFrames(1, 2s));
  const auto start = Clock::now();
  EXPECT_TRUE(reader.readFrames(10, 2s)) << "a reader among stalled clients lags";
  report("ms for 10 dvd frames beside stalled clients",
         std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());

  // The kernel holds what the stalled streams could not send: a send buffer each, which must
  // stay small whatever the host's autotuning would allow. Both ends of every connection count.
  const long kernelPerClient =
      (static_cast<long>(serviceSocketMemory()) - kernelBefore) / long(stalledCount);
  report("kernel socket bytes per stalled client", kernelPerClient);
  EXPECT_LE(kernelPerClient, 1 << 20);
  const long perClient = (residentKilobytes() - before) * 1024 / long(stalledCount);
  report("resident bytes per stalled client", perClient);
  if (!sanitized) {
    EXPECT_LE(perClient, 16 * 1024);
  }

  stalled.clear();
  EXPECT_TRUE(streamsEndedReach(1 + stalledCount, 5s));
  reader.client().reset();
  EXPECT_TRUE(streamsEndedReach(2 + stalledCount));
  EXPECT_TRUE(descriptorsBackToBaseline());
}

struct Ending {
  const char* name;
  const char* set;
  void (*before)(Stream&);  ///< what the client does while the stream plays
  void (*end)(Stream&);
  bool serviceCloses;  ///< the client still reads, so it must see the service close
};

void readOneFrame(Stream& stream) { stream.readFrames(1); }
void readPartOfFrame(Stream& stream) { stream.readSome(4096, 1s); }
void readNothing(Stream&) {}
void stall(Stream&) { std::this_thread::sleep_for(1s); }
void sendMore(Stream& stream) {
  stream.client().send(request("GET", "/list") + "and then some bytes that are not a request");
  stream.readFrames(1);
}
void sendARequest(Stream& stream) {
  stream.client().send(request("GET", "/list"));
  stream.readFrames(2);
}
void resetConnection(Stream& stream) { stream.client().reset(); }
void closeConnection(Stream& stream) { shutdown(stream.client().fd(), SHUT_RDWR); }
void halfClose(Stream& stream) { stream.client().shutdownWrite(); }

// Every way a client may leave is seen within about a pause, and logged once; the stream plays on
// whatever else the client sent until then.
TEST_F(FaultTest, EveryWayAClientLeavesEndsItsStreamOnceAndFreesItsDescriptor) {
  const Ending endings[] = {
      {"close", "parrot", readOneFrame, closeConnection, false},
      {"reset", "parrot", readOneFrame, resetConnection, false},
      {"reset mid-frame", "dvd", readPartOfFrame, resetConnection, false},
      {"close mid-frame", "dvd", readPartOfFrame, closeConnection, false},
      {"reset while the service waits in a write", "dvd", stall, resetConnection, false},
      {"close while the service waits in a write", "dvd", stall, closeConnection, false},
      {"half-close", "parrot", readOneFrame, halfClose, true},
      {"further bytes, then close", "parrot", sendMore, closeConnection, false},
      {"further bytes, then reset", "clock", sendMore, resetConnection, false},
      {"further bytes, then half-close", "parrot", sendMore, halfClose, true},
      {"a second request, then close", "parrot", sendARequest, closeConnection, false},
      {"close before the first frame", "clock", readNothing, closeConnection, false},
  };
  startService();
  long longest = 0;
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    const std::size_t ended = service_->streamsEnded();
    Stream stream(ending.set);
    ending.before(stream);
    EXPECT_EQ(service_->streamsEnded(), ended) << "the stream ended before its client left";
    const auto start = Clock::now();
    ending.end(stream);
    EXPECT_TRUE(streamsEndedReach(ended + 1, 1s));
    longest = std::max<long>(
        longest, std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
    if (ending.serviceCloses) {
      stream.readFrames(1000, 1s);
      EXPECT_TRUE(stream.closed());
    }
  }
  report("longest ms from a client's end to its stream's end", longest);
  EXPECT_TRUE(descriptorsBackToBaseline());
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(service_->streamsEnded(), 1 + std::size(endings)) << "a stream's end logged twice";
}

// The service on one core, so that it runs one loop and every connection shares it.
int childCore = -1;

void closeInheritedOnOneCore() {
  closeInherited();
  if (childCore < 0) return;
  cpu_set_t cores;
  CPU_ZERO(&cores);
  CPU_SET(childCore, &cores);
  sched_setaffinity(0, sizeof cores, &cores);
}

TEST_F(FaultTest, AnUploadingStreamDelaysNobodyOnItsLoop) {
  // The loop's delays should be the upload's alone, not those of other work on the machine.
  childCore = idlestCore();
  startService(closeInheritedOnOneCore);
  std::vector<std::unique_ptr<Stream>> neighbours;
  for (int i = 0; i < 10; ++i) {
    neighbours.push_back(std::make_unique<Stream>("parrot"));
    ASSERT_TRUE(neighbours.back()->readFrames(1));
  }
  Stream uploader("parrot");
  ASSERT_TRUE(uploader.readFrames(1));
  // Its client sends as fast as the connection takes it, from several threads, and reads
  // nothing more.
  std::atomic<long long> uploaded = 0;
  const auto send = [&](std::stop_token stop) {
    const std::string bytes(1 << 20, 'u');
    while (!stop.stop_requested()) {
      const std::size_t taken = uploader.client().offer(bytes);
      uploaded += static_cast<long long>(taken);
      pollfd room{uploader.client().fd(), POLLOUT, 0};
      if (taken == 0) poll(&room, 1, 10);
    }
  };
  std::vector<std::jthread> upload;
  for (int i = 0; i < 4; ++i) upload.emplace_back(send);
  const milliseconds gap = longestFrameGap(neighbours, 2s);
  report("longest ms between frames beside an uploading stream", gap.count());
  EXPECT_LT(gap, 70ms + (sanitized ? 60ms : 20ms));
  // The service reads none of it: the upload stops once the sockets' buffers are full, and
  // the loop spends nothing on it.
  report("bytes the uploading client sent in 2 s", uploaded);
  EXPECT_LT(uploaded, 16 << 20);
  const auto socket = serviceSocketFor(uploader.client().localPort());
  ASSERT_TRUE(socket);
  report("bytes queued at the service for the uploading client", socket->receiving);
  EXPECT_LE(socket->receiving, 512u * 1024);
  const auto start = Clock::now();
  EXPECT_TRUE(ask(request("GET", "/list")));
  const auto listed = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  report("ms for a list beside an uploading stream", listed.count());
  EXPECT_LT(listed, sanitized ? 200ms : 50ms);
  upload.clear();

  // The stream still ends when its client goes, whatever it left unread.
  const std::size_t ended = service_->streamsEnded();
  uploader.client().reset();
  EXPECT_TRUE(streamsEndedReach(ended + 1, 1s));
}

// The service's environment for a machine of 1 GiB: its stalled streams may pin 16 MiB.
std::vector<std::string> onASmallMachine() {
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  // The stand-in loads first, where AddressSanitizer expects its own runtime.
  return {
      std::string("LD_PRELOAD=") + FLIPBOOK_SMALL_MACHINE,
      std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":verify_asan_link_order=0"};
}

TEST_F(FaultTest, StalledStreamsPastTheBudgetCloseLongestStalledFirst) {
  childCore = idlestCore();
  startService(closeInheritedOnOneCore, false, onASmallMachine());
  constexpr std::size_t budget = 16u << 20;
  // A viewer who reads every frame, from start to end.
  Stream viewer("dvd");
  ASSERT_TRUE(viewer.readFrames(1));
  std::atomic<int> viewerFrames = 0;
  std::jthread watching([&](std::stop_token stop) {
    while (!stop.stop_requested() && !viewer.closed()) {
      if (viewer.readFrames(1, 200ms)) ++viewerFrames;
    }
  });
  // Clients that read nothing, a few at a time, each group once the last is stalled: together
  // they would pin half as much again as the budget, about 490 KiB each.
  constexpr std::size_t group = 5;
  constexpr std::size_t groups = (budget * 3 / 2) / (490u << 10) / group + 1;
  std::vector<Client> stalled;
  for (std::size_t g = 0; g < groups; ++g) {
    for (std::size_t i = 0; i < group; ++i) {
      stalled.emplace_back(4096);
      ASSERT_TRUE(stalled.back().send(request("GET", "/dvd")));
    }
    ASSERT_TRUE(eventually(
        [&] { return std::all_of(stalled.end() - group, stalled.end(), blockedFor); }, 5s))
        << "group " << g << " never stalled";
  }
  ASSERT_TRUE(service_->waitForError("stalled streams", 2s)) << lastErrors();
  std::this_thread::sleep_for(200ms);

  // Those that stalled first are closed, none that stalled later; those left hold no more than
  // the budget.
  std::size_t closed = 0;
  std::size_t lastClosed = 0;
  std::size_t firstOpen = stalled.size();
  std::uint64_t held = 0;
  for (std::size_t i = 0; i < stalled.size(); ++i) {
    if (const auto socket = serviceSocketFor(stalled[i].localPort())) {
      held += socket->unsent;
      firstOpen = std::min(firstOpen, i);
    } else {
      ++closed;
      lastClosed = i;
    }
  }
  EXPECT_GE(closed, 1u);
  EXPECT_LE(lastClosed / group, firstOpen / group)
      << "a stream closed before one that stalled earlier";
  report("longest stalled streams closed", static_cast<long long>(closed));
  report("bytes the stalled streams left hold unsent", static_cast<long long>(held));
  EXPECT_LE(held, budget);
  const int framesBefore = viewerFrames;
  EXPECT_TRUE(eventually([&] { return viewerFrames >= framesBefore + 3; }, 2s))
      << "the reading viewer stopped";
  EXPECT_FALSE(viewer.closed()) << "a reading viewer was closed";
  watching.request_stop();
}

// Plays `total` short streams, `inFlight` at a time: each connects, reads its first frame and
// leaves, every other one with a reset. Returns how many got their frame.
std::size_t playShortStreams(std::size_t total, std::size_t inFlight, milliseconds limit) {
  std::vector<Client> slots(std::min(total, inFlight));
  std::vector<std::string> received(slots.size());
  std::size_t opened = 0;
  std::size_t played = 0;
  const auto open = [&](std::size_t slot) {
    slots[slot] = Client();
    received[slot].clear();
    slots[slot].send(request("GET", opened % 3 == 0 ? "/clock" : "/parrot"));
    ++opened;
  };
  for (std::size_t slot = 0; slot < slots.size(); ++slot) open(slot);
  const auto end = Clock::now() + limit;
  std::vector<pollfd> ready;
  std::vector<std::size_t> slotOf;
  while (played < total && Clock::now() < end) {
    ready.clear();
    slotOf.clear();
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
      if (slots[slot].fd() < 0) continue;
      ready.push_back({slots[slot].fd(), POLLIN, 0});
      slotOf.push_back(slot);
    }
    if (ready.empty()) break;
    if (poll(ready.data(), ready.size(), 100) <= 0) continue;
    for (std::size_t i = 0; i < ready.size(); ++i) {
      if (ready[i].revents == 0) continue;
      const std::size_t slot = slotOf[i];
      received[slot] += slots[slot].receive(0ms, 4096);
      const bool gotFrame = received[slot].find(clearAndHome) != std::string::npos;
      if (!gotFrame && !slots[slot].closedByPeer()) continue;
      played += gotFrame;
      if (played % 2 == 0) {
        slots[slot].reset();
      } else {
        slots[slot].close();
      }
      if (opened < total) open(slot);
    }
  }
  return played;
}

TEST_F(FaultTest, ChurnLeavesNoGrowth) {
  startService();
  constexpr std::size_t warmUp = 2000;
  constexpr std::size_t churn = 20000;
  ASSERT_EQ(playShortStreams(warmUp, 400, 30s), warmUp);
  ASSERT_TRUE(streamsEndedReach(1 + warmUp, 5s));
  ASSERT_TRUE(descriptorsBackToBaseline());
  const long before = residentKilobytes();

  const auto start = Clock::now();
  EXPECT_EQ(playShortStreams(churn, 400, 60s), churn);
  report("ms for 20000 short streams",
         std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
  EXPECT_TRUE(streamsEndedReach(1 + warmUp + churn, 10s));
  EXPECT_TRUE(descriptorsBackToBaseline());
  report("descriptors before and after churn", static_cast<long long>(baseline_));
  const long growth = residentKilobytes() - before;
  report("resident kB grown over 20000 short streams", growth);
  // Allocator arenas settle by a few megabytes; a leak of 400 bytes a stream would show.
  if (!sanitized) {
    EXPECT_LT(growth, 8192);
  }
}

struct Outcome {
  std::string bytes;
  bool closed = false;
};

// Sends `bytes` (then ends the input if asked) while reading the answer: until the list has
// arrived when `untilList`, else until the service closes; at most `limit`.
Outcome exchange(std::string_view bytes, bool endInput, bool untilList, milliseconds limit = 3s) {
  Client client;
  Wire wire(client);
  std::thread sender([&] {
    client.send(bytes);
    if (endInput) client.shutdownWrite();
  });
  Outcome outcome;
  const auto list = untilList ? wire.until("]}", limit) : std::nullopt;
  if (!untilList) wire.closes(limit);
  outcome.bytes = list.value_or(wire.buffered());
  outcome.closed = client.closedByPeer();
  shutdown(client.fd(), SHUT_RDWR);  // frees a sender that the service no longer reads
  sender.join();
  return outcome;
}

// A list request of exactly `size` bytes, padded with header lines of at most `line` bytes.
std::string headOfSize(std::size_t size, std::size_t line = 8000) {
  std::string padding;
  std::size_t left = size - request("GET", "/list", "").size();
  for (int i = 0; left > 0; ++i) {
    std::size_t length = std::min(line, left);
    if (left - length > 0 && left - length < 32) length = left - 32;
    const std::string name = "X-Padding-" + std::to_string(i) + ": ";
    padding += name + std::string(length - name.size() - 2, 'p') + "\r\n";
    left -= length;
  }
  return request("GET", "/list", "", "HTTP/1.1", padding);
}

std::string manyHeaders(std::size_t count) {
  std::string headers;
  for (std::size_t i = 0; i < count; ++i) headers += "X-Header-" + std::to_string(i) + ": v\r\n";
  return request("GET", "/list", "", "HTTP/1.1", headers);
}

// What the service does with a head.
enum class Answer {
  list,                 ///< answers it with the list
  listOrTooLarge,       ///< answers with the list or with 431, either is right
  badRequest,           ///< answers 400 and closes
  tooLarge,             ///< answers 431 and closes
  badRequestOrSilence,  ///< closes, after a 400 if it says anything
};

struct HostileHead {
  const char* name;
  std::string bytes;
  bool endInput;
  Answer answer;
};

bool startsWithStatus(std::string_view bytes, int status) {
  return bytes.starts_with("HTTP/1.1 " + std::to_string(status) + " ");
}

TEST_F(FaultTest, HostileHeadsGetClearAnswersAndDisturbNobody) {
  constexpr std::size_t limit = platform::limits::maxHeadBytes;
  const HostileHead heads[] = {
      {"random bytes", randomBytes(4096, 1), false, Answer::badRequestOrSilence},
      {"random bytes after a request line", "GET /list HTTP/1.1\r\n" + randomBytes(4096, 2), false,
       Answer::badRequestOrSilence},
      {"truncated request line, then the end", "GET /li", true, Answer::badRequestOrSilence},
      {"truncated head, then the end", "GET /list HTTP/1.1\r\nHost: local", true,
       Answer::badRequestOrSilence},
      {"request line without a version", "GET /list\r\n\r\n", false, Answer::badRequest},
      {"control byte in the target", request("GET", "/li\x01st"), false, Answer::badRequest},
      {"head of the largest size", headOfSize(limit), false, Answer::list},
      {"head one byte larger", headOfSize(limit + 1), false, Answer::tooLarge},
      {"head of twice the largest size", headOfSize(2 * limit), false, Answer::tooLarge},
      {"one header line of 100 KiB", headOfSize(102400, 102400), false, Answer::listOrTooLarge},
      {"ten thousand headers", manyHeaders(10000), false, Answer::list},
      {"invalid percent-escape", request("GET", "/%zz"), false, Answer::badRequest},
      {"truncated percent-escape", request("GET", "/parrot%4"), false, Answer::badRequest},
      {"bare percent sign", request("GET", "/%"), false, Answer::badRequest},
      {"no Host in HTTP/1.1", "GET /list HTTP/1.1\r\n\r\n", false, Answer::badRequest},
      {"unknown major version", request("GET", "/list", curlAgent, "HTTP/3.0"), false,
       Answer::badRequest},
  };
  startService();
  milliseconds longestGap(0);
  int neighbourFrames = 0;
  std::jthread neighbour([&](std::stop_token stop) {
    Stream stream("parrot");
    auto last = Clock::now();
    while (!stop.stop_requested() && stream.readFrames(1)) {
      longestGap =
          std::max(longestGap, std::chrono::duration_cast<milliseconds>(Clock::now() - last));
      last = Clock::now();
    }
    neighbourFrames = stream.frames();
  });

  for (const HostileHead& head : heads) {
    SCOPED_TRACE(head.name);
    const Outcome outcome = exchange(head.bytes, head.endInput, head.answer == Answer::list);
    ASSERT_TRUE(alive()) << lastErrors();
    const std::string start = outcome.bytes.substr(0, 80);
    switch (head.answer) {
      case Answer::list:
        EXPECT_TRUE(startsWithStatus(outcome.bytes, 200)) << start;
        EXPECT_TRUE(outcome.bytes.ends_with("]}"));
        break;
      case Answer::listOrTooLarge:
        EXPECT_TRUE(startsWithStatus(outcome.bytes, 200) || startsWithStatus(outcome.bytes, 431))
            << start;
        break;
      case Answer::badRequest:
      case Answer::tooLarge:
        EXPECT_TRUE(outcome.closed) << "the connection stays open";
        EXPECT_TRUE(startsWithStatus(outcome.bytes, head.answer == Answer::tooLarge ? 431 : 400))
            << start;
        break;
      case Answer::badRequestOrSilence:
        EXPECT_TRUE(outcome.closed) << "the connection stays open";
        EXPECT_TRUE(outcome.bytes.empty() || startsWithStatus(outcome.bytes, 400)) << start;
        break;
    }
  }

  // A head that arrives one byte at a time.
  Client slow;
  int noDelay = 1;
  setsockopt(slow.fd(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  for (const char c : request("GET", "/parrot")) {
    slow.send(std::string_view(&c, 1));
    std::this_thread::sleep_for(1ms);
  }
  const auto slowReply = Wire(slow).until(clearAndHome, 2s);
  EXPECT_TRUE(slowReply) << "no frame";
  EXPECT_TRUE(startsWithStatus(slowReply.value_or(""), 200))
      << slowReply.value_or("").substr(0, 80);

  neighbour.request_stop();
  neighbour.join();
  EXPECT_GT(neighbourFrames, 10);
  EXPECT_LT(longestGap, 1s) << "a neighbour's frames stalled";
}

struct Smuggled {
  const char* name;
  std::string bytes;
  std::vector<int> statuses;  ///< of the answers, in order
  bool closes;                ///< whether the service ends the connection after them
};

// A request to the list with `headers` and then `body`.
std::string listWith(std::string_view headers, std::string_view body = "") {
  return request("GET", "/list", curlAgent, "HTTP/1.1", headers) + std::string(body);
}

// A chunked body whose first chunk line holds a LF in a quoted extension: a reader that ends the
// line there takes the body to end before `hidden`; one that reads the quoted string whole
// reads `hidden` as the next request.
std::string lineFeedInChunkExtension(std::string_view hidden) {
  const std::string quoted(15, 'x');
  const std::string end = "0\r\n\r\n";
  return "10;a=\"\n" + quoted + "\"\r\n" + end + std::string(16 - end.size(), 'y') + "\r\n" + end +
         std::string(hidden);
}

TEST_F(FaultTest, SmuggledRequestsGetTheStandardAnswers) {
  // Each is followed by a request that must not be read out of its body.
  const std::string next = request("GET", "/list");
  const Smuggled cases[] = {
      {"codings that end in gzip",
       listWith("Transfer-Encoding: chunked, gzip\r\n") + next,
       {400},
       true},
      {"a coding that is not chunked",
       listWith("Transfer-Encoding: xchunked\r\n") + next,
       {400},
       true},
      {"chunked twice",
       listWith("Transfer-Encoding: chunked, chunked\r\n", "0\r\n\r\n") + next,
       {400},
       true},
      {"a coding, then a length",
       listWith("Transfer-Encoding: gzip\r\nContent-Length: 4\r\n", "abcd") + next,
       {400},
       true},
      {"a length, then chunked",
       listWith("Content-Length: 4\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n") + next,
       {400},
       true},
      {"a space before the colon",
       listWith("Transfer-Encoding : chunked\r\n", "0\r\n\r\n") + next,
       {400},
       true},
      {"two lengths that differ",
       listWith("Content-Length: 1\r\nContent-Length: 2\r\n", "ab") + next,
       {400},
       true},
      {"a folded header line", listWith("X-Folded: a\r\n b\r\n") + next, {400}, true},
      {"a folded coding",
       listWith("Transfer-Encoding: gzip,\r\n chunked\r\n", "0\r\n\r\n") + next,
       {400},
       true},
      {"a bare CR in a value", listWith("X-Value: a\rb\r\n") + next, {400}, true},
      {"HTTP/1.0 with codings, kept alive",
       "GET /list HTTP/1.0\r\nConnection: keep-alive\r\nTransfer-Encoding: chunked\r\n\r\n"
       "0\r\n\r\n" +
           next,
       {200},
       true},
      {"one empty line before the request line", "\r\n" + next + next, {200, 200}, false},
      {"a chunked body, read as one",
       listWith("Transfer-Encoding: chunked\r\n", "1\r\nG\r\n0\r\n\r\n") + next,
       {200, 200},
       false},
      {"a LF in a quoted chunk extension, which a proxy takes for the line's end",
       request("POST", "/list", curlAgent, "HTTP/1.1", "Transfer-Encoding: chunked\r\n") +
           lineFeedInChunkExtension(request("GET", "http://evil.example//list")),
       {405},
       true},
      {"a NUL in a quoted chunk extension",
       listWith("Transfer-Encoding: chunked\r\n",
                std::string("1;a=\"") + '\0' + "\"\r\nG\r\n0\r\n\r\n") +
           next,
       {200},
       true},
      {"a folded trailer field",
       listWith("Transfer-Encoding: chunked\r\n", "0\r\nX-Sum: 1\r\n 2\r\n\r\n") + next,
       {200},
       true},
  };
  startService();
  for (const Smuggled& each : cases) {
    SCOPED_TRACE(each.name);
    Client client;
    Wire wire(client);
    ASSERT_TRUE(client.send(each.bytes));
    std::vector<int> statuses;
    while (const auto reply = wire.reply(statuses.size() < each.statuses.size() ? 2s : 300ms)) {
      statuses.push_back(reply->status);
    }
    EXPECT_EQ(statuses, each.statuses);
    EXPECT_EQ(wire.closes(each.closes ? 2s : 100ms), each.closes);
  }
  EXPECT_TRUE(alive()) << lastErrors();
}

struct Addressed {
  const char* name;
  std::string head;
  int status;
  bool closes;
  const char* location = nullptr;  ///< of a redirect
};

// A list request with `hostLines` in place of its Host field.
std::string listWithHosts(std::string_view hostLines) {
  return "GET /list HTTP/1.1\r\n" + std::string(hostLines) + "User-Agent: curl/8.0\r\n\r\n";
}

TEST_F(FaultTest, MisaddressedRequestsAreRefusedNeverRedirected) {
  const Addressed cases[] = {
      {"two Host fields", listWithHosts("Host: a\r\nHost: b\r\n"), 400, true},
      {"the same Host twice", listWithHosts("Host: a\r\nHost: a\r\n"), 400, true},
      {"a Host that is no host", listWithHosts("Host: a b\r\n"), 400, true},
      {"a Host with user information", listWithHosts("Host: user@a\r\n"), 400, true},
      {"the asterisk form with GET", request("GET", "*"), 400, true},
      {"the authority form with CONNECT", request("CONNECT", "evil.example:443"), 405, true},
      {"the authority form with GET", request("GET", "evil.example:443"), 400, true},
      {"a CONNECT to no authority", request("CONNECT", "evil.example"), 400, true},
      {"an absolute form whose authority is no host", request("GET", "http://user@evil.example/"),
       400, true},
      {"OPTIONS on the asterisk form", request("OPTIONS", "*"), 200, false},
      {"an empty Host", listWithHosts("Host:\r\n"), 200, false},
      {"an IP literal Host", listWithHosts("Host: [::1]:8080\r\n"), 200, false},
      {"an absolute form and another Host", request("GET", "http://a.example//list"), 301, false,
       "http://a.example/list"},
  };
  startService();
  for (const Addressed& each : cases) {
    SCOPED_TRACE(each.name);
    Client client;
    Wire wire(client);
    ASSERT_TRUE(client.send(each.head));
    const auto reply = wire.reply(2s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, each.status);
    EXPECT_EQ(reply->header("Location").value_or(""), each.location ? each.location : "");
    EXPECT_EQ(wire.closes(each.closes ? 2s : 100ms), each.closes);
  }
  EXPECT_TRUE(alive()) << lastErrors();
}

// Header lines of a head that is never finished, `size` bytes of them.
std::string paddingLines(std::size_t size) {
  std::string lines;
  for (int i = 0; lines.size() < size; ++i) {
    const std::string name = "X-Filler-" + std::to_string(i) + ": ";
    lines += name + std::string(std::min<std::size_t>(1000, size - lines.size()), 'f') + "\r\n";
  }
  return lines;
}

TEST_F(FaultTest, HeadsInFlightShareABudgetAndDisturbNobody) {
  startService();
  const long idle = residentKilobytes();
  constexpr std::size_t flooders = 2000;
  constexpr std::size_t headBytes = 1'000'000;
  constexpr std::size_t piece = 16 * 1024;
  const std::string padding = paddingLines(piece);
  std::vector<Client> clients(flooders);
  for (auto& client : clients) ASSERT_TRUE(client.send("GET /list HTTP/1.1\r\nHost: h\r\n"));

  // Each head grows a piece at a time, all of them together, until it is a megabyte or refused.
  std::size_t refused = 0;
  long peak = idle;
  for (std::size_t sent = 0; sent < headBytes; sent += padding.size()) {
    for (auto& client : clients) {
      if (client.fd() < 0) continue;
      const std::string answer = client.receive(0ms);
      if (answer.empty() && client.send(padding)) continue;
      refused += startsWithStatus(answer, 431);
      client.close();
    }
    peak = std::max(peak, residentKilobytes());
  }
  report("heads refused with 431", static_cast<long long>(refused));
  report("resident kB at the height of the flood", peak);
  EXPECT_GT(refused, 0u);
  if (!sanitized) {
    const long budget = platform::limits::headBudgetBytes / 1024;
    EXPECT_LT(peak, idle + budget + long(flooders) * 32);
  }

  // Small heads need no budget: a list and a stream are answered at once beside the flood. A
  // sanitized service is many times slower at reading the flood's heads still queued for it, so
  // there "at once" says little and the test only waits.
  const milliseconds atOnce = sanitized ? 60s : 1s;
  {
    Client list;
    list.send(request("GET", "/list"));
    const auto listReply = Wire(list).reply(atOnce);
    EXPECT_TRUE(listReply && listReply->statusLine.starts_with("HTTP/1.1 200 "));
    Stream stream("parrot");
    EXPECT_TRUE(stream.readFrames(2, atOnce));
  }

  // Once the flood has gone its memory is back in the budget: a head of the largest size is read.
  clients.clear();
  EXPECT_TRUE(descriptorsBackToBaseline(sanitized ? 30s : 5s));
  Client large;
  ASSERT_TRUE(large.send(headOfSize(platform::limits::maxHeadBytes)));
  const auto largeReply = Wire(large).reply(sanitized ? 30s : 5s);
  EXPECT_TRUE(largeReply && largeReply->statusLine.starts_with("HTTP/1.1 200 "));
  EXPECT_TRUE(alive()) << lastErrors();
}

// A head of `fields` empty fields whose target earns a redirect with a Location of
// `locationBytes`: within the head limit, and parsed into some twenty times its size.
std::string redirectWithEmptyFields(std::size_t fields, std::size_t locationBytes) {
  std::string head = "GET /./" + std::string(locationBytes - 1, 'r') + " HTTP/1.1\r\nHost: h\r\n";
  head.reserve(head.size() + fields * 4 + 2);
  for (std::size_t i = 0; i < fields; ++i) head += "a:\r\n";
  return head + "\r\n";
}

TEST_F(FaultTest, ClientsThatReadNoReplyHoldNoParsedHead) {
  startService();
  const long idle = residentKilobytes();
  // A sanitized service takes seconds to parse each head and says nothing of its memory.
  const std::size_t count = sanitized ? 5 : 50;
  const std::string head = redirectWithEmptyFields(240'000, 60'000);
  ASSERT_LE(head.size(), platform::limits::maxHeadBytes);
  std::vector<Client> clients;
  for (std::size_t i = 0; i < count; ++i) {
    Client& client = clients.emplace_back(4096);
    ASSERT_TRUE(client.send(head)) << i;
    // Answered: the service's end has read the head and holds the reply it could not send.
    const auto answered = [&] {
      const auto socket = serviceSocketFor(client.localPort());
      return socket && socket->unread == 0 && socket->unsent > 0;
    };
    ASSERT_TRUE(eventually(answered, sanitized ? 30s : 5s)) << i;
  }
  const long grown = residentKilobytes() - idle;
  report("resident kB grown with unread redirects of 240,000 fields each", grown);
  if (!sanitized) {
    EXPECT_LT(grown, long(platform::limits::headBudgetBytes / 1024) + long(count) * 32);
  }
  // Each client is owed its redirect, and gets it once it reads.
  for (auto& client : clients) {
    const auto reply = Wire(client).head(5s);
    EXPECT_TRUE(reply && reply->status == 301 && reply->header("Location")->size() == 60'000);
  }
  clients.clear();
  EXPECT_TRUE(descriptorsBackToBaseline());
}

TEST_F(FaultTest, PipelinersThatReadNothingQueueLittle) {
  startService();
  constexpr std::size_t count = 20;
  std::string pipeline;
  for (int i = 0; i < 20'000; ++i) pipeline += request("GET", "/list");
  std::vector<Client> clients(count);
  std::vector<std::size_t> sent(count, 0);
  // Each sends what it can until neither the clients nor the service's sockets move any more.
  std::uint64_t lastQueued = 0;
  for (auto still = Clock::now(); Clock::now() - still < 300ms;) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t taken = clients[i].offer(std::string_view(pipeline).substr(sent[i]));
      sent[i] += taken;
      if (taken > 0) still = Clock::now();
    }
    std::uint64_t queued = 0;
    for (const TcpSocket& socket : serviceSockets()) queued += socket.unread + socket.unsent;
    if (queued != lastQueued) still = Clock::now();
    lastQueued = queued;
    std::this_thread::sleep_for(10ms);
  }
  std::size_t open = 0;
  std::uint64_t largest = 0;
  for (const TcpSocket& socket : serviceSockets()) {
    open += socket.state == TCP_ESTABLISHED;
    largest = std::max(largest, socket.queued());
  }
  report("largest kB queued for a pipelining client that reads nothing", long(largest / 1024));
  EXPECT_EQ(open, count);
  EXPECT_LE(largest, 512u * 1024);
  clients.clear();
  EXPECT_TRUE(descriptorsBackToBaseline());
}

// Streams of every set start, play and end at once on all the service's threads; the build
// with ThreadSanitizer runs this one.
TEST_F(FaultTest, ManyStreamsAcrossThreads) {
  startService();
  const std::vector<std::string>& names = catalogue;
  constexpr int threads = 6;
  constexpr int waves = 2;
  constexpr int perWave = 25;
  std::atomic<int> played = 0;
  std::vector<std::thread> clients;
  for (int t = 0; t < threads; ++t) {
    clients.emplace_back([&, t] {
      for (int wave = 0; wave < waves; ++wave) {
        std::vector<std::unique_ptr<Stream>> streams;
        for (int k = 0; k < perWave; ++k) {
          const std::size_t name = static_cast<std::size_t>(t * perWave + k + wave);
          streams.push_back(std::make_unique<Stream>(names[name % names.size()]));
        }
        for (auto& stream : streams) played += stream->readFrames(2, 5s) && stream->started();
        for (std::size_t k = 0; k < streams.size(); ++k) {
          if (k % 3 == 0) streams[k]->client().reset();
          if (k % 3 == 1) streams[k]->client().shutdownWrite();
        }
      }
    });
  }
  for (auto& client : clients) client.join();
  constexpr int total = threads * waves * perWave;
  EXPECT_EQ(played, total);
  EXPECT_TRUE(streamsEndedReach(1 + total, 5s));
  EXPECT_TRUE(descriptorsBackToBaseline());
}

}  // namespace
