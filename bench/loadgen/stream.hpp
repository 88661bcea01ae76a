#pragma once

#include <cstdint>
#include <memory>

#include "bench/loadgen/chunked_reader.hpp"
#include "bench/loadgen/frame_check.hpp"
#include "bench/loadgen/gzip_body.hpp"

namespace loadgen {

// One stream: its socket, how far its response has come, and what it received in the window.
struct Stream {
  enum class State { unopened, connecting, reading, closed };

  int fd = -1;
  State state = State::unopened;
  ChunkedReader reader;
  FrameCheck frameCheck;
  std::unique_ptr<GzipBody> gzipBody;  // only when checking inside a compressed body
  bool hadFrame = false;
  Clock::time_point lastFrame{};
  std::uint32_t framesInWindow = 0;
};

}  // namespace loadgen
