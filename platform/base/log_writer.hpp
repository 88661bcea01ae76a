#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

/// Writes the entries of every thread to one descriptor, in the order they come, each whole, on
/// a thread of its own: a caller copies its entry into a bounded queue and goes on, whatever
/// the descriptor's reader does. When the queue is full, entries are dropped and counted; the
/// first entry that finds room again is preceded by a warning that says how many.
class LogWriter {
 public:
  /// What may wait to be written, beside as much again being written: tens of thousands of
  /// ordinary entries, seconds of the busiest log, and a small fixed part of any host's memory.
  static constexpr std::size_t defaultQueueBytes = 2u << 20;
  /// How long a last entry waits for a reader that does not read: a slow reader gets the last
  /// words, and one that has stopped for good cannot keep a failed process from ending.
  static constexpr std::chrono::milliseconds defaultLastWait{5000};

  explicit LogWriter(int descriptor, std::size_t queueBytes = defaultQueueBytes,
                     std::chrono::milliseconds lastWait = defaultLastWait);
  /// Writes what is queued, then stops; the descriptor's reader must read or go away.
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  /// Queues `entry` whole, or drops and counts it when it finds no room; never waits for the
  /// reader, only for other callers' copies.
  void write(std::string_view entry);

  /// Queues `entry` even when the queue is full, takes nothing after it, and waits until it and
  /// everything before it are written, at most lastWait; whether they were.
  bool writeLast(std::string_view entry);

  /// Waits until everything queued so far is written or has failed, at most `limit`; whether
  /// it was.
  bool flush(std::chrono::milliseconds limit);

 private:
  void append(std::string_view entry);
  bool waitForWritten(std::unique_lock<std::mutex>& held, std::uint64_t count,
                      std::chrono::milliseconds limit);
  void run();
  void writeWhole(std::string_view entry);

  const int descriptor_;
  const std::size_t queueBytes_;
  const std::chrono::milliseconds lastWait_;
  std::mutex mutex_;
  std::condition_variable queued_;   // the writer waits here for entries
  std::condition_variable written_;  // flushes wait here for the writer
  // Entries as a 32-bit length and the bytes: callers fill `waiting_`, the writer swaps it with
  // `writing_` and writes that without the lock.
  std::vector<char> waiting_;
  std::vector<char> writing_;
  std::uint64_t entriesQueued_ = 0;
  std::uint64_t entriesWritten_ = 0;  // written or failed
  std::uint64_t dropped_ = 0;         // since the last warning
  bool closed_ = false;               // a last entry came: nothing after it is taken
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace platform
