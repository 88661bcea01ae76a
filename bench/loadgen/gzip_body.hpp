#pragma once

#include <memory>
#include <string_view>

#include "bench/loadgen/frame_check.hpp"

namespace loadgen {

// Inflates a gzip body as its chunks arrive and checks the frames inside. Costs a window of
// 32 KiB and more a stream, so it is a check mode, not for thousands of streams.
class GzipBody {
 public:
  /// Whether this build can inflate (it needs zlib).
  static bool available();

  GzipBody();
  ~GzipBody();
  GzipBody(const GzipBody&) = delete;
  GzipBody& operator=(const GzipBody&) = delete;

  /// Inflates the next compressed bytes into `check`; false once they do not inflate.
  bool inflate(std::string_view compressed, FrameCheck& check);

 private:
  struct Inflater;
  std::unique_ptr<Inflater> inflater_;
};

}  // namespace loadgen
