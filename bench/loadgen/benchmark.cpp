/*
 * Runs one measurement from the first connection to the finished Results. The streams are split
 * over loops, one thread to a loop; the calling thread waits for the first frames, sleeps through
 * the warm-up and the window, and reads clocks at both ends of the window. The two sides meet in a
 * shared RunState: loops report first frames and losses there, and the calling thread opens and
 * closes the window and tells them to stop. The loops' tallies are merged after their threads have
 * been joined.
 */
#include "bench/loadgen/benchmark.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench/loadgen/loop.hpp"
#include "bench/loadgen/percentile.hpp"
#include "bench/loadgen/proc.hpp"

namespace loadgen {

namespace {

using Seconds = std::chrono::duration<double>;
constexpr Seconds progressInterval{5};
// Seconds allowed beyond the time the connects themselves take: 10,000 streams at 1,000 a second
// are given 10 + 30 = 40 s.
constexpr double rampTimeoutSlack = 30;

// The clocks read at each end of the window.
struct Snapshot {
  Clock::time_point time;
  double ownCpuSeconds = 0;
  // One entry a loop, in the order of `loops_`, so that two snapshots can be compared by index.
  std::vector<std::optional<double>> loopCpuSeconds;
  std::optional<double> serverCpuSeconds;

  // The loops must be running by now, as a loop learns its thread id at the start of its run().
  static Snapshot take(pid_t server, const std::vector<std::unique_ptr<Loop>>& loops) {
    Snapshot snapshot{Clock::now(), proc::ownCpuSeconds(), {}, std::nullopt};
    for (const auto& loop : loops) {
      snapshot.loopCpuSeconds.push_back(proc::ownThreadCpuSeconds(loop->threadId()));
    }
    if (server > 0) snapshot.serverCpuSeconds = proc::cpuSeconds(server);
    return snapshot;
  }
};

// The largest share of a CPU one loop took between two snapshots.
double busiestLoopShare(const Snapshot& before, const Snapshot& after) {
  // Taken from the two clock readings rather than the setting, since a sleep may last longer than
  // asked.
  const double window = std::chrono::duration<double>(after.time - before.time).count();
  double busiest = 0;
  for (std::size_t i = 0; i < before.loopCpuSeconds.size(); ++i) {
    // A loop with a reading missing at either end is passed over. One that took 4.5 s of CPU in a
    // 5 s window gives 0.9.
    if (before.loopCpuSeconds[i] && after.loopCpuSeconds[i]) {
      busiest = std::max(busiest, (*after.loopCpuSeconds[i] - *before.loopCpuSeconds[i]) / window);
    }
  }
  return busiest;
}

Target makeTarget(const Settings& settings) {
  Target target;
  target.address.sin_family = AF_INET;
  target.address.sin_port = htons(static_cast<std::uint16_t>(settings.port));
  // inet_pton takes dotted numbers and no host names, so "localhost" is refused here.
  if (inet_pton(AF_INET, settings.host.c_str(), &target.address.sin_addr) != 1) {
    throw std::invalid_argument(fmt::format("not an IPv4 address: {}", settings.host));
  }
  const bool loopback = (ntohl(target.address.sin_addr.s_addr) >> 24) == 127;
  // Zero makes the loops skip the bind and leave the source address to the kernel; a loopback
  // source would not reach another machine.
  target.sourceAddresses = loopback ? static_cast<std::uint32_t>(settings.sourceAddresses) : 0;
  target.request = request(settings);
  target.inflate = settings.inflate;
  target.pollInterval = std::chrono::microseconds(settings.pollMicroseconds);
  return target;
}

// Says so when the streams may not find a free port; each source address has its own range.
void warnIfPortsRunShort(long long streams, std::uint32_t sourceAddresses) {
  const auto range = proc::localPortRange();
  if (!range) return;
  // Both ends of the range are usable, hence the 1: 32768 to 60999 makes 28232 ports.
  const long long ports = range->second - range->first + 1;
  const long long sources = std::max<long long>(1, sourceAddresses);
  if (streams > ports * sources) {
    fmt::print(stderr, "warning: {} streams but only {} local ports for each of {} sources\n",
               streams, ports, sources);
  }
}

// Good for one run, as the counts are added onto `results_`. The loops are handed `target_` and
// `run_`, so both are declared before `loops_`: they are built first and destroyed last.
class Benchmark {
 public:
  explicit Benchmark(const Settings& settings)
      : settings_(settings),
        target_(makeTarget(settings)),
        server_(static_cast<pid_t>(settings.serverPid)) {
    warnIfPortsRunShort(settings.streams, target_.sourceAddresses);
    const auto streams = static_cast<std::uint32_t>(settings.streams);
    // No more loops than streams, so that no loop is left without one.
    const auto threads = static_cast<std::uint32_t>(std::min(settings.threads, settings.streams));
    const double connectsPerLoop = static_cast<double>(settings.connectsPerSecond) / threads;
    for (std::uint32_t i = 0; i < threads; ++i) {
      // Multiplying before dividing spreads the remainder and leaves no hole between loops: 10
      // streams over 3 threads start at 0, 3 and 6, for shares of 3, 3 and 4.
      const std::uint32_t first = streams * i / threads;
      const std::uint32_t next = streams * (i + 1) / threads;
      loops_.push_back(std::make_unique<Loop>(target_, first, next - first, connectsPerLoop, run_));
    }
  }

  Results run() {
    // Read before the first connect, so that the later reading less this one is what the streams
    // added.
    idleKilobytes_ = residentKilobytes();
    {
      // The threads live in this inner block because leaving it joins them. By then each loop has
      // run its finish(), and summarize() can read the tallies without a race.
      std::vector<std::jthread> threads;
      for (auto& loop : loops_) threads.emplace_back([&loop] { loop->run(); });
      results_.rampSeconds = rampUp();
      std::this_thread::sleep_for(Seconds(settings_.warmupSeconds));
      before_ = Snapshot::take(server_, loops_);
      // The window opens and closes at the snapshots' own times, so frames and CPU seconds cover
      // the same span.
      run_.openWindow(before_.time);
      std::this_thread::sleep_for(Seconds(settings_.windowSeconds));
      after_ = Snapshot::take(server_, loops_);
      run_.closeWindow(after_.time);
      // Read while the streams are still open; after the stop the loops close them.
      heldKilobytes_ = residentKilobytes();
      // Must come before the block ends: the loops watch this flag and not the jthread's stop
      // token, so the joins would otherwise wait for ever.
      run_.stop();
    }
    summarize();
    return results_;
  }

 private:
  std::optional<long> residentKilobytes() const {
    return server_ > 0 ? proc::residentKilobytes(server_) : std::nullopt;
  }

  double rampTimeoutSeconds() const {
    if (settings_.rampTimeoutSeconds > 0) return settings_.rampTimeoutSeconds;
    const double rampSeconds =
        static_cast<double>(settings_.streams) / static_cast<double>(settings_.connectsPerSecond);
    return rampSeconds + rampTimeoutSlack;
  }

  // Returns how long it took every stream to get its first frame, or to be lost.
  double rampUp() {
    const auto start = Clock::now();
    const double timeout = rampTimeoutSeconds();
    auto nextProgress = start + progressInterval;
    // Lost streams count too, so that refused connections do not hold the ramp until its timeout.
    while (run_.streamsWithFrames() + run_.streamsLost() < settings_.streams) {
      const auto now = Clock::now();
      if (now - start > Seconds(timeout)) {
        fmt::print(stderr, "ramp: gave up waiting after {:.0f} s\n", timeout);
        // Giving up does not end the run: the warm-up and the window follow with the streams there
        // are.
        break;
      }
      if (now >= nextProgress) {
        fmt::print(stderr, "ramp: {} of {} streams have a frame\n", run_.streamsWithFrames(),
                   settings_.streams);
        nextProgress += progressInterval;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Seconds(Clock::now() - start).count();
  }

  // What the loops saw, together.
  struct Merged {
    std::vector<std::uint32_t> gapsMicroseconds;
    std::vector<double> framesPerSecond;
    std::uint64_t wireBytes = 0;
  };

  // Adds up the loops' counts into the results and gathers their samples.
  Merged mergeTallies(double window) {
    Merged merged;
    for (const auto& loop : loops_) {
      const LoopTally& tally = loop->tally();
      merged.gapsMicroseconds.insert(merged.gapsMicroseconds.end(), tally.gapsMicroseconds.begin(),
                                     tally.gapsMicroseconds.end());
      // One rate a stream, including those that got nothing in the window, which pull the low
      // percentile down to 0.
      for (const std::uint32_t frames : tally.framesPerStream) {
        merged.framesPerSecond.push_back(frames / window);
      }
      merged.wireBytes += tally.wireBytes;
      results_.frames += tally.frames;
      results_.badFrames += tally.badFrames;
      results_.held += tally.streamsHeld;
      results_.compressedStreams += tally.compressedStreams;
    }
    return merged;
  }

  void summarize() {
    const double window = Seconds(after_.time - before_.time).count();
    Merged merged = mergeTallies(window);
    Results& r = results_;
    r.label = settings_.label;
    r.path = settings_.path;
    r.gzipAsked = settings_.gzip;
    r.streams = static_cast<std::uint32_t>(settings_.streams);
    r.lost = run_.streamsLost();
    r.firstLossReason = run_.firstLossReason();
    r.windowSeconds = window;
    r.framesPerSecondP1 = percentile(merged.framesPerSecond, 0.01);
    r.framesPerSecondP50 = percentile(merged.framesPerSecond, 0.50);
    r.gapP50Milliseconds = percentile(merged.gapsMicroseconds, 0.50) / 1000.0;
    r.gapP99Milliseconds = percentile(merged.gapsMicroseconds, 0.99) / 1000.0;
    r.ownBusiestLoopPercent = 100 * busiestLoopShare(before_, after_);
    // Without a held stream there is nothing to divide by. Growing from 20,000 to 60,000 kB with
    // 1,000 streams held gives 40 kB a stream.
    if (idleKilobytes_ && heldKilobytes_ && r.held > 0) {
      r.serverKilobytesPerStream = static_cast<double>(*heldKilobytes_ - *idleKilobytes_) / r.held;
    }
    // The figures below are costs a frame, so with no frames they keep their defaults.
    if (r.frames == 0) return;
    const auto frames = static_cast<double>(r.frames);
    r.wireBytesPerFrame = static_cast<double>(merged.wireBytes) / frames;
    // 2 s of CPU over 1,000,000 frames is 2 microseconds a frame.
    r.ownMicrosecondsPerFrame = 1e6 * (after_.ownCpuSeconds - before_.ownCpuSeconds) / frames;
    if (before_.serverCpuSeconds && after_.serverCpuSeconds) {
      const double serverSeconds = *after_.serverCpuSeconds - *before_.serverCpuSeconds;
      r.serverMicrosecondsPerFrame = 1e6 * serverSeconds / frames;
      // A share of one CPU, so a server with several busy threads can pass 100.
      r.serverCpuPercent = 100 * serverSeconds / window;
    }
  }

  // A reference to the caller's settings, which must outlive this object.
  const Settings& settings_;
  const Target target_;
  const pid_t server_;
  RunState run_;
  std::vector<std::unique_ptr<Loop>> loops_;
  std::optional<long> idleKilobytes_;
  std::optional<long> heldKilobytes_;
  Snapshot before_{};
  Snapshot after_{};
  Results results_;
};

}  // namespace

Results runBenchmark(const Settings& settings) { return Benchmark(settings).run(); }

}  // namespace loadgen
