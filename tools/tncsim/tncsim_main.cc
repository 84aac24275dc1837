// tncsim: plays a multimode TNC on a pseudo-terminal, for trying ZOL without
// a radio and for the end-to-end tests.
//
//   tncsim --link PATH [--transcript FILE] [--traffic FILE] [--abaud]
//          [--speedup N] [--once] [--verbose]    (tncsim --help tells more)
//
// PATH becomes a symbolic link to the pseudo-terminal's slave device; point
// the program's serial port at it. The simulator runs until SIGTERM or
// SIGINT, or until the host, having opened the port, has closed it for good
// (500 ms with nobody holding it open); then it removes the link. SIGUSR1
// switches the TNC off and on. SIGUSR2 pulls the port out (the pseudo-terminal
// is closed, so the host's device hangs up, and the link goes) and, the next
// time, plugs a new one in behind the same link; the TNC keeps its state, as
// a TNC does when its USB adapter is pulled and put back. One thread: a poll loop over the pty
// master and a signalfd, with the TNC model (tnc_model.h) fed from it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/command_line.h"
#include "platform/file_system.h"
#include "tools/tncsim/tnc_model.h"
#include "tools/tncsim/traffic_script.h"

namespace zol::tncsim {
namespace {

constexpr int64_t kClosedForGoodMs = 500;
constexpr int64_t kOpenProbeMs = 50;  // how often a port nobody holds is looked at
constexpr int64_t kMaxPollMs = 1000;
constexpr size_t kMaxPendingOutput = 64 * 1024;

struct Args {
  std::string link;
  std::string transcript;
  std::string traffic;
  bool abaud = false;
  bool once = false;
  bool verbose = false;
  int speedup = 1;
};

constexpr zol::platform::OptionSpec kOptions[] = {
    zol::platform::kHelpOption,
    zol::platform::kVersionOption,
    {"link", 0, "PATH", "make PATH a symbolic link to the simulated TNC's port (required)"},
    {"transcript", 0, "FILE", "append every byte received from the host to FILE"},
    {"traffic", 0, "FILE", "lines the other station sends (see tncsim(1))"},
    {"abaud", 0, "", "behave as a factory-fresh TNC waiting for \"*\""},
    {"speedup", 0, "N", "make on-air times and traffic N (1-1000) times faster"},
    {"once", 0, "", "send each traffic list once instead of looping"},
    {"verbose", 0, "", "tell on stderr what the TNC does"},
};

void PrintHelp() {
  std::printf(
      "Usage: tncsim --link PATH [OPTION]...\n"
      "Plays a multimode TNC on a pseudo-terminal, for trying ZOL without a radio.\n"
      "Point ZOL's port at PATH (ZOL_COM1=PATH zol). It runs until SIGTERM or SIGINT,\n"
      "or until the host has closed the port for good; SIGUSR1 switches the TNC off\n"
      "and on; SIGUSR2 pulls the port out, and the next SIGUSR2 plugs it in again.\n"
      "\n"
      "Options:\n"
      "%s"
      "\n"
      "Exit status: 0 when it ended; 1 when it could not start; 2 for a usage error.\n"
      "See tncsim(1).\n",
      zol::platform::OptionsHelp(kOptions).c_str());
}

// Fills `args` from the command line; the complaint for a usage error.
std::string ParseArgs(const zol::platform::ParsedCommandLine& line, Args& args) {
  args.link = line.Value("link").value_or("");
  args.transcript = line.Value("transcript").value_or("");
  args.traffic = line.Value("traffic").value_or("");
  args.abaud = line.Has("abaud");
  args.once = line.Has("once");
  args.verbose = line.Has("verbose");
  if (const std::optional<std::string> number = line.Value("speedup")) {
    char* end = nullptr;
    const long n = std::strtol(number->c_str(), &end, 10);
    if (*end != '\0' || n < 1 || n > 1000) return "--speedup " + *number + ": not a number 1-1000";
    args.speedup = static_cast<int>(n);
  }
  if (args.link.empty()) return "--link PATH is required";
  return "";
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Points `link` at `target`: a new link, or one that replaces an old link in
// a single rename. A file that is not a link is never replaced.
bool MakeLink(const std::string& link, const std::string& target) {
  struct stat st {};
  if (lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    std::fprintf(stderr, "tncsim: %s exists and is not a symbolic link; not replacing it\n",
                 link.c_str());
    return false;
  }
  const std::string temp = link + ".tncsim-" + std::to_string(getpid());
  unlink(temp.c_str());
  if (symlink(target.c_str(), temp.c_str()) != 0 || rename(temp.c_str(), link.c_str()) != 0) {
    std::fprintf(stderr, "tncsim: cannot create link %s: %s\n", link.c_str(), std::strerror(errno));
    unlink(temp.c_str());
    return false;
  }
  return true;
}

// Removes the link only while it still points at our device.
void RemoveLink(const std::string& link, const std::string& target) {
  char buf[4096];
  const ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
  if (n < 0) return;
  buf[n] = '\0';
  if (target == buf) unlink(link.c_str());
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadFile(const std::string& path, std::string& text) {
  zol::platform::PosixFileSystem files;
  zol::platform::Result<std::string> read = zol::platform::ReadWholeFile(files, path);
  if (!read.Ok()) return false;
  text = std::move(*read);
  return true;
}

class Simulator {
 public:
  Simulator(const Args& args, TncModel& model) : args_(args), model_(model) {}

  int Run();

 private:
  bool Open();
  // A new pseudo-terminal, raw, with the link pointing at its slave.
  bool PlugIn();
  // Closes the pseudo-terminal and removes the link; the TNC keeps its state.
  void Pull(int64_t now);
  void Close();
  void Flush();
  // Reads what the host sent; false when the host has closed the port.
  bool ReadHost(int64_t now);
  void PrintNotes();

  const Args& args_;
  TncModel& model_;
  int master_ = -1;
  int signals_ = -1;
  int transcript_ = -1;
  std::string slave_name_;
  std::string pending_;
  bool host_open_ = false;
  bool ever_opened_ = false;
  bool pulled_ = false;
  int64_t closed_since_ = 0;
};

bool Simulator::PlugIn() {
  int slave = -1;
  char name[256] = {};
  if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) {
    std::fprintf(stderr, "tncsim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
    return false;
  }
  slave_name_ = name;
  // Raw from the start, so nothing cooks the bytes before the host sets its own mode.
  termios tio{};
  if (tcgetattr(slave, &tio) == 0) {
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
  }
  close(slave);  // the host's open and close must be what we see
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  if (!MakeLink(args_.link, slave_name_)) return false;
  if (args_.verbose) {
    std::fprintf(stderr, "tncsim: %s -> %s\n", args_.link.c_str(), slave_name_.c_str());
  }
  // A host that opens the new port is a new host: its closing ends us.
  ever_opened_ = false;
  pulled_ = false;
  return true;
}

void Simulator::Pull(int64_t now) {
  RemoveLink(args_.link, slave_name_);
  slave_name_.clear();
  close(master_);
  master_ = -1;
  if (host_open_) model_.HostClosed(now);
  host_open_ = false;
  pending_.clear();
  pulled_ = true;
  if (args_.verbose) std::fprintf(stderr, "tncsim: port pulled out\n");
}

bool Simulator::Open() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGUSR1);
  sigaddset(&set, SIGUSR2);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  signals_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signals_ < 0) {
    std::fprintf(stderr, "tncsim: signalfd: %s\n", std::strerror(errno));
    return false;
  }
  if (!args_.transcript.empty()) {
    transcript_ = open(args_.transcript.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (transcript_ < 0) {
      std::fprintf(stderr, "tncsim: cannot open %s: %s\n", args_.transcript.c_str(),
                   std::strerror(errno));
      return false;
    }
  }
  return PlugIn();
}

void Simulator::Close() {
  if (!slave_name_.empty()) RemoveLink(args_.link, slave_name_);
  if (transcript_ >= 0) close(transcript_);
  if (signals_ >= 0) close(signals_);
  if (master_ >= 0) close(master_);
}

void Simulator::PrintNotes() {
  for (const std::string& note : model_.TakeNotes()) {
    if (args_.verbose) std::fprintf(stderr, "tncsim: %s\n", note.c_str());
  }
}

void Simulator::Flush() {
  pending_ += model_.TakeOutput();
  if (!host_open_) {
    pending_.clear();
    return;
  }
  if (pending_.size() > kMaxPendingOutput) {
    // The host is not reading; a TNC's output buffer overflows the same way.
    pending_.erase(0, pending_.size() - kMaxPendingOutput);
  }
  while (!pending_.empty()) {
    const ssize_t n = write(master_, pending_.data(), pending_.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // EAGAIN: poll for POLLOUT; EIO: the hang-up is seen by the read side
    }
    pending_.erase(0, static_cast<size_t>(n));
  }
}

bool Simulator::ReadHost(int64_t now) {
  char buf[4096];
  for (;;) {
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      if (transcript_ >= 0) WriteAll(transcript_, buf, static_cast<size_t>(n));
      model_.Receive(std::string_view(buf, static_cast<size_t>(n)), now);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    return false;  // EIO (or end of file): no process holds the slave open
  }
}

int Simulator::Run() {
  if (!Open()) {
    Close();
    return 1;
  }
  for (;;) {
    int64_t now = NowMs();
    model_.Tick(now);
    Flush();
    PrintNotes();

    int64_t wait = kMaxPollMs;
    const int64_t next = model_.NextEventMs();
    if (next != kNever) wait = std::clamp<int64_t>(next - now, 0, kMaxPollMs);
    // A port nobody holds reports a hang-up at once, so it is looked at on a
    // timer rather than polled.
    if (!host_open_ && !pulled_) wait = std::min(wait, kOpenProbeMs);

    pollfd fds[2] = {{signals_, POLLIN, 0}, {master_, POLLIN, 0}};
    if (host_open_ && !pending_.empty()) fds[1].events |= POLLOUT;
    const int nfds = host_open_ ? 2 : 1;
    if (poll(fds, nfds, static_cast<int>(wait)) < 0 && errno != EINTR) {
      std::fprintf(stderr, "tncsim: poll: %s\n", std::strerror(errno));
      Close();
      return 1;
    }
    now = NowMs();

    if (fds[0].revents & POLLIN) {
      signalfd_siginfo info{};
      while (read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGUSR1) {
          model_.PowerCycle(now);
        } else if (info.ssi_signo == SIGUSR2) {
          if (!pulled_) {
            Pull(now);
          } else if (!PlugIn()) {
            Close();
            return 1;
          }
        } else {
          PrintNotes();
          Close();
          return 0;
        }
      }
    }

    if (pulled_) continue;  // nothing to look at until it is plugged in again
    if (!host_open_) {
      pollfd probe = {master_, POLLIN, 0};
      poll(&probe, 1, 0);
      const bool hung_up = (probe.revents & POLLHUP) != 0;
      if (!hung_up || (probe.revents & POLLIN)) {
        // Opened (perhaps opened, written and closed again since the last look).
        host_open_ = true;
        ever_opened_ = true;
        model_.HostOpened(now);
        fds[1].revents = probe.revents;
      } else if (ever_opened_ && now - closed_since_ >= kClosedForGoodMs) {
        PrintNotes();
        Close();
        return 0;
      } else {
        continue;
      }
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      if (!ReadHost(now)) {
        host_open_ = false;
        closed_since_ = now;
        model_.HostClosed(now);
        pending_.clear();
      }
    }
  }
}

}  // namespace
}  // namespace zol::tncsim

int main(int argc, char** argv) {
  using namespace zol::tncsim;
  const zol::platform::CommandLineResult cmd =
      zol::platform::ParseCommandLine(kOptions, argc, argv);
  if (const std::optional<int> done =
          zol::platform::AnswerUsageHelpOrVersion("tncsim", cmd, PrintHelp)) {
    return *done;
  }
  Args args;
  if (const std::string error = ParseArgs(cmd.line, args); !error.empty()) {
    return zol::platform::ReportUsageError("tncsim", error);
  }
  TncOptions options;
  options.abaud = args.abaud;
  options.speedup = args.speedup;
  options.loop_traffic = !args.once;
  if (!args.traffic.empty()) {
    std::string text;
    if (!ReadFile(args.traffic, text)) {
      std::fprintf(stderr, "tncsim: cannot read %s\n", args.traffic.c_str());
      return 1;
    }
    options.traffic = ParseTrafficScript(text);
    for (const std::string& w : options.traffic.warnings) {
      std::fprintf(stderr, "tncsim: %s: %s\n", args.traffic.c_str(), w.c_str());
    }
  }
  TncModel model(std::move(options));
  Simulator sim(args, model);
  return sim.Run();
}
