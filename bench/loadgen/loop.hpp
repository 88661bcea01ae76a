#pragma once

#include <atomic>
#include <cstdint>
#include <netinet/in.h>
#include <span>
#include <string>
#include <sys/epoll.h>
#include <vector>

#include "bench/loadgen/run_state.hpp"
#include "bench/loadgen/stream.hpp"

namespace loadgen {

// Where the streams go and what they ask for.
struct Target {
  sockaddr_in address{};
  std::string request;
  std::uint32_t sourceAddresses = 0;  // loopback sources to spread over; 0 lets the kernel pick
  bool inflate = false;               // check inside compressed bodies
  std::chrono::microseconds pollInterval{0};  // between looks at idle sockets; 0: sleep till data
};

// What one loop saw; the counts are of the measuring window.
struct LoopTally {
  std::uint64_t frames = 0;
  std::uint64_t wireBytes = 0;
  std::uint64_t badFrames = 0;
  std::uint32_t streamsHeld = 0;        // still reading when the loop stopped
  std::uint32_t compressedStreams = 0;  // whose head announced gzip
  std::vector<std::uint32_t> gapsMicroseconds;
  std::vector<std::uint32_t> framesPerStream;
};

// One thread's share of the streams, opened at a steady rate and read by one epoll loop.
class Loop {
 public:
  Loop(const Target& target, std::uint32_t firstStream, std::uint32_t streamCount,
       double connectsPerSecond, RunState& run);
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  /// Runs until the run stops, then closes every stream; the streams' descriptors are the
  /// thread's own.
  void run();
  const LoopTally& tally() const { return tally_; }
  /// The thread running the loop, once it runs.
  pid_t threadId() const { return threadId_; }

 private:
  void openDueStreams(Clock::time_point now);
  void open(std::uint32_t index);
  int waitForEvents(std::span<epoll_event> events, Clock::time_point now);
  int waitMilliseconds(Clock::time_point now) const;
  void onEvent(Stream& stream);
  void onConnected(Stream& stream);
  void onReadable(Stream& stream);
  void take(Stream& stream, const ChunkedReader::Piece& piece);
  void onFrame(Stream& stream, Clock::time_point arrival);
  void onFrameBytes(Stream& stream, std::string_view bytes);
  void lose(Stream& stream, std::string_view reason);
  void finish();

  const Target& target_;
  RunState& run_;
  const std::uint32_t firstStream_;
  std::vector<Stream> streams_;
  std::uint32_t opened_ = 0;
  const Clock::duration connectInterval_;
  Clock::time_point nextConnect_{};
  std::atomic<pid_t> threadId_ = 0;
  int epoll_ = -1;
  std::vector<char> buffer_;
  LoopTally tally_;
};

}  // namespace loadgen
