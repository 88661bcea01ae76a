// Built when zlib is missing: the generator still measures compressed streams, it only cannot
// look inside them.
#include "bench/loadgen/gzip_body.hpp"

namespace loadgen {

struct GzipBody::Inflater {};

bool GzipBody::available() { return false; }

GzipBody::GzipBody() = default;

GzipBody::~GzipBody() = default;

bool GzipBody::inflate(std::string_view, FrameCheck&) { return false; }

}  // namespace loadgen
