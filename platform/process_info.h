// What /proc tells about other processes: a process's program name, and the
// process holding a flock() on a file. Used by the serial port (who holds a
// device) and the station lock (who works in a station folder) to name the
// holder in their messages. Reads only; any thread.
#pragma once

#include <sys/types.h>

#include <string>

struct stat;

namespace zol::platform {

// The program name the kernel keeps for `pid` (/proc/PID/comm); empty when
// the process is gone or /proc cannot tell.
std::string ProcessName(pid_t pid);

// The process holding a flock() on the file `st` describes, from
// /proc/locks; 0 when it cannot be told.
pid_t FlockHolder(const struct stat& st);

}  // namespace zol::platform
