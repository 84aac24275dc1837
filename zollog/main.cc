// zollog: the logbook of a ZOL station folder on the command line. Reads
// the command line as every ZOL program does (--help, --version, --station,
// usage errors with status 2), enters the station folder, builds the
// services (the clock, the file system) and runs the command.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/file_system.h"
#include "zollog/commands.h"

int main(int argc, char** argv) {
  using namespace zol;
  const platform::CommandLineResult cmd =
      platform::ParseCommandLine(zollog::CommandLineOptions(), argc, argv, /*takes_operands=*/true);
  if (const std::optional<int> done = platform::AnswerUsageHelpOrVersion(
          "zollog", cmd, [] { std::fputs(zollog::HelpText().c_str(), stdout); })) {
    return *done;
  }
  zollog::Options options;
  if (const std::string error = zollog::ReadOptions(cmd.line, &options); !error.empty()) {
    return platform::ReportUsageError("zollog", error);
  }
  if (const std::string error =
          platform::EnterStationFolder(cmd.line, platform::CreateOption::kOffered);
      !error.empty()) {
    std::fprintf(stderr, "zollog: %s\n", error.c_str());
    return zollog::kExitUsage;
  }
  std::ios::sync_with_stdio(false);
  platform::SystemClock clock;
  platform::PosixFileSystem files;
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  zollog::Environment env{std::cout, std::cerr, clock, files, now};
  const int status = zollog::RunCommand(options, env);
  std::cout.flush();
  return status;
}
