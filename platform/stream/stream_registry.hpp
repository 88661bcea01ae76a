#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <boost/asio/io_context.hpp>

namespace platform {

/// The streams of one loop, as the service closes them when it must: those stalled (their
/// client has taken no byte while their send buffer is full) longest first, then the others at
/// random, so that a client loses streams in proportion to how many it holds. It also bounds
/// what the stalled streams pin in the kernel: past its share of the process's budget, the
/// longest stalled are closed. Used on its loop only, but for `load`, which any thread may read.
class StreamRegistry : public boost::asio::execution_context::service {
 public:
  using Clock = std::chrono::steady_clock;

  /// What a stream embeds to be registered: how to close it, and its place among the stalled.
  struct Entry {
    /// Closes the stream's connection at once, as if its client had gone.
    void (*close)(Entry& entry);
    Entry* older = nullptr;  ///< among the stalled, the one stalled longer
    Entry* newer = nullptr;
    Clock::time_point stalledSince{};
    std::size_t unsent = 0;  ///< while stalled: its socket's unsent bytes when last measured
    std::uint32_t index = unregistered;
    bool stalled = false;

    static constexpr std::uint32_t unregistered = std::numeric_limits<std::uint32_t>::max();
  };

  /// What the loop holds, for whoever must choose which loop makes room.
  struct Load {
    std::size_t streams = 0;
    std::size_t stalled = 0;
    Clock::time_point longestStalledSince = Clock::time_point::max();
  };

  static boost::asio::execution_context::id id;

  explicit StreamRegistry(boost::asio::execution_context& context);
  StreamRegistry(const StreamRegistry&) = delete;
  StreamRegistry& operator=(const StreamRegistry&) = delete;

  /// The registry of the loop that runs `context`.
  static StreamRegistry& of(boost::asio::io_context& context);

  /// What all stalled streams of the process may pin in the kernel, from the machine's memory:
  /// a sixty-fourth of it, a quarter of what the kernel lets every TCP socket of the host hold
  /// before it puts them all under pressure.
  static std::size_t processStalledBudget();

  void add(Entry& entry);
  void remove(Entry& entry);
  /// A send found no room: `unsent` is what the socket holds unsent now. A stream that had made
  /// `progress` since it last stalled (its client took bytes) starts its stall again.
  void stalled(Entry& entry, bool progress, std::size_t unsent);
  /// A send went out whole.
  void flowing(Entry& entry);

  /// What this loop's stalled streams may pin together; past it, the longest stalled close.
  void setStalledBudget(std::size_t bytes) { budget_ = bytes; }
  std::size_t stalledBytes() const { return stalledBytes_; }

  /// Closes up to `most` of the stalled streams, longest stalled first; how many it closed.
  std::size_t closeStalled(std::size_t most);
  /// Closes up to `most` streams chosen at random; how many it closed.
  std::size_t closeAny(std::size_t most);

  /// From any thread.
  Load load() const;

 private:
  void shutdown() override {}
  void unlinkStalled(Entry& entry);
  void appendStalled(Entry& entry);
  void publish();
  void keepToBudget();

  boost::asio::io_context& loop_;
  std::vector<Entry*> streams_;
  Entry* oldest_ = nullptr;
  Entry* newest_ = nullptr;
  std::size_t stalledCount_ = 0;
  std::size_t stalledBytes_ = 0;
  std::size_t budget_ = std::numeric_limits<std::size_t>::max();
  bool keepingToBudget_ = false;
  std::minstd_rand random_;

  std::atomic<std::size_t> publishedStreams_ = 0;
  std::atomic<std::size_t> publishedStalled_ = 0;
  std::atomic<Clock::rep> publishedLongestStall_ =
      Clock::time_point::max().time_since_epoch().count();
};

}  // namespace platform
