#include "platform/http/listener.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>

#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <fmt/format.h>

#include "platform/base/standard_error.hpp"
#include "platform/http/descriptor_reserve.hpp"
#include "platform/http/limits.hpp"
#include "platform/http/making_room.hpp"
#include "platform/http/waiting_connections.hpp"
#include "platform/stream/stream_registry.hpp"

namespace platform {

namespace asio = boost::asio;
using asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

void diagnostic(std::string_view line) { standard_error::diagnostic("http", line); }

// Failures that pass: the process or the system is short of something for a moment.
bool isTemporary(const boost::system::error_code& error) {
  static constexpr int temporary[] = {
      EMFILE,   ENFILE,      ENOBUFS,   ENOMEM, ECONNABORTED, EPROTO,     EPERM,      EINTR, EAGAIN,
      ENETDOWN, ENOPROTOOPT, EHOSTDOWN, ENONET, EHOSTUNREACH, EOPNOTSUPP, ENETUNREACH};
  if (error.category() != boost::system::system_category()) return false;
  for (const int code : temporary) {
    if (error.value() == code) return true;
  }
  return false;
}

bool outOfDescriptors(const boost::system::error_code& error) {
  return error.category() == boost::system::system_category() &&
         (error.value() == EMFILE || error.value() == ENFILE);
}

// How many clients wait to be accepted: the listener's queue, as the kernel counts it.
std::size_t clientsWaiting(Acceptor& acceptor) {
  tcp_info info{};
  socklen_t size = sizeof info;
  if (::getsockopt(acceptor.native_handle(), IPPROTO_TCP, TCP_INFO, &info, &size) == 0) {
    return info.tcpi_unacked;  // a listener's accept queue
  }
  pollfd waiting{acceptor.native_handle(), POLLIN, 0};
  return ::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) ? 1 : 0;
}

// What the loops closed to make room, written in one line once the last has done its part.
struct RoomMade {
  explicit RoomMade(std::shared_ptr<std::atomic<std::size_t>> coming) : coming(std::move(coming)) {}

  std::shared_ptr<std::atomic<std::size_t>> coming;  ///< closures asked for and not yet done
  std::size_t asked = 0;
  std::size_t accepted = 0;
  std::atomic<std::size_t> stalled = 0;
  std::atomic<std::size_t> waiting = 0;
  std::atomic<std::size_t> streams = 0;
  std::atomic<std::size_t> loopsLeft = 0;

  void reportIfLast() {
    if (--loopsLeft > 0) return;
    *coming -= asked;
    diagnostic(fmt::format(
        "out of descriptors: accepted {} from the reserve; closed {} stalled streams, {} "
        "connections waiting for a request and {} playing streams, to make room",
        accepted, stalled.load(), waiting.load(), streams.load()));
  }
};

// Has the loops close `count` connections, the heaviest first (see `assignClosures`); `coming`
// counts them until they are closed.
void makeRoom(Loops& loops, std::size_t count, std::size_t accepted,
              const std::shared_ptr<std::atomic<std::size_t>>& coming) {
  std::vector<LoopLoad> loads;
  for (auto& loop : loops) {
    const StreamRegistry::Load streams = StreamRegistry::of(*loop).load();
    const WaitingConnections::Load waiting = WaitingConnections::of(*loop).load();
    loads.push_back({streams.streams, streams.stalled, streams.longestStalledSince, waiting.waiting,
                     waiting.longestWaitingSince});
  }
  const std::vector<Closures> closures = assignClosures(loads, count);
  *coming += count;
  auto made = std::make_shared<RoomMade>(coming);
  made->asked = count;
  made->accepted = accepted;
  made->loopsLeft = loops.size();
  for (std::size_t i = 0; i < loops.size(); ++i) {
    asio::post(*loops[i], [&loop = *loops[i], closing = closures[i], made] {
      made->stalled += StreamRegistry::of(loop).closeStalled(closing.stalled);
      made->waiting += WaitingConnections::of(loop).closeLongestWaiting(closing.waiting);
      made->streams += StreamRegistry::of(loop).closeAny(closing.streams);
      made->reportIfLast();
    });
  }
}

// Accepts what waits, up to `most`, handing each to the next loop in turn; how many it took.
std::size_t acceptWaiting(Acceptor& acceptor, Loops& loops, std::size_t& next, std::size_t most,
                          const RequestHandler& handler, HeadBudget& headBudget) {
  std::size_t taken = 0;
  for (boost::system::error_code error; taken < most; ++taken) {
    auto accepted = acceptor.accept(*loops[next], error);
    if (error) break;
    spawnConnection(Socket(std::move(accepted)), *loops[next], handler, headBudget);
    next = (next + 1) % loops.size();
  }
  return taken;
}

}  // namespace

Failure openListener(Acceptor& acceptor, unsigned short port) {
  boost::system::error_code error;
  tcp::endpoint endpoint(tcp::v6(), port);
  if (acceptor.open(endpoint.protocol(), error); error) {
    endpoint = tcp::endpoint(tcp::v4(), port);
    acceptor.open(endpoint.protocol(), error);
  } else {
    acceptor.set_option(asio::ip::v6_only(false), error);
  }
  if (error) return fmt::format("listen tcp :{}: socket: {}", port, error.message());
  acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  // Accepted sockets take their buffers from the listener, and the receive buffer must be set
  // before the connection's window is agreed.
  acceptor.set_option(asio::socket_base::send_buffer_size(limits::socketBufferBytes), error);
  acceptor.set_option(asio::socket_base::receive_buffer_size(limits::socketBufferBytes), error);
  if (acceptor.bind(endpoint, error); error) {
    return fmt::format("listen tcp :{}: bind: {}", port, error.message());
  }
  if (acceptor.listen(asio::socket_base::max_listen_connections, error); error) {
    return fmt::format("listen tcp :{}: listen: {}", port, error.message());
  }
  return std::nullopt;
}

asio::awaitable<Failure> acceptConnections(Acceptor& acceptor, Loops& loops,
                                           const RequestHandler& handler, HeadBudget& headBudget) {
  constexpr auto firstWait = 5ms;
  constexpr auto longestWait = 1000ms;
  // A loop busy with its streams comes back to accepting once a turn: then it takes all that
  // wait, up to this many.
  constexpr int batch = 64;
  auto wait = std::chrono::milliseconds(0);
  Timer timer(acceptor.get_executor());
  DescriptorReserve reserve(limits::reservedDescriptors);
  const auto roomComing = std::make_shared<std::atomic<std::size_t>>(0);
  // Taking the waiting connections must never wait for one.
  if (boost::system::error_code error; acceptor.non_blocking(true, error), error) {
    co_return fmt::format("accept tcp: {}", error.message());
  }
  for (std::size_t next = 0;;) {
    auto [error, accepted] = co_await acceptor.async_accept(*loops[next]);
    for (int taken = 1; !error; ++taken) {
      wait = 0ms;
      spawnConnection(Socket(std::move(accepted)), *loops[next], handler, headBudget);
      next = (next + 1) % loops.size();
      if (taken == batch) break;
      accepted = acceptor.accept(*loops[next], error);
    }
    if (!error || error == asio::error::would_block || error == asio::error::try_again) {
      if (!reserve.full()) reserve.refill();
      continue;
    }
    if (!isTemporary(error)) co_return fmt::format("accept tcp: {}", error.message());
    if (outOfDescriptors(error)) {
      if (!reserve.full()) reserve.refill();
      const std::size_t waiting = clientsWaiting(acceptor);
      if (waiting == 0) {
        // Accepting fails now whether or not anyone waits: try again when someone does.
        co_await acceptor.async_wait(tcp::acceptor::wait_read);
        continue;
      }
      // One connection closes for each client that waits, less those already closing; what
      // they free lets the rest in, and then fills the reserve again.
      const std::size_t released = reserve.release();
      const std::size_t taken = acceptWaiting(acceptor, loops, next, released, handler, headBudget);
      const std::size_t coming = *roomComing;
      if (waiting > coming) makeRoom(loops, waiting - coming, taken, roomComing);
      if (released > 0) continue;
    }
    wait = wait == 0ms ? firstWait : std::min(wait * 2, std::chrono::milliseconds(longestWait));
    diagnostic(fmt::format("Accept error: {}; retrying in {}ms", error.message(), wait.count()));
    timer.expires_after(wait);
    co_await timer.async_wait();
  }
}

}  // namespace platform
