// The service under clients that misbehave and under short resources: the real binary, raw
// sockets, counts read from /proc and from its log.
#include "tests/support/fault.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "platform/http_server.hpp"

namespace {

using namespace fault;
using service::Client;
using service::get;
using service::Process;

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

void report(std::string_view what, long long value) {
  std::cout << "[ figure   ] " << what << ": " << value << std::endl;
  ::testing::Test::RecordProperty(std::string(what), std::to_string(value));
}

class FaultTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { raiseOwnFileLimit(); }

  // A sanitizer in the service reports on its standard error, which only the test reads.
  void TearDown() override {
    if (!service_) return;
    const std::string errors = service_->errors();
    for (const std::string_view report : {"Sanitizer", "runtime error:"}) {
      const auto at = errors.find(report);
      EXPECT_EQ(at, std::string::npos) << errors.substr(at == std::string::npos ? 0 : at, 3000);
    }
  }

  // Starts the service and plays one stream to its end. The service sets up each of its event
  // loops when it first hands it a connection, so unless `coldLoops`, every loop gets one
  // before anything is counted.
  void startService(void (*setup)() = nullptr, bool coldLoops = false) {
    service_.reset();
    service_ = std::make_unique<Process>(std::vector<std::string>{}, setup);
    ASSERT_TRUE(service_->waitUntilServing());
    for (unsigned i = 0; !coldLoops && i < 2 * std::thread::hardware_concurrency(); ++i) {
      Client client;
      client.send(get("/list"));
      ASSERT_TRUE(readUntil(client.fd(), "]}").bytes.ends_with("]}"));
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

  std::size_t descriptors() const { return service::openDescriptors(service_->pid()); }
  long residentKilobytes() const { return service::residentKilobytes(service_->pid()); }

  bool streamsEndedReach(std::size_t count, milliseconds limit = 3s) const {
    return eventually([&] { return streamsEnded(*service_) >= count; }, limit, 50ms);
  }
  bool descriptorsBackToBaseline(milliseconds limit = 3s) const {
    return eventually([&] { return descriptors() == baseline_; }, limit);
  }

  std::unique_ptr<Process> service_;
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

TEST_F(FaultTest, DescriptorExhaustionKeepsStreamsAndRecovers) {
  // What a new service holds with nothing to serve, from a run without the limit.
  startService(closeInherited, true);
  const std::size_t idle = baseline_;
  constexpr std::size_t held = 6;
  childFileLimit = idle + held;
  startService(closeInheritedAndLowerFileLimit, true);
  ASSERT_EQ(baseline_, idle);

  std::vector<std::unique_ptr<Stream>> streams;
  for (std::size_t i = 0; i < held; ++i) {
    streams.push_back(std::make_unique<Stream>("parrot"));
    ASSERT_TRUE(streams.back()->readFrames(1)) << "stream " << i << ":\n" << lastErrors();
  }
  ASSERT_TRUE(alive());
  std::vector<Client> waiting(10);
  for (auto& client : waiting) client.send(get("/list"));

  EXPECT_TRUE(service_->waitForError("Accept error", 3s));
  EXPECT_NE(service_->errors().find("Too many open files"), std::string::npos);
  for (auto& stream : streams) EXPECT_TRUE(stream->readFrames(3));
  for (auto& client : waiting) {
    bool closed = false;
    EXPECT_EQ(receive(client.fd(), 0ms, closed), "");
  }

  // Once others have gone, a new client is served as usual and the rest play on.
  waiting.clear();
  streams.resize(held / 2);
  Client late;
  late.send(get("/list"));
  EXPECT_TRUE(readUntil(late.fd(), "]}", 5s).bytes.starts_with("HTTP/1.1 200 "));
  Stream lateStream("parrot");
  EXPECT_TRUE(lateStream.readFrames(2, 5s));
  for (auto& stream : streams) EXPECT_TRUE(stream->readFrames(2));
  EXPECT_TRUE(alive()) << lastErrors();
}

TEST_F(FaultTest, StalledClientsCostLittleAndDelayNobody) {
  startService();
  const long before = residentKilobytes();
  constexpr std::size_t stalledCount = 1000;
  std::vector<RawClient> stalled;
  for (std::size_t i = 0; i < stalledCount; ++i) {
    stalled.emplace_back(4096);
    ASSERT_TRUE(stalled.back().connected() && stalled.back().send(get("/dvd"))) << i;
  }
  ASSERT_TRUE(eventually(
      [&] { return occurrences(service_->errors(), "Frame source dvd") == stalledCount; }, 10s));
  // A frame every 100 ms: after a second every stream waits in a write that cannot finish.
  std::this_thread::sleep_for(1500ms);

  Stream reader("dvd");
  EXPECT_TRUE(reader.readFrames(1, 2s));
  const auto start = Clock::now();
  EXPECT_TRUE(reader.readFrames(10, 2s)) << "a reader among stalled clients lags";
  report("ms for 10 dvd frames beside stalled clients",
         std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());

  const long perClient = (residentKilobytes() - before) * 1024 / long(stalledCount);
  report("resident bytes per stalled client", perClient);
  if (!sanitized) {
    EXPECT_LT(perClient, 64 * 1024);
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
  stream.client().send(get("/list") + "and then some bytes that are not a request");
  stream.readFrames(1);
}
void resetConnection(Stream& stream) { stream.client().reset(); }
void closeConnection(Stream& stream) { shutdown(stream.client().fd(), SHUT_RDWR); }
void halfClose(Stream& stream) { stream.client().shutdownWrite(); }

TEST_F(FaultTest, AbruptEndsStopStreamsAndFreeDescriptors) {
  const Ending endings[] = {
      {"reset mid-frame", "dvd", readPartOfFrame, resetConnection, false},
      {"close mid-frame", "dvd", readPartOfFrame, closeConnection, false},
      {"reset while the service waits in a write", "dvd", stall, resetConnection, false},
      {"close while the service waits in a write", "dvd", stall, closeConnection, false},
      {"half-close", "parrot", readOneFrame, halfClose, true},
      {"further bytes, then close", "parrot", sendMore, closeConnection, false},
      {"further bytes, then reset", "clock", sendMore, resetConnection, false},
      {"further bytes, then half-close", "parrot", sendMore, halfClose, true},
      {"close before the first frame", "clock", readNothing, closeConnection, false},
  };
  startService();
  long longest = 0;
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    const std::size_t ended = streamsEnded(*service_);
    Stream stream(ending.set);
    ending.before(stream);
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
}

// Plays `total` short streams, `inFlight` at a time: each connects, reads its first frame and
// leaves, every other one with a reset. Returns how many got their frame.
std::size_t playShortStreams(std::size_t total, std::size_t inFlight, milliseconds limit) {
  std::vector<RawClient> slots(std::min(total, inFlight));
  std::vector<std::string> received(slots.size());
  std::size_t opened = 0;
  std::size_t played = 0;
  const auto open = [&](std::size_t slot) {
    slots[slot] = RawClient();
    received[slot].clear();
    slots[slot].send(get(opened % 3 == 0 ? "/clock" : "/parrot"));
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
      char chunk[4096];
      const ssize_t size = recv(ready[i].fd, chunk, sizeof chunk, 0);
      if (size > 0) received[slot].append(chunk, static_cast<std::size_t>(size));
      const bool gotFrame = received[slot].find(clearAndHome) != std::string::npos;
      if (!gotFrame && size > 0) continue;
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

// Sends `bytes` (then ends the input if asked) while reading the answer, until `until` has
// arrived or, when it is empty, until the service closes; at most `limit`.
Received exchange(std::string_view bytes, bool endInput, std::string_view until,
                  milliseconds limit = 3s) {
  Client client;
  std::thread sender([&] {
    client.send(bytes);
    if (endInput) client.shutdownWrite();
  });
  const Received outcome = readUntil(client.fd(), until, limit);
  shutdown(client.fd(), SHUT_RDWR);  // frees a sender that the service no longer reads
  sender.join();
  return outcome;
}

// A head of exactly `size` bytes, padded with header lines of at most `line` bytes.
std::string headOfSize(std::size_t size, std::size_t line = 8000) {
  std::string head = "GET /list HTTP/1.1\r\nHost: localhost\r\n";
  std::size_t left = size - head.size() - 2;
  for (int i = 0; left > 0; ++i) {
    std::size_t length = std::min(line, left);
    if (left - length > 0 && left - length < 32) length = left - 32;
    const std::string name = "X-Padding-" + std::to_string(i) + ": ";
    head += name + std::string(length - name.size() - 2, 'p') + "\r\n";
    left -= length;
  }
  return head + "\r\n";
}

std::string manyHeaders(std::size_t count) {
  std::string head = "GET /list HTTP/1.1\r\nHost: localhost\r\n";
  for (std::size_t i = 0; i < count; ++i) head += "X-Header-" + std::to_string(i) + ": v\r\n";
  return head + "\r\n";
}

struct HostileHead {
  const char* name;
  std::string bytes;
  bool endInput;
  int status;  ///< the answer expected; 0 for a 400 or no answer at all, -1 for 200 or 431
};

TEST_F(FaultTest, HostileHeadsGetClearAnswersAndDisturbNobody) {
  constexpr std::size_t limit = platform::HttpServer::maxHeadBytes;
  const HostileHead heads[] = {
      {"random bytes", randomBytes(4096, 1), false, 0},
      {"random bytes after a request line", "GET /list HTTP/1.1\r\n" + randomBytes(4096, 2), false,
       0},
      {"truncated request line, then the end", "GET /li", true, 0},
      {"truncated head, then the end", "GET /list HTTP/1.1\r\nHost: local", true, 0},
      {"request line without a version", "GET /list\r\n\r\n", false, 400},
      {"control byte in the target", get("/li\x01st"), false, 400},
      {"head of the largest size", headOfSize(limit), false, 200},
      {"head one byte larger", headOfSize(limit + 1), false, 431},
      {"head of twice the largest size", headOfSize(2 * limit), false, 431},
      {"one header line of 100 KiB", headOfSize(102400, 102400), false, -1},
      {"ten thousand headers", manyHeaders(10000), false, 200},
      {"invalid percent-escape", get("/%zz"), false, 400},
      {"truncated percent-escape", get("/parrot%4"), false, 400},
      {"bare percent sign", get("/%"), false, 400},
      {"no Host in HTTP/1.1", "GET /list HTTP/1.1\r\n\r\n", false, 400},
      {"unknown major version", get("/list", "curl/8.0", "HTTP/3.0"), false, 400},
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
    const bool answered = head.status == 200;
    const Received outcome = exchange(head.bytes, head.endInput, answered ? "]}" : "");
    ASSERT_TRUE(alive()) << lastErrors();
    if (head.status == -1) {
      EXPECT_TRUE(outcome.bytes.starts_with("HTTP/1.1 200 ") ||
                  outcome.bytes.starts_with("HTTP/1.1 431 "))
          << outcome.bytes.substr(0, 80);
      continue;
    }
    if (answered) {
      EXPECT_TRUE(outcome.bytes.starts_with("HTTP/1.1 200 ")) << outcome.bytes.substr(0, 80);
      EXPECT_TRUE(outcome.bytes.ends_with("]}"));
      continue;
    }
    EXPECT_TRUE(outcome.closed) << "the connection stays open";
    if (head.status != 0 || !outcome.bytes.empty()) {
      const int status = head.status == 0 ? 400 : head.status;
      EXPECT_TRUE(outcome.bytes.starts_with("HTTP/1.1 " + std::to_string(status) + " "))
          << outcome.bytes.substr(0, 80);
    }
  }

  // A head that arrives one byte at a time.
  Client slow;
  int noDelay = 1;
  setsockopt(slow.fd(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  for (const char c : get("/parrot")) {
    slow.send(std::string_view(&c, 1));
    std::this_thread::sleep_for(1ms);
  }
  const std::string slowReply = readUntil(slow.fd(), clearAndHome, 2s).bytes;
  EXPECT_TRUE(slowReply.starts_with("HTTP/1.1 200 ")) << slowReply.substr(0, 80);
  EXPECT_NE(slowReply.find(clearAndHome), std::string::npos);

  neighbour.request_stop();
  neighbour.join();
  EXPECT_GT(neighbourFrames, 10);
  EXPECT_LT(longestGap, 1s) << "a neighbour's frames stalled";
}

struct Answer {
  int status = 0;
  std::string body;  ///< for a stream: what arrived of it
  bool streamed = false;
};

// Cuts what arrived into answers: heads with their Content-Length bodies, and a stream last.
std::vector<Answer> answersIn(std::string_view bytes) {
  std::vector<Answer> answers;
  while (bytes.starts_with("HTTP/1.1 ")) {
    const auto headEnd = bytes.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) break;
    const std::string_view head = bytes.substr(0, headEnd + 2);
    bytes.remove_prefix(headEnd + 4);
    Answer answer;
    answer.status = std::stoi(std::string(head.substr(9, 3)));
    if (const auto at = head.find("\r\nContent-Length: "); at != std::string_view::npos) {
      const std::size_t length = std::stoul(std::string(head.substr(at + 18)));
      if (bytes.size() < length) break;
      answer.body = bytes.substr(0, length);
      bytes.remove_prefix(length);
    } else {
      answer.streamed = true;
      answer.body = bytes;
      bytes = {};
    }
    answers.push_back(answer);
  }
  return answers;
}

struct Pipelined {
  const char* name;
  std::vector<const char*> targets;
  std::vector<int> statuses;
};

TEST_F(FaultTest, PipelinedRequestsAreAnsweredInOrder) {
  const Pipelined cases[] = {
      {"two lists", {"/list", "/list"}, {200, 200}},
      {"a list, then a stream", {"/list", "/parrot"}, {200, 200}},
      {"a list, a missing name, a redirect", {"/list", "/nope", "//list"}, {200, 404, 301}},
  };
  startService();
  for (const Pipelined& pipelined : cases) {
    SCOPED_TRACE(pipelined.name);
    std::string packet;
    for (const char* target : pipelined.targets) packet += get(target);
    Client client;
    client.send(packet);
    const bool streams = std::string_view(pipelined.targets.back()) == "/parrot";
    std::string received;
    std::vector<Answer> answers;
    bool closed = false;
    eventually(
        [&] {
          received += receive(client.fd(), 20ms, closed);
          answers = answersIn(received);
          return answers.size() >= pipelined.statuses.size() &&
                 (!streams || answers.back().body.find(clearAndHome) != std::string::npos);
        },
        2s, 0ms);
    ASSERT_EQ(answers.size(), pipelined.statuses.size()) << received.substr(0, 200);
    for (std::size_t i = 0; i < answers.size(); ++i) {
      EXPECT_EQ(answers[i].status, pipelined.statuses[i]) << i;
      if (std::string_view(pipelined.targets[i]) == "/list") {
        EXPECT_TRUE(answers[i].body.starts_with(R"({"frames":[)")) << i;
      }
    }
    EXPECT_EQ(answers.back().streamed, streams);
    if (streams) {
      EXPECT_NE(answers.back().body.find(clearAndHome), std::string::npos);
    }
  }
}

// The names the service offers, from its list.
std::vector<std::string> catalogue() {
  Client client;
  client.send(get("/list"));
  const std::string reply = readUntil(client.fd(), "]}").bytes;
  std::vector<std::string> names;
  for (auto at = reply.find("[\""); at != std::string::npos && reply[at] != ']';) {
    const auto end = reply.find('"', at + 2);
    if (end == std::string::npos) break;
    names.push_back(reply.substr(at + 2, end - at - 2));
    at = end + 1;
  }
  return names;
}

// Streams of every set start, play and end at once on all the service's threads; the build
// with ThreadSanitizer runs this one.
TEST_F(FaultTest, ManyStreamsAcrossThreads) {
  startService();
  const std::vector<std::string> names = catalogue();
  ASSERT_GE(names.size(), 2u);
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
