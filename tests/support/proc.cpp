/*
 * Samples kernel counters from the text files under /proc, opening and closing the file on each
 * call so that nothing is kept between calls. A missing file, such as that of a process already
 * gone, becomes a zero, -1 or empty result rather than an error. The per-core counters only grow
 * in meaning as a difference, so the choice of a core takes two samples and compares them.
 */
#include "tests/support/proc.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace support {

std::size_t openDescriptors(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/fd";
  std::size_t count = 0;
  // Skipping names that begin with a dot leaves out the "." and ".." entries; a directory that
  // cannot be opened counts as 0.
  if (auto* directory = opendir(path.c_str())) {
    while (auto* entry = readdir(directory)) count += entry->d_name[0] != '.';
    closedir(directory);
  }
  return count;
}

milliseconds processorTime(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return milliseconds(-1);
  char line[1024];
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  // The name, in parentheses, may hold blanks: fields are counted after its end.
  const char* fields = read ? std::strrchr(line, ')') : nullptr;
  unsigned long long user = 0, system = 0;
  // Eleven fields are skipped from the state onwards; suppressed ones do not count in the result,
  // so 2 means that both times were read.
  if (!fields || std::sscanf(fields + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                             &user, &system) != 2) {
    return milliseconds(-1);
  }
  // Multiplying before dividing keeps the fraction: at 100 ticks a second, 7 ticks give 70 ms, not
  // 0.
  return milliseconds((user + system) * 1000 /
                      static_cast<unsigned long long>(sysconf(_SC_CLK_TCK)));
}

long residentKilobytes(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return -1;
  char line[256];
  long kilobytes = -1;
  while (std::fgets(line, sizeof line, file)) {
    // Without such a line the result stays -1.
    if (std::strncmp(line, "VmRSS:", 6) == 0) kilobytes = std::strtol(line + 6, nullptr, 10);
  }
  std::fclose(file);
  return kilobytes;
}

std::map<int, unsigned long long> idleTicks() {
  std::map<int, unsigned long long> idle;
  FILE* file = std::fopen("/proc/stat", "r");
  if (!file) return idle;
  char line[512];
  while (std::fgets(line, sizeof line, file)) {
    int core;
    unsigned long long user, nice, system, idleTime, waiting;
    if (std::sscanf(line, "cpu%d %llu %llu %llu %llu %llu", &core, &user, &nice, &system, &idleTime,
                    &waiting) == 6) {
      idle[core] = idleTime + waiting;
    }
  }
  std::fclose(file);
  return idle;
}

int idlestCore() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
  const auto before = idleTicks();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto after = idleTicks();
  int idlest = -1;
  unsigned long long most = 0;
  for (const auto& [core, ticks] : after) {
    if (core >= CPU_SETSIZE || !CPU_ISSET(core, &allowed) || !before.contains(core)) continue;
    // The first usable core is taken even if its count did not move, so `most` starting at 0
    // cannot hide it. A core going from 1000 to 1030 scores 30; on a tie the lower number stays.
    if (idlest < 0 || ticks - before.at(core) > most) {
      idlest = core;
      most = ticks - before.at(core);
    }
  }
  return idlest;
}

}  // namespace support
