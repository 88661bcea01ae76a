#pragma once
// What a running process holds, read from /proc.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/types.h>

namespace support {

/// The open descriptors of a process.
inline std::size_t openDescriptors(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/fd";
  std::size_t count = 0;
  if (auto* directory = opendir(path.c_str())) {
    while (auto* entry = readdir(directory)) count += entry->d_name[0] != '.';
    closedir(directory);
  }
  return count;
}

/// Resident memory of a process in kB, or -1.
inline long residentKilobytes(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return -1;
  char line[256];
  long kilobytes = -1;
  while (std::fgets(line, sizeof line, file)) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) kilobytes = std::strtol(line + 6, nullptr, 10);
  }
  std::fclose(file);
  return kilobytes;
}

}  // namespace support
