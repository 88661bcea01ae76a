/*
 * Gives the process an empty network namespace and brings its loopback up, then offers sockets for
 * occupying or probing a port there. Entering is tried directly first, and through a user
 * namespace only when permission is refused. Failures come back as text, an empty string meaning
 * success.
 */
#include "tests/support/private_network.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace support {

namespace {

std::string lastError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool writeFile(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // One write call carries the whole text, as the kernel's id map files require.
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

// A user namespace lets a user without privileges have a network namespace; inside it the
// process keeps its own user and group ids.
std::string enterUserAndNetworkNamespace() {
  // Read before unshare, since until the maps are written the new namespace reports the overflow
  // ids instead.
  const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
  if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return lastError("unshare");
  // The order matters: without privileges the kernel refuses a gid map until setgroups is denied.
  // User 1000 writes "1000 1000 1", mapping that single id to itself.
  if (!writeFile("/proc/self/setgroups", "deny") ||
      !writeFile("/proc/self/uid_map", uid + " " + uid + " 1\n") ||
      !writeFile("/proc/self/gid_map", gid + " " + gid + " 1\n")) {
    return lastError("mapping the user into its namespace");
  }
  return {};
}

std::string bringLoopbackUp() {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return lastError("socket");
  ifreq device{};
  std::strncpy(device.ifr_name, "lo", IFNAMSIZ - 1);
  std::string why;
  if (ioctl(fd, SIOCGIFFLAGS, &device) != 0) {
    why = lastError("reading the flags of lo");
  } else {
    // Adds the flag to those just read, so the others stay as they were.
    device.ifr_flags = static_cast<short>(device.ifr_flags | IFF_UP);
    if (ioctl(fd, SIOCSIFFLAGS, &device) != 0) why = lastError("bringing lo up");
  }
  close(fd);
  return why;
}

}  // namespace

std::string enterPrivateNetwork() {
  if (unshare(CLONE_NEWNET) != 0) {
    // Taken before further calls can change errno.
    const bool refused = errno == EPERM;
    const std::string why = lastError("unshare");
    if (!refused) return why;
    if (const std::string asUser = enterUserAndNetworkNamespace(); !asUser.empty()) {
      return why + "; as a user: " + asUser;
    }
  }
  return bringLoopbackUp();
}

int bindToPort(unsigned short port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  // Lets the bind succeed while old connections on the port linger in TIME_WAIT; a live listener
  // still makes it fail.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  // Closing could overwrite the errno that callers such as portIsTaken examine.
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

int listenOnPort(unsigned short port) {
  const int fd = bindToPort(port);
  if (fd < 0 || listen(fd, 1) == 0) return fd;
  close(fd);
  return -1;
}

bool portIsTaken(unsigned short port) {
  const int fd = bindToPort(port);
  // A bind that fails for another reason, such as lack of permission, does not count as taken.
  if (fd < 0) return errno == EADDRINUSE;
  close(fd);
  return false;
}

}  // namespace support
