// zollog: the logbook of a ZOL station folder on the command line. Builds
// the services (the clock, the file system) and runs the command line.
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dbase/file_system.h"
#include "zollog/commands.h"

int main(int argc, char** argv) {
  using namespace zol;
  std::ios::sync_with_stdio(false);
  platform::SystemClock clock;
  dbase::PosixFileSystem files;
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  zollog::Environment env{std::cout, std::cerr, clock, files, now};
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = zollog::RunZollog(args, env);
  std::cout.flush();
  return status;
}
