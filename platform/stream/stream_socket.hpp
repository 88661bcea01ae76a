#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The system calls a stream makes on its socket, none of which waits.
namespace platform::stream_socket {

/// What is gathered into one buffer before it is sent, rather than sent from its pieces.
constexpr std::size_t gatheredBytes = 4096;

/// Sends `pieces`, in order, in one system call: how many bytes the socket took (0 when it had
/// no room), or -1 when the write failed. Pieces of no more than `gatheredBytes` together are
/// copied into one buffer first.
std::ptrdiff_t send(int fd, std::span<const std::string_view> pieces);

/// Sets the socket's send buffer to hold `bytes`, what the kernel makes of it included.
void setSendBuffer(int fd, std::size_t bytes);

/// The bytes the socket holds that its peer has not acknowledged, as the kernel counts them.
std::size_t unsentBytes(int fd);

/// Reads and drops up to `limit` bytes of unread input, so that the close is not a reset that
/// destroys what is still in flight, then closes the socket.
void drainAndClose(int fd, std::size_t limit);

/// Closes the socket with a reset, so that the kernel frees what it still holds unsent at once.
void resetAndClose(int fd);

}  // namespace platform::stream_socket
