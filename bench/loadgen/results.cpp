/*
 * Turns the figures of a finished run into text: a Markdown row for the table and a short account
 * for a person. The header and the row are written apart, so their fourteen columns must keep the
 * same number and order. main prints the row to standard output and the account to standard error,
 * so redirected output holds table lines alone.
 */
#include "bench/loadgen/results.hpp"

#include <fmt/format.h>

namespace loadgen {

namespace {

// Says whether the streams asked for gzip and whether they got it.
std::string encoding(const Results& r) {
  if (!r.gzipAsked) return "";
  // Zero has to be tested first. Of 1000 streams, 0 compressed reads as plain, 1000 as gzip and
  // 400 as some plain.
  if (r.compressedStreams == 0) return " (gzip asked, got plain)";
  return r.compressedStreams == r.streams ? " (gzip)" : " (gzip, some plain)";
}

// The inner braces take the precision from `decimals`: 12.34 with 1 gives 12.3. A missing value
// still fills its cell.
std::string orDash(const std::optional<double>& value, int decimals) {
  return value ? fmt::format("{:.{}f}", *value, decimals) : "-";
}

}  // namespace

std::string tableHeader() {
  return "| server | path | streams | held | frames/s p1 | frames/s p50 | gap p50 ms | gap p99 ms "
         "| server µs/frame | server CPU % | server kB/stream | wire B/frame "
         "| loadgen µs/frame | loadgen busiest loop CPU % |\n"
         "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
}

std::string tableRow(const Results& r) {
  // Fifteen values fill fourteen cells, because the path and its encoding share one.
  return fmt::format(
      "| {} | {}{} | {} | {} | {:.2f} | {:.2f} | {:.1f} | {:.1f} | {} | {} | {} | {:.0f} "
      "| {:.2f} | {:.0f} |\n",
      r.label, r.path, encoding(r), r.streams, r.held, r.framesPerSecondP1, r.framesPerSecondP50,
      r.gapP50Milliseconds, r.gapP99Milliseconds, orDash(r.serverMicrosecondsPerFrame, 1),
      orDash(r.serverCpuPercent, 0), orDash(r.serverKilobytesPerStream, 1), r.wireBytesPerFrame,
      r.ownMicrosecondsPerFrame, r.ownBusiestLoopPercent);
}

std::string summary(const Results& r) {
  std::string text = fmt::format(
      "{} streams of {}: {} held to the end, {} lost; ramp {:.1f} s; {} frames in a {:.1f} s "
      "window\n",
      r.streams, r.path, r.held, r.lost, r.rampSeconds, r.frames, r.windowSeconds);
  if (r.lost > 0) text += fmt::format("first loss: {}\n", r.firstLossReason);
  if (r.badFrames > 0) {
    text += fmt::format("{} frames do not begin by clearing the screen\n", r.badFrames);
  }
  text += fmt::format(
      "load generator: {:.2f} µs of CPU a frame; its busiest loop took {:.0f}% of a CPU\n",
      r.ownMicrosecondsPerFrame, r.ownBusiestLoopPercent);
  return text;
}

}  // namespace loadgen
