#pragma once

// What the process may use, as the server sets it up at start.
namespace platform::process {

/// The cores this process may run on (its CPU affinity), which may be fewer than the machine's.
unsigned usableCores();

/// Raises the soft limit on open files to the hard limit: every connection holds one.
void raiseOpenFileLimit();

/// Has the heap map blocks of 128 KiB and more, so that they go back to the system when freed.
void mapLargeBlocks();

}  // namespace platform::process
