/*
 * Keeps one loop's streams in two structures: a vector of them all, for drawing one at random, and
 * a linked list of the stalled, ordered by when their stall began. Streams report their sends
 * through `stalled` and `flowing`, which move them on and off that list and keep a running sum of
 * unsent bytes. When the sum passes the budget, a posted pass closes from the oldest end. Changes
 * are copied into atomics, which `load` reads from other threads.
 */
#include "platform/stream/stream_registry.hpp"

#include <sys/sysinfo.h>

#include <boost/asio/post.hpp>
#include <fmt/format.h>

#include "platform/base/standard_error.hpp"

namespace platform {

namespace asio = boost::asio;

asio::execution_context::id StreamRegistry::id;

StreamRegistry::StreamRegistry(asio::execution_context& context)
    : service(context),
      loop_(static_cast<asio::io_context&>(context)),
      random_(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this))) {}

StreamRegistry& StreamRegistry::of(asio::io_context& context) {
  return asio::use_service<StreamRegistry>(context);
}

// The fallback is 64 MiB, what a machine with 4 GiB would get; one with 16 GiB gets 256 MiB.
std::size_t StreamRegistry::processStalledBudget() {
  struct sysinfo machine {};
  if (sysinfo(&machine) != 0) return std::size_t(64) << 20;
  return static_cast<std::size_t>(machine.totalram) * machine.mem_unit / 64;
}

void StreamRegistry::add(Entry& entry) {
  if (entry.index != Entry::unregistered) return;
  entry.index = static_cast<std::uint32_t>(streams_.size());
  streams_.push_back(&entry);
  publish();
}

void StreamRegistry::remove(Entry& entry) {
  if (entry.index == Entry::unregistered) return;
  unlinkStalled(entry);
  Entry* last = streams_.back();
  // The last entry fills the hole, so removal moves one pointer. If `entry` is itself the last,
  // both writes change nothing, and its index must be reset after them.
  streams_[entry.index] = last;
  last->index = entry.index;
  streams_.pop_back();
  entry.index = Entry::unregistered;
  publish();
}

void StreamRegistry::stalled(Entry& entry, bool progress, std::size_t unsent) {
  if (entry.index == Entry::unregistered) return;
  // Progress sends the entry to the newest end with a fresh time; without it, the entry keeps its
  // place and its first `stalledSince`.
  if (entry.stalled && progress) unlinkStalled(entry);
  if (!entry.stalled) {
    entry.stalledSince = Clock::now();
    appendStalled(entry);
  }
  // The difference may wrap when `unsent` shrank, but the unsigned sum still comes out right: 100
  // + (10 - 30) gives 80.
  stalledBytes_ += unsent - entry.unsent;
  entry.unsent = unsent;
  publish();
  if (stalledBytes_ > budget_ && !keepingToBudget_) {
    // Not from inside this stream's send: closing a stream may resume its handler.
    keepingToBudget_ = true;
    asio::post(loop_, [this] { keepToBudget(); });
  }
}

void StreamRegistry::flowing(Entry& entry) {
  if (!entry.stalled) return;
  unlinkStalled(entry);
  publish();
}

void StreamRegistry::appendStalled(Entry& entry) {
  entry.older = newest_;
  entry.newer = nullptr;
  (newest_ ? newest_->newer : oldest_) = &entry;
  newest_ = &entry;
  entry.stalled = true;
  ++stalledCount_;
}

void StreamRegistry::unlinkStalled(Entry& entry) {
  if (!entry.stalled) return;
  (entry.older ? entry.older->newer : oldest_) = entry.newer;
  (entry.newer ? entry.newer->older : newest_) = entry.older;
  entry.older = entry.newer = nullptr;
  entry.stalled = false;
  stalledBytes_ -= entry.unsent;
  entry.unsent = 0;
  --stalledCount_;
}

void StreamRegistry::publish() {
  publishedStreams_.store(streams_.size(), std::memory_order_relaxed);
  publishedStalled_.store(stalledCount_, std::memory_order_relaxed);
  // With none stalled, the latest possible time is published, so this loop compares as the
  // shortest stalled.
  const Clock::time_point longest = oldest_ ? oldest_->stalledSince : Clock::time_point::max();
  publishedLongestStall_.store(longest.time_since_epoch().count(), std::memory_order_relaxed);
}

StreamRegistry::Load StreamRegistry::load() const {
  return {
      publishedStreams_.load(std::memory_order_relaxed),
      publishedStalled_.load(std::memory_order_relaxed),
      Clock::time_point(Clock::duration(publishedLongestStall_.load(std::memory_order_relaxed)))};
}

std::size_t StreamRegistry::closeStalled(std::size_t most) {
  std::size_t closed = 0;
  // `close` must have unlinked the entry by its return, as the loop then reads `oldest_` afresh.
  for (; closed < most && oldest_; ++closed) oldest_->close(*oldest_);
  return closed;
}

std::size_t StreamRegistry::closeAny(std::size_t most) {
  std::size_t closed = 0;
  for (; closed < most && !streams_.empty(); ++closed) {
    Entry& chosen = *streams_[random_() % streams_.size()];
    chosen.close(chosen);
  }
  return closed;
}

void StreamRegistry::keepToBudget() {
  // Cleared first, so that a stall reported during the closes can post another pass.
  keepingToBudget_ = false;
  std::size_t closed = 0;
  std::size_t freed = 0;
  while (stalledBytes_ > budget_ && oldest_) {
    // Read before the close, since unlinking zeroes it.
    freed += oldest_->unsent;
    oldest_->close(*oldest_);
    ++closed;
  }
  if (closed == 0) return;
  standard_error::diagnostic("stream",
                             fmt::format("closed {} stalled streams holding {} KiB unsent, past "
                                         "the {} KiB the stalled streams of a "
                                         "loop may hold",
                                         closed, freed / 1024, budget_ / 1024));
}

}  // namespace platform
