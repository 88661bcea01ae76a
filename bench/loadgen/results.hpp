#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace loadgen {

// The figures of one run; the server's are there only when its process was given.
struct Results {
  std::string label;
  std::string path;
  bool gzipAsked = false;
  std::uint32_t compressedStreams = 0;
  std::uint32_t streams = 0;
  std::uint32_t held = 0;  // still streaming at the end of the window
  std::uint32_t lost = 0;
  std::string firstLossReason;
  double rampSeconds = 0;
  double windowSeconds = 0;
  std::uint64_t frames = 0;
  std::uint64_t badFrames = 0;
  double framesPerSecondP1 = 0;
  double framesPerSecondP50 = 0;
  double gapP50Milliseconds = 0;
  double gapP99Milliseconds = 0;
  double wireBytesPerFrame = 0;
  double ownMicrosecondsPerFrame = 0;
  double ownBusiestLoopPercent = 0;
  std::optional<double> serverMicrosecondsPerFrame;
  std::optional<double> serverCpuPercent;
  std::optional<double> serverKilobytesPerStream;
};

/// The Markdown table's header, both lines.
std::string tableHeader();
/// One Markdown table row.
std::string tableRow(const Results& results);
/// A few lines for a person: what went wrong, if anything, and the generator's own cost.
std::string summary(const Results& results);

}  // namespace loadgen
