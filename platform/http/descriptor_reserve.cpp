#include "platform/http/descriptor_reserve.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

DescriptorReserve::~DescriptorReserve() { release(); }

std::size_t DescriptorReserve::release() {
  const std::size_t released = held_.size();
  for (const int fd : held_) ::close(fd);
  held_.clear();
  return released;
}

void DescriptorReserve::refill() {
  held_.reserve(size_);
  while (held_.size() < size_) {
    // A descriptor that refers to no file and no connection.
    const int fd = ::eventfd(0, EFD_CLOEXEC);
    if (fd < 0) return;
    held_.push_back(fd);
  }
}

}  // namespace platform
