/*
 * Forks a program with one of its streams tied to a pipe, which a thread drains into a string
 * under a mutex. Pausing and closing reach that thread through atomic flags. The status is stored
 * once the child has been reaped, and by then the reader has been joined, so the output is
 * complete. Waiting and closing both join the thread and belong to one controlling thread.
 */
#include "tests/support/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace support {

namespace {

// The pointers refer into `words`, which must outlive them unchanged; exec needs the closing null.
std::vector<char*> pointersTo(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (auto& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

Process::Process(std::string program, Launch launch, Collect stream) {
  std::vector<std::string> words = std::move(launch.arguments);
  words.insert(words.begin(), std::move(program));
  std::vector<std::string> environment = std::move(launch.environment);
  // The launch's entries stand before the inherited ones, so a lookup that takes the first match
  // finds them.
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  // Built before the fork: the child of a threaded process must not allocate.
  const std::vector<char*> argv = pointersTo(words), envp = pointersTo(environment);
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // The duplicate lacks close-on-exec and survives exec, while both original ends close.
    dup2(pipeEnds[1], stream == Collect::standardOutput ? STDOUT_FILENO : STDERR_FILENO);
    if (launch.setup) launch.setup();
    execvpe(argv[0], argv.data(), envp.data());
    // Reached only if exec fails; _exit skips the exit handlers and stdio buffers copied from the
    // parent.
    _exit(127);
  }
  // While the parent held a writing end, the reader would never see the pipe end.
  close(pipeEnds[1]);
  pipe_ = pipeEnds[0];
  reader_ = std::thread([this] { collect(); });
}

Process::~Process() {
  // Once reaped, the pid may belong to another process, so it must not be signalled.
  if (!status_) kill(pid_, SIGKILL);
  wait();
  closeOutput();
}

std::string Process::output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

bool Process::waitForOutput(std::string_view text, milliseconds limit) const {
  return eventually([&] { return output().find(text) != std::string::npos; }, limit);
}

void Process::closeOutput() {
  closing_ = true;
  // Joined before the pipe is closed, so the reader never polls a descriptor that is closed or
  // reused.
  if (reader_.joinable()) reader_.join();
  if (pipe_ >= 0) close(std::exchange(pipe_, -1));
}

int Process::wait() {
  if (!status_) ended(waitpid(pid_, &rawStatus_, 0));
  return *status_;
}

std::optional<int> Process::waitFor(milliseconds limit) {
  // A known status is tested first, because a reaped child cannot be waited for again.
  eventually([&] { return status_ || ended(waitpid(pid_, &rawStatus_, WNOHANG)); }, limit);
  return status_;
}

bool Process::ended(pid_t waited) {
  if (waited != pid_) return false;
  status_ = WIFEXITED(rawStatus_) ? WEXITSTATUS(rawStatus_) : -1;
  // A paused reader would never reach the end of the pipe, and the join below would hang.
  paused_ = false;
  if (reader_.joinable()) reader_.join();  // the output is whole once the pipe has closed
  return true;
}

// Until the pipe ends; it looks at the pauses and the closing every few milliseconds.
void Process::collect() {
  char chunk[4096];
  while (!closing_) {
    pollfd ready{pipe_, POLLIN, 0};
    // The 5 ms timeout bounds how long a quiet pipe can delay noticing a flag.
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

}  // namespace support
