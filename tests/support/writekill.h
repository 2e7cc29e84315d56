// The program killed at a chosen write: the test binary that links writekill.cpp passes every
// write into a file at a position (pwrite: a table's rows and header) and every flush
// (fsync, fdatasync: a copy, a record or a table made durable) through a counter, which
// kills the process (SIGKILL) at its n-th event once armed. A child process (killedchild.h)
// arms it and runs a command; the parent counts the events of a whole run the same way, and
// so kills at each point of the run without depending on time. A flush of a file named
// beforehand, or a write into a chosen byte of it, fails instead, as on a failing disk.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

namespace qm::test {

// Counts from now on; kills at the n-th event (never for n <= 0, which only counts).
void ArmWriteKill(int64_t n);
// The next flush of a file of that name (without folder, compared without regard to case; a
// folder's flush is one of its name too) fails with the error (errno), as a failing disk
// fails it, or the one after `after` flushes of that name; the flushes of other files run.
// The flushes of that name are counted from here (NamedFlushes).
void ArmFlushFailure(const std::string& name, int error, int64_t after = 0);
// The flushes of the name last armed.
int64_t NamedFlushes();
// The next write into a file of that name (as above) that covers the byte at offset fails
// with the error, as a bad place of the disk fails it; the other writes run. No name: none.
void ArmWriteFailure(const std::string& name, int64_t offset, int error);
// Stops counting.
void DisarmWriteKill();
// The events counted since the counter was last armed.
int64_t WriteEvents();

// Where to kill a run of that many events: each of the first and the last `ends` (a record
// and copies made, the last rows and the flushes) and about `between` points spread over
// the rest.
inline std::set<int64_t> KillPoints(int64_t events, int64_t ends, int64_t between) {
    std::set<int64_t> points;
    for (int64_t n = 1; n <= ends && n <= events; ++n) {
        points.insert(n);
        points.insert(events + 1 - n);
    }
    for (int64_t n = ends + 1; n <= events - ends; n += std::max<int64_t>(1, (events - 2 * ends) / between))
        points.insert(n);
    return points;
}

} // namespace qm::test
