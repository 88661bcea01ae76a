#pragma once
// The TCP sockets of this network namespace and the memory each holds, as the kernel's socket
// diagnostics report them (what `ss -tm` shows). A test's namespace holds its own sockets only,
// so what it reads here is its own, whatever else runs on the host.

#include <cstdint>
#include <netinet/tcp.h>
#include <optional>
#include <vector>

namespace support {

/// One TCP socket: its ports, its queues in bytes and the memory they take.
struct TcpSocket {
  unsigned short localPort = 0;
  unsigned short remotePort = 0;
  std::uint8_t state = 0;       ///< TCP_ESTABLISHED and the like
  std::uint32_t unread = 0;     ///< bytes received that the owner has not read
  std::uint32_t unsent = 0;     ///< bytes written that the peer has not acknowledged
  std::uint32_t receiving = 0;  ///< memory of the receive queue (rmem_alloc)
  std::uint32_t receiveBuffer = 0;
  std::uint32_t sending = 0;  ///< memory of the send queue (wmem_queued)
  std::uint32_t sendBuffer = 0;
  std::uint32_t reserved = 0;  ///< charged to the socket ahead of use (fwd_alloc)

  /// What the kernel holds for this socket: both queues and what it reserved for them.
  std::uint64_t held() const { return std::uint64_t(receiving) + sending + reserved; }
  /// Bytes queued either way.
  std::uint64_t queued() const { return std::uint64_t(receiving) + sending; }
};

/// Every TCP socket of this network namespace, IPv4 and IPv6.
std::vector<TcpSocket> tcpSockets();

/// The sockets of the service's connections: its own ends (on its port) unless `bothEnds`,
/// when the clients' ends count too. The listener is left out, and so are connections already
/// closed that wait out their time (TIME_WAIT), which hold no memory.
std::vector<TcpSocket> serviceSockets(bool bothEnds = false);

/// The service's socket for the client whose end has port `clientPort`, if it has one.
std::optional<TcpSocket> serviceSocketFor(unsigned short clientPort);

/// The memory the kernel holds for the service's connections, both ends.
std::uint64_t serviceSocketMemory();

}  // namespace support
