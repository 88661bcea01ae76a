#pragma once
// Runs a program for a test and collects one of its output streams as it arrives.

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/support/wait.hpp"

extern char** environ;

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
  Process(std::string program, Launch launch, Collect stream) {
    std::vector<std::string> words = std::move(launch.arguments);
    words.insert(words.begin(), std::move(program));
    std::vector<std::string> environment = std::move(launch.environment);
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    // Built before the fork: the child of a threaded process must not allocate.
    const std::vector<char*> argv = pointersTo(words), envp = pointersTo(environment);
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      dup2(pipeEnds[1], stream == Collect::standardOutput ? STDOUT_FILENO : STDERR_FILENO);
      if (launch.setup) launch.setup();
      execvpe(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(pipeEnds[1]);
    pipe_ = pipeEnds[0];
    reader_ = std::thread([this] { collect(); });
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() {
    if (!status_) kill(pid_, SIGKILL);
    wait();
    closeOutput();
  }

  pid_t pid() const { return pid_; }

  /// Everything collected so far; all of it once the process has ended.
  std::string output() const {
    std::lock_guard lock(mutex_);
    return output_;
  }

  /// Waits until the output holds `text`, at most `limit`.
  bool waitForOutput(std::string_view text, milliseconds limit) const {
    return eventually([&] { return output().find(text) != std::string::npos; }, limit);
  }

  /// Stops reading the output, as a reader that stalls: once the pipe is full, the program's
  /// writes wait, or fail for want of room when they do not block.
  void pauseOutput() { paused_ = true; }
  void resumeOutput() { paused_ = false; }

  /// Closes the reading end, as a reader that goes away: the program's next write to it fails.
  void closeOutput() {
    closing_ = true;
    if (reader_.joinable()) reader_.join();
    if (pipe_ >= 0) close(std::exchange(pipe_, -1));
  }

  /// Waits for the end and returns the exit status, or -1 after a signal.
  int wait() {
    if (!status_) ended(waitpid(pid_, &rawStatus_, 0));
    return *status_;
  }

  /// The exit status if the process ended within `limit`.
  std::optional<int> waitFor(milliseconds limit) {
    eventually([&] { return status_ || ended(waitpid(pid_, &rawStatus_, WNOHANG)); }, limit);
    return status_;
  }

 private:
  static std::vector<char*> pointersTo(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (auto& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  bool ended(pid_t waited) {
    if (waited != pid_) return false;
    status_ = WIFEXITED(rawStatus_) ? WEXITSTATUS(rawStatus_) : -1;
    paused_ = false;
    if (reader_.joinable()) reader_.join();  // the output is whole once the pipe has closed
    return true;
  }

  // Until the pipe ends; it looks at the pauses and the closing every few milliseconds.
  void collect() {
    char chunk[4096];
    while (!closing_) {
      pollfd ready{pipe_, POLLIN, 0};
      if (paused_ || poll(&ready, 1, 5) <= 0) {
        if (paused_) std::this_thread::sleep_for(5ms);
        continue;
      }
      const ssize_t size = read(pipe_, chunk, sizeof chunk);
      if (size <= 0) return;
      std::lock_guard lock(mutex_);
      output_.append(chunk, static_cast<std::size_t>(size));
    }
  }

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
