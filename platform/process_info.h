// What /proc tells about other processes: a process's program name, whether
// it still runs, whether it has a file open, and the process holding a
// flock() on a file. Used by the serial port (who holds a device, and whether
// a lock file still means it) and the station lock (who works in a station
// folder) to name the holder in their messages. Reads only; any thread.
#pragma once

#include <sys/types.h>

#include <string>

struct stat;

namespace zol::platform {

// The program name the kernel keeps for `pid` (/proc/PID/comm); empty when
// the process is gone or /proc cannot tell.
std::string ProcessName(pid_t pid);

// True when `pid` is a process that runs: it exists (ours to signal or not)
// and is not a zombie waiting to be reaped. Where /proc cannot tell the
// state, a process that exists counts as running.
bool ProcessRuns(pid_t pid);

// Whether process `pid` has the file `st` describes open (a device: the same
// device number; anything else: the same inode), from /proc/PID/fd.
enum class OpenByProcess { kYes, kNo, kCannotTell };
OpenByProcess ProcessHasOpen(pid_t pid, const struct stat& st);

// The process holding a flock() on the file `st` describes, from
// /proc/locks; 0 when it cannot be told.
pid_t FlockHolder(const struct stat& st);

}  // namespace zol::platform
