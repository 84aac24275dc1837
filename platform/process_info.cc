/*
 * Answers questions about other processes by reading /proc afresh on each call and keeping
 * nothing, so an answer may be stale as soon as it is returned. The name, state and lock holder
 * are parsed from text; open files are matched by their stat data. Where /proc cannot answer, the
 * result is a fallback value, not an error.
 */
#include "platform/process_info.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

namespace zol::platform {

std::string ProcessName(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!comm || !std::getline(comm, name)) return "";
  return name;
}

bool ProcessRuns(pid_t pid) {
  // To kill, 0 and negative numbers mean process groups, so they must not reach it.
  if (pid <= 0) return false;
  // Signal 0 delivers nothing and only tests for existence; EPERM means the process exists but
  // belongs to someone else.
  if (kill(pid, 0) != 0 && errno != EPERM) return false;
  // The state follows the program name, which is in brackets and may itself
  // hold spaces and brackets: read from the last ')'.
  std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
  std::stringstream text;
  text << stat_file.rdbuf();
  const std::string line = text.str();
  const size_t close = line.rfind(')');
  // In "42 (a) b) S 1" the last ')' is followed by a blank and then the state, hence the offset of
  // 2.
  if (!stat_file || close == std::string::npos || close + 2 >= line.size()) return true;
  const char state = line[close + 2];
  return state != 'Z' && state != 'X' && state != 'x';
}

OpenByProcess ProcessHasOpen(pid_t pid, const struct stat& st) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* fds = opendir(dir.c_str());
  if (fds == nullptr) {
    // Gone since it was looked at, unless there is no /proc to look in.
    const bool gone = errno == ENOENT && access("/proc/self/fd", F_OK) == 0;
    return gone ? OpenByProcess::kNo : OpenByProcess::kCannotTell;
  }
  // Several device nodes, each with its own inode, can lead to one device, so devices are compared
  // by number; the type counts too, as character and block numbers are separate.
  const bool device = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
  OpenByProcess found = OpenByProcess::kNo;
  while (const dirent* entry = readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    struct stat open_file {};
    // The descriptor may have been closed since it was listed.
    if (stat((dir + "/" + entry->d_name).c_str(), &open_file) != 0) continue;
    const bool same = device ? (open_file.st_mode & S_IFMT) == (st.st_mode & S_IFMT) &&
                                   open_file.st_rdev == st.st_rdev
                             : open_file.st_dev == st.st_dev && open_file.st_ino == st.st_ino;
    if (same) {
      found = OpenByProcess::kYes;
      break;
    }
  }
  closedir(fds);
  return found;
}

pid_t FlockHolder(const struct stat& st) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    if (line.find("->") != std::string::npos) continue;  // A waiter, not a holder.
    char type[16] = {};
    int pid = 0;
    unsigned maj = 0, min = 0;
    unsigned long ino = 0;
    // Skipped fields (%*) do not add to the count, so a full match gives 5. The device numbers are
    // hexadecimal, the inode decimal.
    if (std::sscanf(line.c_str(), "%*d: %15s %*s %*s %d %x:%x:%lu", type, &pid, &maj, &min, &ino) !=
        5) {
      continue;
    }
    if (std::string_view(type) == "FLOCK" && ino == st.st_ino && maj == major(st.st_dev) &&
        min == minor(st.st_dev) && pid > 0) {
      return pid;
    }
  }
  return 0;
}

}  // namespace zol::platform
