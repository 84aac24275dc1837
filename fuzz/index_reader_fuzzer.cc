// Any bytes as an index file over a small, sound data file: opening checks
// it or reports why not, and the whole check, walking, FIND and changes end
// with a result, never a crash or a hang.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/dbase_fuzz_support.h"
#include "platform/dbase/coding.h"
#include "platform/dbase/workspace.h"
#include "tests/fakes/memory_file_system.h"

namespace {

using namespace zol;

using fuzzing::AbortingHalt;
using fuzzing::FixedClock;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 21) return 0;
  // The data file holds as many records as the index header claims (up to
  // 300), so that the count check passes and the tree itself is read.
  const int32_t claimed = dbase::DecodeI32(data + 13);
  const int32_t count = claimed < 0 ? 0 : claimed > 300 ? 300 : claimed;
  const int L = data[10] == 0 ? 1 : data[10] > 100 ? 100 : data[10];
  testing::MemoryFileSystem files;
  files.Put("FUZZ.IND", std::vector<uint8_t>(data, data + size));
  FixedClock clock;
  AbortingHalt halt;
  dbase::Workspace ws(files, clock, halt);
  ws.SetHaltOnError(false);
  ws.SetSyncWrites(false);
  if (!ws.CreateDbf("FUZZ.DBF", {{"NAME", 'C', 10, 0}})) std::abort();
  std::string name;
  if (!ws.USE("FUZZ.DBF", dbase::RecordVar().Text(&name, 10))) std::abort();
  for (int32_t r = 1; r <= count; ++r) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "K%03d      ", static_cast<int>(r % 7));
    name.assign(buf, 10);
    if (!ws.Append()) std::abort();
  }
  auto key = [&] { return (name + std::string(100, ' ')).substr(0, static_cast<size_t>(L)); };
  const bool nocache = (data[11] & 1) != 0;
  if (!ws.SET_INDEX_TO(1, nocache ? "FUZZ.IND NOCACHE" : "FUZZ.IND", key)) return 0;
  // The whole check reports what opening leaves to it, and never halts.
  std::string why;
  ws.CheckIndex(1, &why);
  int32_t steps = 0;
  for (ws.GoTop(); !ws.Eof() && steps <= count + 2; ++steps) {
    if (!ws.SKIP(1)) break;
  }
  steps = 0;
  for (ws.GoBottom(); !ws.Bof() && !ws.Eof() && steps <= count + 2; ++steps) {
    if (!ws.SKIP(-1)) break;
  }
  ws.FIND("K00");
  ws.FIND("K003");
  if (count > 0 && ws.GO(1 + count / 2)) {
    name = "K999      ";
    ws.Replace();
  }
  name = "K000      ";
  ws.Append();
  return 0;
}
