// flipbook-loadgen: holds many endless streams as curl would and reports, in one Markdown table
// row, the frames each stream gets, the gaps between them, and what the server spends on them.
#include <exception>
#include <string>

#include <fmt/format.h>

#include "bench/loadgen/benchmark.hpp"
#include "bench/loadgen/gzip_body.hpp"
#include "bench/loadgen/proc.hpp"
#include "bench/loadgen/settings.hpp"

namespace {

constexpr long long maxPort = 65535;
constexpr long long maxSourceAddresses = 65536;
constexpr unsigned long spareFiles = 64;

std::string refusal(const loadgen::Settings& settings) {
  if (settings.port > maxPort) return "the port is above 65535";
  if (settings.sourceAddresses > maxSourceAddresses) return "too many source addresses";
  if (!settings.path.starts_with('/')) return "the path does not start with /";
  if (settings.inflate && !loadgen::GzipBody::available()) return "built without zlib: no -inflate";
  return "";
}

// Raises the open-file limit for the streams; each loop has a descriptor table of its own.
std::string makeRoomForDescriptors(const loadgen::Settings& settings) {
  const auto streamsPerLoop =
      static_cast<unsigned long>((settings.streams + settings.threads - 1) / settings.threads);
  const unsigned long limit = loadgen::proc::raiseOpenFileLimit(streamsPerLoop + spareFiles);
  if (limit < streamsPerLoop + spareFiles) {
    return fmt::format("{} streams a loop do not fit the open-file limit of {}: use more -threads",
                       streamsPerLoop, limit);
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  loadgen::Settings settings;
  platform::Options options;
  loadgen::defineSettings(options, settings);
  options.parseOrExit(argc, argv);
  if (settings.tableHeader) {
    fmt::print("{}", loadgen::tableHeader());
    return 0;
  }
  if (settings.threads == 0) settings.threads = loadgen::proc::usableCpus();
  std::string why = refusal(settings);
  if (why.empty()) why = makeRoomForDescriptors(settings);
  if (!why.empty()) {
    fmt::print(stderr, "flipbook-loadgen: {}\n", why);
    return 2;
  }
  try {
    const loadgen::Results results = loadgen::runBenchmark(settings);
    fmt::print(stderr, "{}", loadgen::summary(results));
    fmt::print("{}", loadgen::tableRow(results));
    return results.badFrames > 0 ? 1 : 0;
  } catch (const std::exception& error) {
    fmt::print(stderr, "flipbook-loadgen: {}\n", error.what());
    return 1;
  }
}
