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

/// What a stream sends for a frame: clear-and-home, which erases the screen and puts the cursor
/// top left so that each frame draws over the last, then the frame's text, then `frameEnd`.
constexpr std::string_view clearAndHome = "\x1b[2J\x1b[H";
constexpr std::string_view frameEnd = "\n";

/// The text of what a stream sends for a frame: the bytes between clear-and-home and the end.
constexpr std::string_view textOf(std::string_view sent) {
  return sent.substr(clearAndHome.size(), sent.size() - clearAndHome.size() - frameEnd.size());
}

/// A stored frame in the two forms a stream sends it, both prepared at build time: the bytes as
/// sent (clear-and-home, the text, the frame's end), and the same bytes compressed, as raw
/// deflate data that starts from an empty window and ends with a sync flush, so that they
/// decode after the compressed bytes of any frame before them.
struct StoredFrame {
  std::string_view sent;
  std::string_view deflated;

  std::string_view text() const { return textOf(sent); }
};

/// One frame: a stored frame, not copied, or a short computed text held inline.
class FrameText {
 public:
  /// A frame kept elsewhere for the life of the process.
  static FrameText stored(const StoredFrame& frame) { return FrameText(frame); }
  /// A short computed frame, copied in; text past `computedCapacity` bytes is cut.
  static FrameText computed(std::string_view text);

  static constexpr std::size_t computedCapacity = 40;

  /// The frame's text, as its source gives it.
  std::string_view text() const { return textOf(sent()); }
  /// What a stream sends for this frame: clear-and-home, the text and the frame's end.
  std::string_view sent() const {
    return stored_ ? stored_->sent : std::string_view(inline_.data(), inlineSize_);
  }
  /// The bytes sent, deflated at build time; empty for a computed frame.
  std::string_view deflated() const { return stored_ ? stored_->deflated : std::string_view(); }

 private:
  FrameText() = default;
  explicit FrameText(const StoredFrame& stored) : stored_(&stored) {}

  const StoredFrame* stored_ = nullptr;
  std::array<char, clearAndHome.size() + computedCapacity + frameEnd.size()> inline_{};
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

/// A stored set as the catalogue enters it: its source and the names it goes by.
struct StoredSet {
  FrameType source;
  std::vector<std::string> names;
};

/// Every stored set, one file each in frames/ (see FLIPBOOK_STORED_SET in art.hpp), as the
/// build found them.
std::vector<StoredSet> storedSets();

/// The catalogue: every name a client may ask for, with its source. Built on first use, before
/// the service listens, and only read afterwards.
const std::unordered_map<std::string, FrameType>& FrameMap();

}  // namespace frames
