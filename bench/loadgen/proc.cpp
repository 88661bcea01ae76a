/*
 * Answers questions about CPU time, memory and limits, partly from the text files under /proc and
 * partly through system calls. Process and thread CPU times share one parser, since their stat
 * files have the same layout. Nothing is kept between calls, so the use over a span is the
 * difference of two readings. A figure from /proc comes back empty when its file cannot be opened
 * or parsed, for instance because the process has ended.
 */
#include "bench/loadgen/proc.hpp"

#include <algorithm>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include <fmt/format.h>

namespace loadgen::proc {

namespace {

double seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Reads the utime and stime fields of a stat file of /proc.
std::optional<double> cpuSecondsOfStat(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  // The command name may hold spaces; the fields after it are plain numbers.
  const std::size_t nameEnd = line.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  // The last ')' ends the name even if the name holds one itself; + 2 steps over it and the space,
  // so reading starts at field 3.
  std::istringstream fields(line.substr(nameEnd + 2));
  std::string skipped;
  // Drops fields 3 to 13, leaving fields 14 and 15, which count clock ticks: at 100 ticks a
  // second, 250 + 50 ticks are 3.0 seconds.
  for (int field = 3; field < 14; ++field) fields >> skipped;  // state .. cmajflt
  unsigned long long userTicks = 0;
  unsigned long long systemTicks = 0;
  if (!(fields >> userTicks >> systemTicks)) return std::nullopt;
  return static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

std::optional<double> cpuSeconds(pid_t pid) {
  return cpuSecondsOfStat(fmt::format("/proc/{}/stat", pid));
}

std::optional<double> ownThreadCpuSeconds(pid_t threadId) {
  return cpuSecondsOfStat(fmt::format("/proc/self/task/{}/stat", threadId));
}

std::optional<long> residentKilobytes(pid_t pid) {
  std::ifstream file(fmt::format("/proc/{}/status", pid));
  std::string name;
  long kilobytes = 0;
  while (file >> name) {
    if (name == "VmRSS:" && file >> kilobytes) return kilobytes;
    file.ignore(1 << 16, '\n');
  }
  return std::nullopt;
}

double ownCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

unsigned usableCpus() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  // main divides by this number when it is the thread count, so a failed call gives 1.
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
  return static_cast<unsigned>(CPU_COUNT(&cpus));
}

std::optional<std::pair<int, int>> localPortRange() {
  std::ifstream file("/proc/sys/net/ipv4/ip_local_port_range");
  int first = 0;
  int last = 0;
  if (!(file >> first >> last)) return std::nullopt;
  return std::pair{first, last};
}

unsigned long raiseOpenFileLimit(unsigned long files) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur >= files) return limit.rlim_cur;
  // The hard limit is kept if it is already high enough. Without privilege, asking for 5000 over a
  // hard limit of 4096 fails, and the soft limit goes to 4096 instead.
  const rlimit wanted{files, std::max<rlim_t>(limit.rlim_max, files)};
  if (setrlimit(RLIMIT_NOFILE, &wanted) == 0) return files;
  limit.rlim_cur = limit.rlim_max;  // the most this process may have without privilege
  setrlimit(RLIMIT_NOFILE, &limit);
  return limit.rlim_cur;
}

}  // namespace loadgen::proc
