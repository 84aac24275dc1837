#include "platform/process_info.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>
#include <string_view>

namespace zol::platform {

std::string ProcessName(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!comm || !std::getline(comm, name)) return "";
  return name;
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
