#pragma once

#include "platform/base/failure.hpp"

namespace platform {

/// Opens /dev/null on each of standard input, output and error that is closed, as a daemon does
/// at start: otherwise the next descriptor the process opens, a socket perhaps, would become
/// one of them, and the log would be written to it. Call it first, before anything is opened.
Failure guardStandardDescriptors();

}  // namespace platform
