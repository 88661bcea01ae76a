#include "platform/base/standard_descriptors.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace platform {

Failure guardStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // Lower descriptors are open by now, so this one is the lowest free.
    const int opened = open("/dev/null", O_RDWR);
    if (opened < 0) return std::string("open /dev/null: ") + std::strerror(errno);
    if (opened != descriptor) {
      dup2(opened, descriptor);
      close(opened);
    }
  }
  return std::nullopt;
}

}  // namespace platform
