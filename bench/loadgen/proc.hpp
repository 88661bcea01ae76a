#pragma once

#include <optional>
#include <sys/types.h>
#include <utility>

// What the kernel tells about a process and about this machine's limits.
namespace loadgen::proc {

/// User plus system time of every thread of the process, from /proc/PID/stat.
std::optional<double> cpuSeconds(pid_t pid);
/// User plus system time of one thread of this process.
std::optional<double> ownThreadCpuSeconds(pid_t threadId);
/// VmRSS from /proc/PID/status.
std::optional<long> residentKilobytes(pid_t pid);
/// User plus system time of this process so far.
double ownCpuSeconds();
/// The CPUs this process may run on.
unsigned usableCpus();
/// The first and last port the kernel picks for outgoing connections.
std::optional<std::pair<int, int>> localPortRange();
/// Raises the open-file limit towards `files`, the hard limit too when allowed; returns the
/// limit in force.
unsigned long raiseOpenFileLimit(unsigned long files);

}  // namespace loadgen::proc
