// zol_sample_cfg: writes the sample ZOL.CFG that is installed with ZOL's
// data: every setting at its default, in the file's own layout, for a user
// to copy into a station folder and edit. Run by the build; not installed.
//
//   zol_sample_cfg OUTPUT
#include <cstdio>

#include "config/config_file.h"
#include "config/station_config.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zol_sample_cfg OUTPUT\n");
    return 2;
  }
  zol::platform::PosixFileSystem files;
  const zol::platform::Status s =
      zol::config::WriteConfigText(files, zol::config::StationConfig{}, argv[1]);
  if (!s.Ok()) {
    std::fprintf(stderr, "zol_sample_cfg: cannot write %s: %s\n", argv[1], s.Text().c_str());
    return 1;
  }
  return 0;
}
