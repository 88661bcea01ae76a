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

/// The text of one frame: a view of stored bytes, or a short computed text held inline.
class FrameText {
 public:
  /// A frame kept elsewhere for the life of the process; it is not copied.
  static FrameText stored(std::string_view text) { return FrameText(text); }
  /// A short computed frame, copied in; longer text is cut at the capacity.
  static FrameText computed(std::string_view text);

  std::string_view text() const {
    return isInline_ ? std::string_view(inline_.data(), inlineSize_) : stored_;
  }

 private:
  static constexpr std::size_t inlineCapacity = 48;
  FrameText() = default;
  explicit FrameText(std::string_view stored) : stored_(stored) {}

  std::string_view stored_;
  std::array<char, inlineCapacity> inline_{};
  std::uint8_t inlineSize_ = 0;
  bool isInline_ = false;
};

/// An ordered, immutable, non-empty list of frame texts that live as long as the process.
using FrameList = std::span<const std::string_view>;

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

/// Splits embedded art into frames: each frame is followed by an LF, and frames are separated
/// by a line that holds only a form feed.
std::vector<std::string_view> splitFrames(std::string_view art);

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
