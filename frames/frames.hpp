#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace frames {

/// A stored frame: its text, and the bytes the stream sends for it (the clear-and-home prefix,
/// the text and an LF) prepared at build time as one HTTP/1.1 chunk, plain and deflated.
struct StoredFrame {
  std::string_view text;
  std::string_view chunk;
  std::string_view deflatedChunk;
};

/// The text of one frame: a stored frame, not copied, or a short computed text held inline.
class FrameText {
 public:
  /// A frame kept elsewhere for the life of the process.
  static FrameText stored(const StoredFrame& frame) { return FrameText(frame); }
  /// A short computed frame, copied in; longer text is cut at the capacity.
  static FrameText computed(std::string_view text);

  std::string_view text() const {
    return stored_ ? stored_->text : std::string_view(inline_.data(), inlineSize_);
  }
  /// The stream's bytes for this frame as one chunk, prepared at build time; empty for a
  /// computed frame.
  std::string_view chunk() const { return stored_ ? stored_->chunk : std::string_view(); }
  /// The same bytes deflated, as one chunk of a gzip body; empty for a computed frame.
  std::string_view deflatedChunk() const {
    return stored_ ? stored_->deflatedChunk : std::string_view();
  }

 private:
  static constexpr std::size_t inlineCapacity = 48;
  FrameText() = default;
  explicit FrameText(const StoredFrame& stored) : stored_(&stored) {}

  const StoredFrame* stored_ = nullptr;
  std::array<char, inlineCapacity> inline_{};
  std::uint8_t inlineSize_ = 0;
};

/// An ordered, immutable, non-empty list of frames that live as long as the process.
using FrameList = std::span<const StoredFrame>;

/// What every frame source offers: a frame by index, the number of frames, the pause before each.
struct FrameType {
  std::function<FrameText(std::int64_t)> GetFrame;
  std::function<std::int64_t()> GetLength;
  std::function<std::chrono::nanoseconds()> GetSleep;
};

std::function<FrameText(std::int64_t)> DefaultGetFrame(FrameList frames);
std::function<std::int64_t()> DefaultGetLength(FrameList frames);
std::function<std::chrono::nanoseconds()> DefaultGetSleep();
FrameType DefaultFrameType(FrameList frames);

FrameText getClockFrame(std::int64_t index);
std::int64_t getClockLength();
FrameType Clock();

// The stored sets, one file each.
FrameList parrotFrames();
FrameType Parrot();
FrameList nyanFrames();
FrameType Nyan();
FrameList forrestFrames();
FrameType Forrest();
FrameList coinFrames();
FrameType Coin();
FrameList DonutFrames();
FrameType Donut();
FrameList KnotFrames();
FrameType TorusKnot();
FrameList BatmanFrames();
FrameType Batman();
FrameList BNRframes();
FrameType BNR();
FrameList spidyframes();
FrameType Spidy();
FrameList zorvoFrames();
FrameType Zorvo();
FrameList playStationFrames();
FrameType PlayStation();
FrameList quazFrame();
FrameType QUAZ();
FrameList dvdFrames();
FrameType Dvd();

/// The catalogue: every name a client may ask for, with its source. Built on first use, before
/// the service listens, and only read afterwards.
const std::unordered_map<std::string, FrameType>& FrameMap();

}  // namespace frames
