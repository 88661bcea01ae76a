#pragma once

#include <chrono>
#include <concepts>
#include <coroutine>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/stream/block_pool.hpp"
#include "platform/stream/body_form.hpp"
#include "platform/stream/stream_connection.hpp"

namespace platform {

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
/// nothing but its coroutine frame then: its connection, its frame index, its place in the
/// ticker. Its return ends the stream.
class StreamTask {
 public:
  class promise_type;
};

class StreamTask::promise_type {
 public:
  using Handle = std::coroutine_handle<promise_type>;

  promise_type() = default;
  promise_type(const promise_type&) = delete;
  promise_type& operator=(const promise_type&) = delete;

  StreamTask get_return_object() noexcept { return {}; }
  std::suspend_never initial_suspend() noexcept { return {}; }
  /// The handler has returned: the body ends, and the task is kept while its end waits for room.
  auto final_suspend() noexcept {
    struct KeptWhileTheEndIsSent {
      bool await_ready() noexcept { return false; }
      bool await_suspend(Handle task) noexcept { return task.promise().connection_.end(); }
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
  void begin(boost::asio::io_context& loop, int fd, std::string head, BodyForm form) {
    connection_.begin(Handle::from_promise(*this), loop, fd, std::move(head), form);
  }
  StreamConnection& connection() { return connection_; }

 private:
  StreamConnection connection_;
};

/// The handler's side of a stream: frames are sent one at a time, with a pause between them,
/// until the client has gone.
class Stream {
 public:
  explicit Stream(StreamConnection& connection) : connection_(connection) {}
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  /// Whether the client's connection has gone: its input ended or failed. Never blocks.
  bool clientGone() const { return connection_.clientGone(); }

  /// Suspends the handler until its next frame is due, `pause` after the last one was due
  /// rather than after its send returned, so that lateness never adds up; a stream more than a
  /// pause behind starts its beat again (see `Beat`). The loop serves others meanwhile.
  auto sleep(std::chrono::nanoseconds pause) {
    struct Sleep {
      StreamConnection& connection;
      std::chrono::nanoseconds pause;
      bool await_ready() noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) noexcept { connection.sleep(pause); }
      void await_resume() noexcept {}
    };
    return Sleep{connection_, pause};
  }

  /// Sends one frame in the body's form, copying nothing, in one system call whenever the
  /// socket has room; waits only when it has none. The frame's bytes must stay valid until the
  /// send completes, as a temporary in the `co_await` does. Write errors are not reported; once
  /// one failed, frames are dropped.
  template <SendableFrame Frame>
  auto send(const Frame& frame) {
    struct Send {
      StreamConnection& connection;
      FrameBytes frame;
      bool await_ready() { return connection.send(frame); }
      void await_suspend(std::coroutine_handle<>) noexcept {}  // resumed once it is sent
      void await_resume() noexcept {}
    };
    return Send{connection_, {frame.sent(), frame.deflated()}};
  }

 private:
  StreamConnection& connection_;
};

/// Begins the awaiting stream handler's stream on socket `fd` of `loop` (see
/// `StreamTask::promise_type::begin`) and hands it the stream; the handler goes straight on:
/// `Stream stream = co_await beginStream(loop, fd, head, form);`
inline auto beginStream(boost::asio::io_context& loop, int fd, std::string head, BodyForm form) {
  struct Begin {
    boost::asio::io_context& loop;
    int fd;
    std::string head;
    BodyForm form;
    StreamTask::promise_type* task = nullptr;
    bool await_ready() noexcept { return false; }
    bool await_suspend(StreamTask::promise_type::Handle handle) {
      task = &handle.promise();
      task->begin(loop, fd, std::move(head), form);
      return false;  // the handler goes straight on
    }
    Stream await_resume() noexcept { return Stream(task->connection()); }
  };
  return Begin{loop, fd, std::move(head), form};
}

}  // namespace platform
