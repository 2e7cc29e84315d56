// The program killed at a chosen write: the test binary that links writekill.cpp passes every
// write into a file at a position (pwrite: a table's rows and header) and every flush
// (fsync, fdatasync: a copy, a record or a table made durable) through a counter, which
// kills the process (SIGKILL) at its n-th event once armed. A child process (killedchild.h)
// arms it and runs a command; the parent counts the events of a whole run the same way, and
// so kills at each point of the run without depending on time.
#pragma once

#include <cstdint>

namespace qm::test {

// Counts from now on; kills at the n-th event (never for n <= 0, which only counts).
void ArmWriteKill(int64_t n);
// Stops counting.
void DisarmWriteKill();
// The events counted since the counter was last armed.
int64_t WriteEvents();

} // namespace qm::test
