#include "platform/base/process.hpp"

#include <algorithm>
#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>

namespace platform::process {

unsigned usableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&cores)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

void raiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// A head or a redirect may take a megabyte or more for a moment. By default the heap raises
// its threshold for mapping after such a block is freed, and later large blocks would stay
// resident in some thread's heap for good.
void mapLargeBlocks() { mallopt(M_MMAP_THRESHOLD, 128 * 1024); }

}  // namespace platform::process
