#pragma once
// What the HTTP layer lets one client, and all of them together, hold. There are no time
// limits: a stream lasts as long as its viewer.

#include <cstddef>

namespace platform::limits {

/// The longest request head (request line and headers) accepted; longer ones get 431.
constexpr std::size_t maxHeadBytes = (1u << 20) + 4096;
/// A request body up to this size is read and dropped, keeping the connection in step; past it
/// the connection is closed after the reply.
constexpr std::size_t maxDiscardedBody = 256 * 1024;
/// What all requests not yet answered may hold together (heads being read, their parsed
/// fields, replies being written): room for sixty heads of the longest kind at once, and a
/// small part of any host's memory.
constexpr std::size_t headBudgetBytes = 64u << 20;
/// Every connection's socket buffers, which the kernel doubles for its own bookkeeping and
/// would otherwise grow to megabytes for a client that sends or reads nothing: room for many
/// replies that are not streams and for a head to arrive at speed. A stream sets its own send
/// buffer.
constexpr int socketBufferBytes = 64 * 1024;
/// Descriptors held back so that clients can be accepted and answered when the process has run
/// out, while room is made for them.
constexpr std::size_t reservedDescriptors = 16;

}  // namespace platform::limits
