// flipbook-floor: a server that costs what the system calls alone cost. It answers any request
// with an endless chunked body of one prebuilt frame, sent with one send() a frame from a timing
// wheel, and keeps nothing a connection but its descriptor. Measured against it, the load
// generator shows its own ceiling; no real server can beat its figures.
#include <algorithm>
#include <array>
#include <cerrno>
#include <netinet/in.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

#include "bench/numeric_options.hpp"

namespace {

constexpr std::string_view responseHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
constexpr std::string_view clearAndHome = "\x1b[2J\x1b[H";
constexpr int noSlot = -1;

struct Settings {
  long long port = 18080;
  long long threads = 1;
  long long frameBytes = 560;  // about a /parrot frame
  long long intervalMilliseconds = 70;
};

std::string chunkOfOneFrame(std::size_t frameBytes) {
  std::string frame(clearAndHome);
  frame.resize(std::max(frameBytes, frame.size() + 1) - 1, '.');
  frame += '\n';
  return fmt::format("{:x}\r\n{}\r\n", frame.size(), frame);
}

int listenOn(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);  // one listener a thread
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, SOMAXCONN) != 0) {
    fmt::print(stderr, "flipbook-floor: cannot listen on port {}\n", port);
    std::exit(1);
  }
  return fd;
}

// One thread: its own listener, its connections, and a wheel with a slot for each millisecond
// of the frame interval; each tick sends the frame to the connections of one slot.
class Worker {
 public:
  Worker(const Settings& settings, std::string_view chunk)
      : chunk_(chunk),
        listener_(listenOn(static_cast<int>(settings.port))),
        ticker_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
        epoll_(epoll_create1(EPOLL_CLOEXEC)),
        wheel_(static_cast<std::size_t>(settings.intervalMilliseconds)) {
    const itimerspec everyMillisecond{{0, 1'000'000}, {0, 1'000'000}};
    timerfd_settime(ticker_, 0, &everyMillisecond, nullptr);
    watch(listener_);
    watch(ticker_);
  }

  [[noreturn]] void run() {
    std::array<epoll_event, 256> events;
    for (;;) {
      const int ready = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), -1);
      for (int i = 0; i < ready; ++i) {
        const int fd = events[i].data.fd;
        if (fd == listener_) {
          acceptAll();
        } else if (fd == ticker_) {
          tick();
        } else {
          onReadable(fd);
        }
      }
    }
  }

 private:
  void watch(int fd) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
  }

  void acceptAll() {
    for (;;) {
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      if (static_cast<std::size_t>(fd) >= slotOf_.size()) slotOf_.resize(fd + 1024, noSlot);
      watch(fd);
    }
  }

  // The first bytes of a connection are taken for its whole request.
  void onReadable(int fd) {
    std::array<char, 4096> request;
    if (read(fd, request.data(), request.size()) <= 0) return drop(fd);
    if (slotOf_[fd] != noSlot) return;
    if (send(fd, responseHead.data(), responseHead.size(), MSG_NOSIGNAL) < 0) return drop(fd);
    const int slot = static_cast<int>(ticks_ % wheel_.size());
    slotOf_[fd] = slot;
    wheel_[slot].push_back(fd);
  }

  void tick() {
    std::uint64_t expirations = 0;
    if (read(ticker_, &expirations, sizeof expirations) != sizeof expirations) return;
    for (; expirations > 0; --expirations) {
      std::vector<int>& slot = wheel_[++ticks_ % wheel_.size()];
      // Walks backwards, as a dropped connection swaps the last one into its place.
      for (std::size_t i = slot.size(); i-- > 0;) {
        const int fd = slot[i];
        // No buffering here: a connection that cannot take a whole frame goes.
        if (send(fd, chunk_.data(), chunk_.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(chunk_.size())) {
          drop(fd);
        }
      }
    }
  }

  void drop(int fd) {
    if (const int slot = slotOf_[fd]; slot != noSlot) {
      std::vector<int>& fds = wheel_[slot];
      *std::find(fds.begin(), fds.end(), fd) = fds.back();
      fds.pop_back();
      slotOf_[fd] = noSlot;
    }
    close(fd);
  }

  const std::string_view chunk_;
  const int listener_;
  const int ticker_;
  const int epoll_;
  std::vector<std::vector<int>> wheel_;
  std::vector<int> slotOf_;
  std::uint64_t ticks_ = 0;
};

// A descriptor table for each thread, so that the open-file limit bounds each thread's
// connections rather than all of them.
[[noreturn]] void serve(const Settings& settings, std::string_view chunk) {
  unshare(CLONE_FILES);
  Worker(settings, chunk).run();
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  platform::Options options;
  bench::defineCount(options, "port", "port to listen on (default 18080)", 1, settings.port);
  bench::defineCount(options, "threads", "threads, one listener each (default 1)", 1,
                     settings.threads);
  bench::defineCount(options, "frame-bytes", "bytes of each frame (default 560)", 8,
                     settings.frameBytes);
  bench::defineCount(options, "interval-ms", "milliseconds between frames (default 70)", 1,
                     settings.intervalMilliseconds);
  options.parseOrExit(argc, argv);
  const std::string chunk = chunkOfOneFrame(static_cast<std::size_t>(settings.frameBytes));
  std::vector<std::jthread> threads;
  for (long long i = 1; i < settings.threads; ++i) {
    threads.emplace_back([&] { serve(settings, chunk); });
  }
  serve(settings, chunk);
}
