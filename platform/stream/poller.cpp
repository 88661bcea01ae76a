/*
 * Turns readiness of the watched sockets into calls on their watchers. Each wait on the epoll
 * descriptor leads to one batch of at most 64 events, then to the next wait. The kernel hands back
 * the watcher's address given at registration, so reporting needs no lookup. The batch and its
 * indices are shared with forget, which a watcher may call while the batch is being reported.
 */
#include "platform/stream/poller.hpp"

#include <cerrno>
#include <system_error>

namespace platform {

namespace asio = boost::asio;

asio::execution_context::id Poller::id;

namespace {

int newEpoll() {
  const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
  if (epoll < 0) throw std::system_error(errno, std::generic_category(), "epoll_create1");
  return epoll;
}

}  // namespace

Poller::Poller(asio::execution_context& context)
    : service(context), epoll_(static_cast<asio::io_context&>(context), newEpoll()) {
  awaitReadiness();
}

Poller& Poller::of(asio::io_context& context) { return asio::use_service<Poller>(context); }

bool Poller::watch(int fd, Watcher& watcher, std::uint32_t events) {
  epoll_event event{events, {.ptr = &watcher}};
  return ::epoll_ctl(epoll_.native_handle(), EPOLL_CTL_ADD, fd, &event) == 0;
}

bool Poller::change(int fd, Watcher& watcher, std::uint32_t events) {
  epoll_event event{events, {.ptr = &watcher}};
  return ::epoll_ctl(epoll_.native_handle(), EPOLL_CTL_MOD, fd, &event) == 0;
}

void Poller::forget(int fd, Watcher& watcher) {
  ::epoll_ctl(epoll_.native_handle(), EPOLL_CTL_DEL, fd, nullptr);
  // Events already gathered survive the removal above; left in place, they would call a watcher
  // that may no longer exist.
  for (int i = batchNext_; i < batchSize_; ++i) {
    if (batch_[i].data.ptr == &watcher) batch_[i].data.ptr = nullptr;
  }
}

void Poller::awaitReadiness() {
  epoll_.async_wait(asio::posix::stream_descriptor::wait_read,
                    [this](const boost::system::error_code& error) {
                      if (error) return;
                      dispatch();
                      awaitReadiness();
                    });
}

// Reports one batch; a watcher's owner may forget its socket, or another's, meanwhile.
void Poller::dispatch() {
  // With a zero timeout this cannot block the loop; on failure the size is -1 and nothing is
  // reported.
  batchSize_ =
      ::epoll_wait(epoll_.native_handle(), batch_.data(), static_cast<int>(batch_.size()), 0);
  for (batchNext_ = 0; batchNext_ < batchSize_;) {
    // Advanced before the call: while entry 0 of 3 is reported, forget looks through entries 1 and
    // 2.
    const epoll_event event = batch_[batchNext_++];
    if (auto* watcher = static_cast<Watcher*>(event.data.ptr))
      watcher->ready(*watcher, event.events);
  }
  batchSize_ = batchNext_ = 0;
}

}  // namespace platform
