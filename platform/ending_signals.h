// The signals whose default action ends the process, sorted by how ZOL and
// ZOLINIT meet them, so that none of them can end either program with the
// terminal left raw, the serial device left with our settings or a lock file
// left behind.
//
//  - Requests to end: sent from outside (kill, the shell, a timer, a resource
//    limit). The handler only sets a flag and wakes the event wait; the
//    program then runs its orderly shutdown, as for SIGTERM.
//  - Faults: raised by the program's own failure (or a debugger). The
//    handler puts the terminal and the serial devices back with
//    async-signal-safe calls and lets the signal take its default course
//    (a core dump).
//
// SIGINT, SIGQUIT and SIGPIPE are left to each program (ZOL ignores them;
// ZOLINIT takes Ctrl-C as a request to end); SIGKILL and SIGSTOP cannot be
// caught. Read by terminal_session.cc, terminal_line_console.cc and the
// serial port's receive thread (which leaves the faults unblocked); the
// tables are constant.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>

namespace zol::platform {

// Every request-to-end signal with a fixed number. SIGXFSZ (a file grown
// past `ulimit -f`, e.g. a capture) and SIGXCPU (past a CPU limit) come from
// the kernel, but nothing is broken: the write that met the limit fails, and
// the program can still shut down in order.
inline constexpr int kEndRequestSignals[] = {
    SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
    SIGPROF, SIGIO,  SIGPWR,  SIGXCPU, SIGXFSZ, SIGSTKFLT,
};

inline constexpr int kFaultSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

// Enough room for every signal number (the real-time ones end at 64).
inline constexpr int kSignalTableSize = 65;

// The request-to-end signals with the real-time ones (SIGRTMIN to SIGRTMAX,
// whose numbers the C library fixes only at run time; their default action
// ends the process too).
struct SignalList {
  std::array<int, kSignalTableSize> numbers{};
  size_t count = 0;
  const int* begin() const { return numbers.data(); }
  const int* end() const { return numbers.data() + count; }
};

inline SignalList EndRequestSignals() {
  SignalList list;
  for (int sig : kEndRequestSignals) list.numbers[list.count++] = sig;
  for (int sig = SIGRTMIN; sig <= SIGRTMAX && sig < kSignalTableSize; ++sig) {
    list.numbers[list.count++] = sig;
  }
  return list;
}

}  // namespace zol::platform
