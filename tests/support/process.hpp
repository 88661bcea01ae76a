#pragma once
// Runs a program for a test and collects one of its output streams as it arrives.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "tests/support/wait.hpp"

namespace support {

/// How to start a program.
struct Launch {
  std::vector<std::string> arguments = {};
  std::vector<std::string> environment = {};  ///< NAME=value entries added to the test's own
  void (*setup)() = nullptr;  ///< runs in the child before exec: async-signal-safe calls only
};

class Process {
 public:
  enum class Collect { standardOutput, standardError };

  /// Starts `program`, found on the PATH unless it names a file, and collects `stream`.
  Process(std::string program, Launch launch, Collect stream);
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  pid_t pid() const { return pid_; }

  /// Everything collected so far; all of it once the process has ended.
  std::string output() const;

  /// Waits until the output holds `text`, at most `limit`.
  bool waitForOutput(std::string_view text, milliseconds limit) const;

  /// Stops reading the output, as a reader that stalls: once the pipe is full, the program's
  /// writes wait, or fail for want of room when they do not block.
  void pauseOutput() { paused_ = true; }
  void resumeOutput() { paused_ = false; }

  /// Closes the reading end, as a reader that goes away: the program's next write to it fails.
  void closeOutput();

  /// Waits for the end and returns the exit status, or -1 after a signal.
  int wait();

  /// The exit status if the process ended within `limit`.
  std::optional<int> waitFor(milliseconds limit);

 private:
  bool ended(pid_t waited);
  void collect();

  pid_t pid_ = -1;
  int pipe_ = -1;
  int rawStatus_ = 0;
  std::optional<int> status_;
  std::atomic<bool> paused_ = false;
  std::atomic<bool> closing_ = false;
  mutable std::mutex mutex_;
  std::string output_;
  std::thread reader_;
};

}  // namespace support
