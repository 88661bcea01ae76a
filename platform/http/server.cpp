#include "platform/http/server.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <malloc.h>
#include <memory>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/range/iterator_range.hpp>
#include <fmt/format.h>

#include "platform/base/failure.hpp"
#include "platform/base/standard_error.hpp"
#include "platform/http/descriptor_reserve.hpp"
#include "platform/http/making_room.hpp"
#include "platform/http/request.hpp"
#include "platform/http/request_reader.hpp"
#include "platform/http/response.hpp"
#include "platform/stream/poller.hpp"
#include "platform/stream/stream_registry.hpp"
#include "platform/stream/ticker.hpp"

namespace platform {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

void diagnostic(std::string_view line) { standard_error::diagnostic("http", line); }

// The cores this process may run on, which may be fewer than the machine's.
unsigned usableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
    return std::max(1, CPU_COUNT(&cores));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

// A head or a redirect may take a megabyte or more for a moment. Blocks that large are mapped,
// and go back to the system when freed; by default the heap raises this threshold after such a
// free, and later large blocks would stay resident in some thread's heap for good.
void mapLargeBlocks() { mallopt(M_MMAP_THRESHOLD, 128 * 1024); }

void raiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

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

// Opens one socket for IPv4 and IPv6 (IPv4 alone on a host without IPv6).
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
  acceptor.set_option(asio::socket_base::send_buffer_size(HttpServer::socketBufferBytes), error);
  acceptor.set_option(asio::socket_base::receive_buffer_size(HttpServer::socketBufferBytes), error);
  if (acceptor.bind(endpoint, error); error) {
    return fmt::format("listen tcp :{}: bind: {}", port, error.message());
  }
  if (acceptor.listen(asio::socket_base::max_listen_connections, error); error) {
    return fmt::format("listen tcp :{}: listen: {}", port, error.message());
  }
  return std::nullopt;
}

std::string_view cannedReply(http::status status) {
  switch (status) {
    case http::status::request_header_fields_too_large:
      return "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: text/plain; "
             "charset=utf-8\r\nConnection: close\r\nContent-Length: 35\r\n\r\n"
             "431 Request Header Fields Too Large";
    default:
      return "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\n"
             "Connection: close\r\nContent-Length: 15\r\n\r\n400 Bad Request";
  }
}

asio::awaitable<void> send(Connection& connection, http::status status) {
  co_await asio::async_write(connection.socket, asio::buffer(cannedReply(status)));
}

// The answer to a head that could not be read, if the client is still there to get one.
std::optional<http::status> answerToUnreadable(const boost::system::error_code& error) {
  if (error.category() != http::make_error_code(http::error::end_of_stream).category()) {
    return std::nullopt;  // the connection failed: nobody to answer
  }
  if (error == http::error::end_of_stream || error == http::error::partial_message) {
    return std::nullopt;
  }
  if (error == http::error::header_limit) return http::status::request_header_fields_too_large;
  return http::status::bad_request;
}

bool isTokenChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// The transfer codings of a request, from all its Transfer-Encoding fields in order.
std::vector<std::string_view> transferCodings(const Request::Head& head) {
  std::vector<std::string_view> codings;
  for (const auto& field :
       boost::make_iterator_range(head.equal_range(http::field::transfer_encoding))) {
    std::string_view list(field.value().data(), field.value().size());
    for (;;) {
      const auto comma = list.find(',');
      std::string_view coding = list.substr(0, comma);
      while (coding.starts_with(' ') || coding.starts_with('\t')) coding.remove_prefix(1);
      while (coding.ends_with(' ') || coding.ends_with('\t')) coding.remove_suffix(1);
      codings.push_back(coding);
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  return codings;
}

// Whether a request's body is framed beyond doubt: without transfer codings by its length,
// else by chunked, which must come last and once. A body whose end a server has to guess lets
// one that guesses otherwise, a proxy in front say, see a second request in it.
bool framedSoundly(const Request::Head& head) {
  const std::vector<std::string_view> codings = transferCodings(head);
  for (std::size_t i = 0; i < codings.size(); ++i) {
    const std::string_view coding = codings[i];
    if (coding.empty() || !std::all_of(coding.begin(), coding.end(), isTokenChar)) return false;
    if (beast::iequals(coding, "chunked") != (i + 1 == codings.size())) return false;
  }
  return true;
}

std::optional<http::status> answerToUnservable(const Request::Head& head) {
  if (head.version() >= 11 && head.find(http::field::host) == head.end()) {
    return http::status::bad_request;
  }
  if (!framedSoundly(head)) return http::status::bad_request;
  return std::nullopt;
}

// Whether the connection may carry a request after this one. An HTTP/1.0 request with transfer
// codings was framed by a sender that may not know them: its connection ends after the reply.
bool keepsAlive(const RequestReader::Parser& parser) {
  const auto& head = parser.get().base();
  return parser.keep_alive() &&
         (head.version() >= 11 || head.find(http::field::transfer_encoding) == head.end());
}

bool isOptionsAsterisk(const Request& request) {
  return request.method() == "OPTIONS" && request.target() == "*";
}

// What a request comes to once its handler has run.
struct Answer {
  static Answer refused(http::status status) { return {status, false, {}, false}; }

  std::optional<http::status> refusal;
  bool streaming;     ///< a stream has the connection now
  std::string reply;  ///< else the reply, whole
  bool keepsConnection;
};

// Answers the head just read. Nothing here waits, and the request is gone, its fields with it,
// when this returns: a client that reads its reply slowly holds only the reply.
Answer answer(Connection& connection, RequestReader& reader,
              const HttpServer::RequestHandler& handler) {
  auto& head = reader.parser().get().base();
  if (const auto refusal = answerToUnservable(head)) return Answer::refused(*refusal);
  const bool keepAlive = keepsAlive(reader.parser());
  const std::optional<Request::Parsed> parsed = Request::Parsed::from(std::move(head), keepAlive);
  if (!parsed) return Answer::refused(http::status::bad_request);
  const Request request(*parsed);
  Response response(connection, request);
  if (isOptionsAsterisk(request)) {
    response.status(200);
  } else {
    handler(response, request);
  }
  if (response.streaming()) return {std::nullopt, true, {}, false};
  std::string reply = response.finish();
  return {std::nullopt, false, std::move(reply), response.keepsConnection()};
}

// Sends a reply, held on the connection's account while it is written; one the budget has no
// room for is refused like a head too large. Whether the connection is still usable.
asio::awaitable<bool> send(Connection& connection, HeadAccount& account, std::string reply) {
  if (!account.hold(reply.size())) {
    co_await send(connection, http::status::request_header_fields_too_large);
    co_return false;
  }
  auto [error, size] = co_await asio::async_write(connection.socket, asio::buffer(reply));
  account.release(reply.size());
  co_return !error;
}

// One connection from accept to close: read a request, answer it, and again while the
// connection stays usable.
asio::awaitable<void> serveRequests(std::shared_ptr<Connection> connection,
                                    const HttpServer::RequestHandler& handler,
                                    HeadBudget& headBudget) {
  RequestReader reader(connection->socket, HttpServer::maxHeadBytes, headBudget);
  WaitingConnections& waiting = WaitingConnections::of(connection->socket.get_executor().context());
  for (bool first = true;; first = false) {
    boost::system::error_code error;
    bool inStep = true;
    {
      // From the end of one reply to the next whole head, the client owes the next move.
      const Waiting waits(waiting, *connection);
      inStep = first || co_await reader.discardBody(HttpServer::maxDiscardedBody);
      if (inStep) error = co_await reader.readHead();
    }
    if (connection->closedForRoom && (!inStep || error)) {
      // Closed to make room while nothing of a request had come: its descriptor goes at once.
      connection->socket.close(error);
      co_return;
    }
    if (!inStep) break;
    if (error) {
      if (const auto refusal = answerToUnreadable(error)) co_await send(*connection, *refusal);
      break;
    }
    Answer answered = answer(*connection, reader, handler);
    if (answered.streaming) co_return;
    if (answered.refusal) {
      co_await send(*connection, *answered.refusal);
      break;
    }
    if (!co_await send(*connection, reader.account(), std::move(answered.reply))) break;
    if (!answered.keepsConnection || connection->closedForRoom) break;
  }
  co_await closeGracefully(connection);
}

void serve(Socket socket, asio::io_context& loop, const HttpServer::RequestHandler& handler,
           HeadBudget& headBudget) {
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  asio::co_spawn(loop, serveConnection(std::move(socket), handler, headBudget),
                 [](std::exception_ptr problem) {
                   if (!problem) return;
                   try {
                     std::rethrow_exception(problem);
                   } catch (const std::exception& exception) {
                     diagnostic(fmt::format("connection failed: {}", exception.what()));
                   }
                 });
}

bool outOfDescriptors(const boost::system::error_code& error) {
  return error.category() == boost::system::system_category() &&
         (error.value() == EMFILE || error.value() == ENFILE);
}

bool clientWaits(Acceptor& acceptor) {
  pollfd waiting{acceptor.native_handle(), POLLIN, 0};
  return ::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN);
}

using Loops = std::vector<std::unique_ptr<asio::io_context>>;

// What the loops closed to make room, written in one line once the last has done its part.
struct RoomMade {
  std::size_t accepted = 0;
  std::atomic<std::size_t> stalled = 0;
  std::atomic<std::size_t> waiting = 0;
  std::atomic<std::size_t> streams = 0;
  std::atomic<std::size_t> loopsLeft = 0;

  void reportIfLast() {
    if (--loopsLeft > 0) return;
    diagnostic(fmt::format(
        "out of descriptors: accepted {} from the reserve; closed {} stalled streams, {} "
        "connections waiting for a request and {} playing streams, to make room",
        accepted, stalled.load(), waiting.load(), streams.load()));
  }
};

// Has the loops close `count` connections, the heaviest first (see `assignClosures`).
void makeRoom(Loops& loops, std::size_t count, std::size_t accepted) {
  std::vector<LoopLoad> loads;
  for (auto& loop : loops) {
    const StreamRegistry::Load streams = StreamRegistry::of(*loop).load();
    const WaitingConnections::Load waiting = WaitingConnections::of(*loop).load();
    loads.push_back({streams.streams, streams.stalled, streams.longestStalledSince, waiting.waiting,
                     waiting.longestWaitingSince});
  }
  const std::vector<Closures> closures = assignClosures(loads, count);
  auto made = std::make_shared<RoomMade>();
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
                          const HttpServer::RequestHandler& handler, HeadBudget& headBudget) {
  std::size_t taken = 0;
  for (boost::system::error_code error; taken < most; ++taken) {
    auto accepted = acceptor.accept(*loops[next], error);
    if (error) break;
    serve(Socket(std::move(accepted)), *loops[next], handler, headBudget);
    next = (next + 1) % loops.size();
  }
  return taken;
}

// Accepts connections and hands each to the next loop in turn; returns only when accepting
// fails for good. Out of descriptors, it accepts those who wait with descriptors held in
// reserve, and has the loops close as many connections, the heaviest first, to make room.
asio::awaitable<Failure> acceptConnections(Acceptor& acceptor, Loops& loops,
                                           const HttpServer::RequestHandler& handler,
                                           HeadBudget& headBudget) {
  constexpr auto firstWait = 5ms;
  constexpr auto longestWait = 1000ms;
  // A loop busy with its streams comes back to accepting once a turn: then it takes all that
  // wait, up to this many.
  constexpr int batch = 64;
  auto wait = std::chrono::milliseconds(0);
  Timer timer(acceptor.get_executor());
  DescriptorReserve reserve(HttpServer::reservedDescriptors);
  // Taking the waiting connections must never wait for one.
  if (boost::system::error_code error; acceptor.non_blocking(true, error), error) {
    co_return fmt::format("accept tcp: {}", error.message());
  }
  for (std::size_t next = 0;;) {
    auto [error, accepted] = co_await acceptor.async_accept(*loops[next]);
    for (int taken = 1; !error; ++taken) {
      wait = 0ms;
      serve(Socket(std::move(accepted)), *loops[next], handler, headBudget);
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
      if (!clientWaits(acceptor)) {
        // Accepting fails now whether or not anyone waits: try again when someone does.
        co_await acceptor.async_wait(tcp::acceptor::wait_read);
        continue;
      }
      if (const std::size_t released = reserve.release()) {
        const std::size_t taken =
            acceptWaiting(acceptor, loops, next, released, handler, headBudget);
        makeRoom(loops, std::max<std::size_t>(taken, 1), taken);
        continue;
      }
      makeRoom(loops, HttpServer::reservedDescriptors, 0);
    }
    wait = wait == 0ms ? firstWait : std::min(wait * 2, std::chrono::milliseconds(longestWait));
    diagnostic(fmt::format("Accept error: {}; retrying in {}ms", error.message(), wait.count()));
    timer.expires_after(wait);
    co_await timer.async_wait();
  }
}

}  // namespace

asio::awaitable<void> serveConnection(Socket socket, const HttpServer::RequestHandler& handler,
                                      HeadBudget& headBudget) {
  co_await serveRequests(std::make_shared<Connection>(std::move(socket)), handler, headBudget);
}

std::string HttpServer::listenAndServe(unsigned short port) {
  raiseOpenFileLimit();
  mapLargeBlocks();
  const unsigned threads = usableCores();
  Loops loops;
  for (unsigned i = 0; i < threads; ++i) loops.push_back(std::make_unique<asio::io_context>(1));

  // Each loop opens its descriptors now: later they could fail for want of descriptors.
  // The loops get connections in turn, so each may let its stalled streams hold its share.
  const std::size_t stalledShare = StreamRegistry::processStalledBudget() / loops.size();
  for (auto& loop : loops) {
    Ticker::of(*loop);
    Poller::of(*loop);
    WaitingConnections::of(*loop);
    StreamRegistry::of(*loop).setStalledBudget(stalledShare);
  }
  Acceptor acceptor(*loops[0]);
  if (Failure failure = openListener(acceptor, port)) return *failure;

  Failure failure;
  asio::co_spawn(*loops[0], acceptConnections(acceptor, loops, handler_, headBudget_),
                 [&](std::exception_ptr, Failure stopped) {
                   failure = std::move(stopped);
                   for (auto& loop : loops) loop->stop();
                 });
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
  std::vector<std::jthread> workers;
  for (unsigned i = 1; i < threads; ++i) {
    keepRunning.push_back(asio::make_work_guard(*loops[i]));
    workers.emplace_back([&loop = *loops[i]] { loop.run(); });
  }
  loops[0]->run();
  for (auto& loop : loops) loop->stop();
  return failure.value_or("server stopped");
}

}  // namespace platform
