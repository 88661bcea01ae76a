#pragma once

#include <array>
#include <chrono>
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/stream/block_pool.hpp"
#include "platform/stream/body_encoder.hpp"
#include "platform/stream/poller.hpp"
#include "platform/stream/ticker.hpp"

namespace platform {

class Stream;

/// A frame as a stream takes it: what it sends for it, and the same deflated where that was
/// prepared (empty otherwise).
template <typename Frame>
concept SendableFrame = requires(const Frame& frame) {
  { frame.sent() } -> std::convertible_to<std::string_view>;
  { frame.deflated() } -> std::convertible_to<std::string_view>;
};

/// What a stream handler returns. Its body starts at once, inside the request's handling; once
/// it has begun a stream (`co_await response.stream(...)`) it goes on in its loop, resumed by the
/// loop's ticker and by its socket's readiness, and outlives the request it came from. It is
/// nothing but its coroutine frame then: the socket, its frame index, its place in the ticker.
class StreamTask {
 public:
  class promise_type;
};

class StreamTask::promise_type : private Poller::Watcher {
 public:
  using Handle = std::coroutine_handle<promise_type>;

  promise_type() : Watcher{&promise_type::ready} {}
  promise_type(const promise_type&) = delete;
  promise_type& operator=(const promise_type&) = delete;
  ~promise_type();

  StreamTask get_return_object() noexcept { return {}; }
  std::suspend_never initial_suspend() noexcept { return {}; }
  auto final_suspend() noexcept {
    struct KeptWhileTheEndIsSent {
      bool await_ready() noexcept { return false; }
      bool await_suspend(Handle task) noexcept { return task.promise().keepAfterEnd(); }
      void await_resume() noexcept {}
    };
    return KeptWhileTheEndIsSent{};
  }
  void return_void() noexcept {}
  void unhandled_exception() noexcept;
  static void* operator new(std::size_t size) { return block_pool::allocate(size); }
  static void operator delete(void* frame, std::size_t size) noexcept {
    block_pool::deallocate(frame, size);
  }

  /// Takes over the connection's socket `fd` (-1: none, as if the client had gone), served by
  /// `loop`: `head` leaves with the first frame, and the body takes the form `form`.
  void begin(boost::asio::io_context& loop, int fd, std::string head, BodyForm form);

 private:
  friend class Stream;

  static void ready(Watcher& watcher, std::uint32_t events);
  Handle task() { return Handle::from_promise(*this); }
  bool keepAfterEnd() noexcept;
  void send(FrameBytes frame);
  bool sendPending();
  void fitSendBuffer(std::size_t chunk);
  void forgetPending();
  bool waitForRoom();
  void writeMore();
  void noticeGone();
  void end();
  void close();
  bool watchFor(std::uint32_t events);

  int fd_ = -1;
  Ticker* ticker_ = nullptr;
  Poller* poller_ = nullptr;
  Ticker::Sleeper sleeper_;
  std::string head_;  ///< unsent: the status line and headers
  BodyEncoder encoder_{{}};
  WireBytes pending_;     ///< what is to be sent after the head
  std::size_t sent_ = 0;  ///< bytes of the pending write already sent
  std::size_t largestChunk_ = 0;
  std::chrono::nanoseconds pause_{0};
  std::uint32_t watched_ = 0;
  bool gone_ = false;
  bool broken_ = false;   ///< a write failed: later writes are dropped
  bool blocked_ = false;  ///< the task waits for room to write
  bool ended_ = false;
  bool closing_ = false;  ///< the body's end waits for room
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

  /// Whether the client's connection has gone: its input ended or failed. Never blocks.
  bool clientGone() const { return task_.gone_; }

  /// Suspends the task for `pause`; the loop serves others meanwhile.
  auto sleep(std::chrono::nanoseconds pause) {
    struct Sleep {
      Task& task;
      std::chrono::nanoseconds pause;
      bool await_ready() noexcept { return false; }
      void await_suspend(std::coroutine_handle<> waiting) noexcept {
        task.pause_ = pause;
        task.sleeper_.task = waiting;
        task.ticker_->sleep(task.sleeper_, pause);
      }
      void await_resume() noexcept {}
    };
    return Sleep{task_, pause};
  }

  /// Sends one frame in the body's form, copying nothing, in one system call whenever the
  /// socket has room; waits only when it has none. The frame's bytes must stay valid until the
  /// send completes. Write errors are not reported; once one failed, frames are dropped.
  template <SendableFrame Frame>
  auto send(const Frame& frame) {
    struct Send {
      Task& task;
      bool await_ready() { return task.sendPending(); }
      bool await_suspend(std::coroutine_handle<>) noexcept { return task.waitForRoom(); }
      void await_resume() noexcept {}
    };
    task_.send({frame.sent(), frame.deflated()});
    return Send{task_};
  }

 private:
  Task& task_;
};

}  // namespace platform
