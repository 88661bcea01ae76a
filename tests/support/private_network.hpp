#pragma once
// The service always listens on port 8080, so its tests give it a network of their own.

#include <string>

namespace support {

/// Moves this process, and every process it starts from then on, into a network namespace of
/// its own with its loopback up: the service's port there is never the host's, and tests run
/// side by side. Call it while the process has one thread. Returns why it could not, or
/// nothing once inside.
std::string enterPrivateNetwork();

/// A socket bound to `port` on every IPv4 address, as a listener the service would meet; -1 when
/// the port is taken (errno says why).
int bindToPort(unsigned short port);

/// A listener on `port`, where the service would listen: -1 when it cannot be had.
int listenOnPort(unsigned short port);

/// Whether something on this network already listens on `port`.
bool portIsTaken(unsigned short port);

}  // namespace support
