/*
 * Asks the kernel over a netlink socket for its TCP sockets, one dump for each address family, and
 * turns each answer into a TcpSocket. The other functions filter or sum a new snapshot on every
 * call, so two calls may see different states. A failure to open, send or receive is not reported:
 * the result just holds fewer sockets.
 */
#include "tests/support/sockets.hpp"

#include <array>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/constants.hpp"

namespace support {

namespace {

// Appends the sockets of one family. It reads up to the message that ends the dump, so the next
// request on the same netlink socket does not meet leftovers of this one.
void readSockets(int netlink, std::uint8_t family, std::vector<TcpSocket>& sockets) {
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } ask{};
  ask.header.nlmsg_len = sizeof ask;
  ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  ask.request.sdiag_family = family;
  ask.request.sdiag_protocol = IPPROTO_TCP;
  // One bit for each TCP state: all set, so listeners and closing sockets are reported as well.
  ask.request.idiag_states = ~0u;
  // Extensions are numbered from 1 but their bits from 0, hence the minus one. Without this bit
  // the memory fields would stay 0.
  ask.request.idiag_ext = 1 << (INET_DIAG_SKMEMINFO - 1);
  if (send(netlink, &ask, sizeof ask, 0) != static_cast<ssize_t>(sizeof ask)) return;
  alignas(nlmsghdr) std::array<char, 1 << 16> reply;
  for (;;) {
    const ssize_t size = recv(netlink, reply.data(), reply.size(), 0);
    if (size <= 0) return;
    const auto received = static_cast<std::size_t>(size);
    for (std::size_t at = 0; at + sizeof(nlmsghdr) <= received;) {
      const auto* message = reinterpret_cast<const nlmsghdr*>(reply.data() + at);
      // A length below the header's own size would keep the loop from moving on properly, and one
      // past the received bytes would read beyond them.
      if (message->nlmsg_len < sizeof(nlmsghdr) || at + message->nlmsg_len > received) break;
      // Messages start at multiples of 4 bytes: one of length 98 is followed by the next at 100.
      at += NLMSG_ALIGN(message->nlmsg_len);
      if (message->nlmsg_type == NLMSG_DONE || message->nlmsg_type == NLMSG_ERROR) return;
      const auto* diag = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
      TcpSocket socket;
      socket.localPort = ntohs(diag->id.idiag_sport);
      socket.remotePort = ntohs(diag->id.idiag_dport);
      socket.state = diag->idiag_state;
      socket.unread = diag->idiag_rqueue;
      socket.unsent = diag->idiag_wqueue;
      // What follows the fixed part is attributes: a message of 128 bytes leaves 128 - 16 - 72 =
      // 40.
      int attributesLeft = static_cast<int>(message->nlmsg_len - NLMSG_LENGTH(sizeof *diag));
      for (auto* attribute = reinterpret_cast<const rtattr*>(diag + 1);
           RTA_OK(attribute, attributesLeft); attribute = RTA_NEXT(attribute, attributesLeft)) {
        // The highest index read below is SK_MEMINFO_WMEM_QUEUED, 5, so the payload must hold at
        // least 6 values, 24 bytes.
        if (attribute->rta_type != INET_DIAG_SKMEMINFO ||
            RTA_PAYLOAD(attribute) < (SK_MEMINFO_WMEM_QUEUED + 1) * sizeof(std::uint32_t)) {
          continue;
        }
        const auto* memory = static_cast<const std::uint32_t*>(RTA_DATA(attribute));
        socket.receiving = memory[SK_MEMINFO_RMEM_ALLOC];
        socket.receiveBuffer = memory[SK_MEMINFO_RCVBUF];
        socket.sendBuffer = memory[SK_MEMINFO_SNDBUF];
        socket.reserved = memory[SK_MEMINFO_FWD_ALLOC];
        socket.sending = memory[SK_MEMINFO_WMEM_QUEUED];
      }
      sockets.push_back(socket);
    }
  }
}

}  // namespace

std::vector<TcpSocket> tcpSockets() {
  std::vector<TcpSocket> sockets;
  const int netlink = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (netlink < 0) return sockets;
  for (const std::uint8_t family : {AF_INET, AF_INET6}) readSockets(netlink, family, sockets);
  close(netlink);
  return sockets;
}

std::vector<TcpSocket> serviceSockets(bool bothEnds) {
  std::vector<TcpSocket> found;
  for (const TcpSocket& socket : tcpSockets()) {
    if (socket.state == TCP_TIME_WAIT) continue;
    // A listener has the service's port too, but no peer, so its remote port is 0.
    const bool own = socket.localPort == port && socket.remotePort != 0;
    if (own || (bothEnds && socket.remotePort == port)) found.push_back(socket);
  }
  return found;
}

std::optional<TcpSocket> serviceSocketFor(unsigned short clientPort) {
  for (const TcpSocket& socket : serviceSockets()) {
    if (socket.remotePort == clientPort) return socket;
  }
  return std::nullopt;
}

std::uint64_t serviceSocketMemory() {
  std::uint64_t bytes = 0;
  for (const TcpSocket& socket : serviceSockets(true)) bytes += socket.held();
  return bytes;
}

}  // namespace support
