/*
 * Drives one thread's share of the streams with epoll: connects them on a steady beat, sends the
 * request, then reads the responses and counts frames. A stream goes from connecting to reading,
 * and lose() closes it from either state. What is read passes through the stream's ChunkedReader,
 * and take() turns the pieces into frames, checks or a loss. The streams share one read buffer,
 * which works because each read is fully parsed before the next. The tally is complete once run()
 * returns, as finish() adds the per-stream counts.
 */
#include "bench/loadgen/loop.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <fmt/format.h>

namespace loadgen {

namespace {

constexpr std::size_t readBufferBytes = 256 * 1024;
// Also the longest that waitMilliseconds() lets epoll_wait sleep.
constexpr int idleWaitMilliseconds = 50;  // how soon a loop notices the stop
constexpr std::uint32_t firstLoopbackAddress = 0x7f000001;

// The default argument reads errno at the point of the call, so call this before anything else can
// change errno.
std::string systemError(std::string_view call, int error = errno) {
  return fmt::format("{}: {}", call, std::strerror(error));
}

// Lets the kernel choose the port at connect, so each source address has a full port range.
bool bindLoopbackSource(int fd, std::uint32_t offset) {
  const int on = 1;
  setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
  sockaddr_in source{};
  source.sin_family = AF_INET;
  source.sin_addr.s_addr = htonl(firstLoopbackAddress + offset);
  return bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) == 0;
}

// The event carries the stream's index and not its descriptor, so run() finds the stream without a
// lookup table.
bool watch(int epoll, int operation, int fd, std::uint32_t events, std::uint32_t index) {
  epoll_event event{};
  event.events = events;
  event.data.u32 = index;
  return epoll_ctl(epoll, operation, fd, &event) == 0;
}

}  // namespace

// Takes the loop's own share of the connect rate: 250 a second makes an interval of 4 ms.
Loop::Loop(const Target& target, std::uint32_t firstStream, std::uint32_t streamCount,
           double connectsPerSecond, RunState& run)
    : target_(target),
      run_(run),
      firstStream_(firstStream),
      streams_(streamCount),
      connectInterval_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1 / connectsPerSecond))),
      buffer_(readBufferBytes) {}

void Loop::run() {
  // Set first, as the benchmark reads this thread's CPU clock by this id.
  threadId_ = gettid();
  // A descriptor table of its own, so that the open-file limit bounds each loop's streams
  // rather than all of them.
  if (unshare(CLONE_FILES) != 0) fmt::print(stderr, "{}\n", systemError("unshare"));
  // Made after the unshare, so that it goes into the loop's own table.
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_ < 0) fmt::print(stderr, "{}\n", systemError("epoll_create1"));
  std::array<epoll_event, 256> events;
  nextConnect_ = Clock::now();
  while (!run_.stopping()) {
    const Clock::time_point now = Clock::now();
    openDueStreams(now);
    const int ready = waitForEvents(events, now);
    for (int i = 0; i < ready; ++i) onEvent(streams_[events[i].data.u32]);
  }
  finish();
}

void Loop::openDueStreams(Clock::time_point now) {
  // The due time advances by the interval and not from `now`, so a late loop catches up: 10 ms
  // behind at a 4 ms interval, it opens the streams due at 0, 4 and 8 ms. The index moves on even
  // when open() fails, so a lost stream is not tried again.
  while (opened_ < streams_.size() && nextConnect_ <= now) {
    open(opened_++);
    nextConnect_ += connectInterval_;
  }
}

// On loopback the sender pays for waking the receiver, so a loop that sleeps until data
// arrives adds a wake-up to the server's cost of each frame; looking on a short beat does not.
int Loop::waitForEvents(std::span<epoll_event> events, Clock::time_point now) {
  const auto capacity = static_cast<int>(events.size());
  if (target_.pollInterval.count() == 0) {
    return epoll_wait(epoll_, events.data(), capacity, waitMilliseconds(now));
  }
  const int ready = epoll_wait(epoll_, events.data(), capacity, 0);
  // Sleeps when nothing was ready; while events keep coming the loop goes straight on.
  if (ready == 0) std::this_thread::sleep_for(target_.pollInterval);
  return ready;
}

int Loop::waitMilliseconds(Clock::time_point now) const {
  if (opened_ == streams_.size()) return idleWaitMilliseconds;
  // Rounded up, since 0.4 ms cut to 0 would make the loop spin until the connect is due. The clamp
  // keeps the result from going negative, which epoll_wait takes as no limit, and short enough to
  // see the stop: 120 ms becomes 50.
  const auto untilNext = std::chrono::ceil<std::chrono::milliseconds>(nextConnect_ - now);
  return static_cast<int>(std::clamp<long long>(untilNext.count(), 0, idleWaitMilliseconds));
}

void Loop::open(std::uint32_t index) {
  Stream& stream = streams_[index];
  stream.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (stream.fd < 0) return lose(stream, systemError("socket"));
  stream.state = Stream::State::connecting;
  const std::uint32_t globalIndex = firstStream_ + index;
  // The index over all loops is used, so that together they spread evenly over the sources: with 4
  // of them, stream 5 gets offset 1.
  if (target_.sourceAddresses > 0 &&
      !bindLoopbackSource(stream.fd, globalIndex % target_.sourceAddresses)) {
    return lose(stream, systemError("bind"));
  }
  const auto* address = reinterpret_cast<const sockaddr*>(&target_.address);
  // A non-blocking connect normally reports EINPROGRESS; the outcome comes later as an event,
  // which is why the socket is first watched for EPOLLOUT.
  if (connect(stream.fd, address, sizeof target_.address) != 0 && errno != EINPROGRESS) {
    return lose(stream, systemError("connect"));
  }
  if (!watch(epoll_, EPOLL_CTL_ADD, stream.fd, EPOLLOUT, index)) {
    return lose(stream, systemError("epoll_ctl"));
  }
}

void Loop::onEvent(Stream& stream) {
  if (stream.state == Stream::State::connecting) {
    onConnected(stream);
  } else if (stream.state == Stream::State::reading) {
    onReadable(stream);
  }
}

void Loop::onConnected(Stream& stream) {
  int error = 0;
  socklen_t size = sizeof error;
  // The event comes whether the connect succeeded or failed; SO_ERROR tells which.
  getsockopt(stream.fd, SOL_SOCKET, SO_ERROR, &error, &size);
  if (error != 0) return lose(stream, systemError("connect", error));
  const std::string& request = target_.request;
  // A fresh socket has room for a few hundred bytes, so the request goes in one call.
  if (send(stream.fd, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size())) {
    return lose(stream, systemError("send"));
  }
  stream.state = Stream::State::reading;
  // Worked out from the stream's place in `streams_`, so the argument must be an element of that
  // vector.
  const auto index = static_cast<std::uint32_t>(&stream - streams_.data());
  if (!watch(epoll_, EPOLL_CTL_MOD, stream.fd, EPOLLIN, index)) {
    lose(stream, systemError("epoll_ctl"));
  }
}

void Loop::onReadable(Stream& stream) {
  // One read an event. epoll is level-triggered here, so bytes left over are reported again and
  // other streams get their turn first.
  const ssize_t received = read(stream.fd, buffer_.data(), buffer_.size());
  if (received < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (received < 0) return lose(stream, systemError("read"));
  if (received == 0) return lose(stream, "the server closed the connection");
  // One time for the whole read: two chunks that begin in the same read are 0 microseconds apart.
  const Clock::time_point now = Clock::now();
  if (run_.inWindow(now)) tally_.wireBytes += static_cast<std::uint64_t>(received);
  std::string_view input(buffer_.data(), static_cast<std::size_t>(received));
  // The state is checked each time round because take() may have lost the stream, and the rest of
  // the input is then dropped.
  while (!input.empty() && stream.state == Stream::State::reading) {
    take(stream, stream.reader.next(input, now));
  }
}

void Loop::take(Stream& stream, const ChunkedReader::Piece& piece) {
  using Kind = ChunkedReader::Kind;
  switch (piece.kind) {
    case Kind::none:
      return;
    case Kind::head:
      if (target_.inflate && stream.reader.compressed()) {
        stream.gzipBody = std::make_unique<GzipBody>();
      }
      return;
    case Kind::chunkStart:
      return onFrame(stream, piece.arrival);
    case Kind::chunkData:
      return onFrameBytes(stream, piece.data);
    case Kind::end:
      return lose(stream, "the server ended the body");
    case Kind::failed:
      return lose(stream, piece.data);
  }
}

void Loop::onFrame(Stream& stream, Clock::time_point arrival) {
  const bool counted = run_.inWindow(arrival);
  if (!stream.hadFrame) {
    stream.hadFrame = true;
    run_.noteFirstFrame();
  } else if (counted) {
    // `lastFrame` is kept up to date outside the window too, so the first counted frame may bring
    // a gap that began before the window opened. Frames 70 ms apart add 70,000.
    const auto gap =
        std::chrono::duration_cast<std::chrono::microseconds>(arrival - stream.lastFrame);
    tally_.gapsMicroseconds.push_back(static_cast<std::uint32_t>(gap.count()));
  }
  if (counted) {
    ++stream.framesInWindow;
    ++tally_.frames;
  }
  stream.lastFrame = arrival;
  // A gzip body that is not inflated shows no plain bytes; starting a frame for it would make the
  // next one count it as cut short.
  const bool plainBytesSeen = !stream.reader.compressed() || stream.gzipBody;
  if (plainBytesSeen) stream.frameCheck.startFrame();
}

void Loop::onFrameBytes(Stream& stream, std::string_view bytes) {
  if (!stream.reader.compressed()) return stream.frameCheck.feed(bytes);
  if (stream.gzipBody && !stream.gzipBody->inflate(bytes, stream.frameCheck)) {
    lose(stream, "the body does not inflate");
  }
}

void Loop::lose(Stream& stream, std::string_view reason) {
  if (stream.fd >= 0) close(stream.fd);
  // Keeps finish() from closing the same number again, which might by then belong to another
  // socket.
  stream.fd = -1;
  stream.state = Stream::State::closed;
  run_.noteLost(reason);
}

void Loop::finish() {
  tally_.framesPerStream.reserve(streams_.size());
  for (Stream& stream : streams_) {
    // Lost streams are included, with the frames they got before the loss.
    tally_.framesPerStream.push_back(stream.framesInWindow);
    tally_.badFrames += stream.frameCheck.badFrames();
    // Held means still reading at the stop, with at least one frame received.
    if (stream.state == Stream::State::reading && stream.hadFrame) ++tally_.streamsHeld;
    if (stream.reader.compressed()) ++tally_.compressedStreams;
    if (stream.fd >= 0) close(stream.fd);
    stream.fd = -1;
  }
  close(epoll_);
}

}  // namespace loadgen
