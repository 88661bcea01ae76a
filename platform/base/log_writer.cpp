#include "platform/base/log_writer.hpp"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/base/log_entry.hpp"

namespace platform {

namespace {

using Size = std::uint32_t;

// Room kept for the warning about dropped entries: a header and a short message.
constexpr std::size_t warningRoom = 256;

std::size_t framed(std::string_view entry) { return sizeof(Size) + entry.size(); }

// A write to a pipe whose reader has gone raises SIGPIPE in the writing thread. Blocked here,
// the signal stays pending on this thread alone and the write fails with EPIPE instead.
void blockBrokenPipeSignal() {
  sigset_t broken;
  sigemptyset(&broken);
  sigaddset(&broken, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &broken, nullptr);
}

void discardBrokenPipeSignal() {
  sigset_t broken;
  sigemptyset(&broken);
  sigaddset(&broken, SIGPIPE);
  const timespec now{};
  while (sigtimedwait(&broken, nullptr, &now) == SIGPIPE) {
  }
}

}  // namespace

LogWriter::LogWriter(int descriptor, std::size_t queueBytes, std::chrono::milliseconds lastWait)
    : descriptor_(descriptor), queueBytes_(queueBytes), lastWait_(lastWait) {
  waiting_.reserve(queueBytes_);
  writing_.reserve(queueBytes_);
  thread_ = std::thread([this] { run(); });
}

LogWriter::~LogWriter() {
  {
    std::lock_guard held(mutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  thread_.join();
}

void LogWriter::write(std::string_view entry) {
  {
    std::lock_guard held(mutex_);
    if (closed_) return;
    const std::size_t needed = framed(entry) + (dropped_ > 0 ? warningRoom : 0);
    if (waiting_.size() + needed > queueBytes_) {
      ++dropped_;
      return;
    }
    append(entry);
  }
  queued_.notify_one();
}

bool LogWriter::writeLast(std::string_view entry) {
  std::unique_lock held(mutex_);
  if (!closed_) append(entry);
  closed_ = true;
  queued_.notify_one();
  return waitForWritten(held, entriesQueued_, lastWait_);
}

bool LogWriter::flush(std::chrono::milliseconds limit) {
  std::unique_lock held(mutex_);
  return waitForWritten(held, entriesQueued_, limit);
}

// Called with the lock held.
void LogWriter::append(std::string_view entry) {
  if (dropped_ > 0) {
    const std::string warning =
        log::entry(log::Severity::warning, log::baseName(__FILE__), __LINE__,
                   fmt::format("{} log entries dropped: the log was not read in time", dropped_));
    dropped_ = 0;
    append(warning);
  }
  const auto size = static_cast<Size>(entry.size());
  const char* const sizeBytes = reinterpret_cast<const char*>(&size);
  waiting_.insert(waiting_.end(), sizeBytes, sizeBytes + sizeof size);
  waiting_.insert(waiting_.end(), entry.begin(), entry.end());
  ++entriesQueued_;
}

bool LogWriter::waitForWritten(std::unique_lock<std::mutex>& held, std::uint64_t count,
                               std::chrono::milliseconds limit) {
  return written_.wait_for(held, limit, [&] { return entriesWritten_ >= count; });
}

void LogWriter::run() {
  blockBrokenPipeSignal();
  std::unique_lock held(mutex_);
  for (;;) {
    queued_.wait(held, [&] { return !waiting_.empty() || stopping_; });
    if (waiting_.empty()) return;
    std::swap(waiting_, writing_);
    held.unlock();
    std::uint64_t entries = 0;
    for (std::size_t at = 0; at < writing_.size(); ++entries) {
      Size size;
      std::memcpy(&size, writing_.data() + at, sizeof size);
      at += sizeof size;
      writeWhole({writing_.data() + at, size});
      at += size;
    }
    writing_.clear();
    held.lock();
    entriesWritten_ += entries;
    written_.notify_all();
  }
}

// Waits for room when the descriptor is non-blocking, so that an entry is never cut short and
// glued to the next; an entry the descriptor refuses is dropped.
void LogWriter::writeWhole(std::string_view entry) {
  while (!entry.empty()) {
    const ssize_t written = ::write(descriptor_, entry.data(), entry.size());
    if (written > 0) {
      entry.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd room{descriptor_, POLLOUT, 0};
      ::poll(&room, 1, -1);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      if (written < 0 && errno == EPIPE) discardBrokenPipeSignal();
      return;
    }
  }
}

}  // namespace platform
