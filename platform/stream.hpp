#pragma once

#include <array>
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/socket.hpp"
#include "platform/ticker.hpp"

namespace platform {

class Stream;

/// What a stream handler returns. Its body starts at once, inside the request's handling; once
/// it has begun a stream (`co_await response.stream(...)`) it goes on in its loop, resumed by the
/// loop's ticker and by its socket's readiness, and outlives the request it came from. It is
/// nothing but a small record then: its socket, its frame index, its place in the ticker.
class StreamTask {
 public:
  class promise_type;
};

class StreamTask::promise_type {
 public:
  using Handle = std::coroutine_handle<promise_type>;

  StreamTask get_return_object() noexcept { return {}; }
  std::suspend_never initial_suspend() noexcept { return {}; }
  auto final_suspend() noexcept {
    struct KeptUntilTheSocketIsQuiet {
      bool await_ready() noexcept { return false; }
      bool await_suspend(Handle task) noexcept { return task.promise().keepAfterEnd(); }
      void await_resume() noexcept {}
    };
    return KeptUntilTheSocketIsQuiet{};
  }
  void return_void() noexcept {}
  void unhandled_exception() noexcept;

  /// Takes over the connection: `head` leaves with the first frame.
  void begin(Socket socket, std::string head, bool chunked);

 private:
  friend class Stream;
  static constexpr std::size_t maxPieces = 4;
  using Step = bool (promise_type::*)(const boost::system::error_code&);

  Handle task() { return Handle::from_promise(*this); }
  bool keepAfterEnd() noexcept;
  void write(std::initializer_list<std::string_view> pieces);
  bool sendPending();
  void forgetPending();
  void end();
  void close();
  void waitFor(boost::asio::socket_base::wait_type type, Step step);
  bool onWritable(const boost::system::error_code& error);
  bool onReadable(const boost::system::error_code& error);
  bool drainInput();

  std::optional<Socket> socket_;
  Ticker* ticker_ = nullptr;
  Ticker::Sleeper sleeper_;
  std::string head_;  ///< unsent: the status line and headers
  std::array<std::string_view, maxPieces> pieces_{};
  std::uint8_t pieceCount_ = 0;
  std::array<char, 12> chunkLine_{};
  std::uint8_t chunkLineSize_ = 0;
  std::size_t sent_ = 0;  ///< bytes of the pending write already sent
  std::uint8_t waits_ = 0;
  bool chunked_ = false;
  bool lastChunk_ = false;  ///< the chunked body's end is pending
  bool gone_ = false;
  bool broken_ = false;   ///< a write failed: later writes are dropped
  bool blocked_ = false;  ///< the task waits for room to write
  bool ended_ = false;
  bool finished_ = false;
};

/// The handler's side of a stream: frames are written and flushed one at a time, with a pause
/// between them, until the client has gone. Ending it (leaving its scope) ends the body and
/// closes the connection.
class Stream {
 public:
  using Task = StreamTask::promise_type;

  explicit Stream(Task& task) : task_(task) {}
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  ~Stream() { task_.end(); }

  /// Whether the client's connection has gone: its input ended or was reset. Never blocks.
  bool clientGone() const { return task_.gone_; }

  /// Suspends the task for `pause`; the loop serves others meanwhile.
  auto sleep(std::chrono::nanoseconds pause) {
    struct Sleep {
      Task& task;
      std::chrono::nanoseconds pause;
      bool await_ready() noexcept { return false; }
      void await_suspend(std::coroutine_handle<> waiting) noexcept {
        task.sleeper_.task = waiting;
        task.ticker_->sleep(task.sleeper_, pause);
      }
      void await_resume() noexcept {}
    };
    return Sleep{task_, pause};
  }

  /// Queues bytes for the next flush without copying: they must stay valid until it completes.
  /// At most four pieces go into one flush.
  void write(std::initializer_list<std::string_view> pieces) { task_.write(pieces); }

  /// Sends what was written as one chunk, in one system call whenever the socket has room, and
  /// waits only when it has none. Write errors are not reported; later writes are dropped.
  auto flush() {
    struct Flush {
      Task& task;
      bool await_ready() { return task.sendPending(); }
      void await_suspend(std::coroutine_handle<>) {
        task.blocked_ = true;
        task.waitFor(Socket::wait_write, &Task::onWritable);
      }
      void await_resume() noexcept {}
    };
    return Flush{task_};
  }

 private:
  Task& task_;
};

}  // namespace platform
