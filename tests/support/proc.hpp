#pragma once
// What a running process holds, read from /proc.

#include <cstddef>
#include <map>
#include <sys/types.h>

#include "tests/support/wait.hpp"

namespace support {

/// The open descriptors of a process.
std::size_t openDescriptors(pid_t pid);

/// The processor time a process has taken so far, user and system, or -1 ms.
milliseconds processorTime(pid_t pid);

/// Resident memory of a process in kB, or -1.
long residentKilobytes(pid_t pid);

/// Each core's idle and waiting time so far, in clock ticks, from /proc/stat.
std::map<int, unsigned long long> idleTicks();

/// Of the cores this process may run on, the one idle longest over a short look, so that what
/// runs on it alone meets as little of the machine's other work as may be; -1 if none is known.
int idlestCore();

}  // namespace support
