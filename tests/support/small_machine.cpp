// Loaded before the C library into the service (LD_PRELOAD), it makes the machine look as if it
// had 1 GiB of memory, so that what the service derives from the machine's memory is small
// enough for a test to reach.
#include <dlfcn.h>
#include <sys/sysinfo.h>

extern "C" int sysinfo(struct sysinfo* info) {
  using Real = int (*)(struct sysinfo*);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "sysinfo"));
  const int result = real(info);
  if (result == 0 && info->mem_unit > 0) info->totalram = (1ul << 30) / info->mem_unit;
  return result;
}
