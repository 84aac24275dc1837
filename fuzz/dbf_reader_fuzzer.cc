// Any bytes as a data file: the kit opens it or reports why not, and every
// operation on an opened file ends with a result, never a crash or a hang.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/dbase_fuzz_support.h"
#include "platform/dbase/workspace.h"
#include "tests/fakes/memory_file_system.h"

namespace {

using namespace zol;

using fuzzing::AbortingHalt;
using fuzzing::FixedClock;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testing::MemoryFileSystem files;
  files.Put("FUZZ.DBF", std::vector<uint8_t>(data, data + size));
  // A record variable that fits whatever fields the header claims, so the
  // reader gets past the layout check.
  std::string why;
  auto layout = dbase::DecodeDbfLayout(data, size, &why);
  std::vector<std::unique_ptr<std::string>> texts;
  std::vector<std::unique_ptr<double>> reals;
  std::vector<std::unique_ptr<int32_t>> ints;
  bool deleted = false;
  dbase::RecordVar var(&deleted);
  if (layout) {
    for (const dbase::FieldDef& f : layout->fields) {
      if (f.type == 'N' && f.decimals > 0) {
        reals.push_back(std::make_unique<double>(0));
        var.Float(reals.back().get());
      } else if (f.type == 'N') {
        ints.push_back(std::make_unique<int32_t>(0));
        var.Integer(ints.back().get());
      } else {
        texts.push_back(std::make_unique<std::string>());
        if (f.type == 'D') {
          var.Date(texts.back().get());
        } else {
          var.Text(texts.back().get(), f.width);
        }
      }
    }
  }
  FixedClock clock;
  AbortingHalt halt;
  dbase::Workspace ws(files, clock, halt);
  ws.SetHaltOnError(false);
  if (!ws.USE("FUZZ.DBF", var)) return 0;
  const int32_t count = ws.RecCount();
  int32_t steps = 0;
  for (ws.GoTop(); !ws.Eof() && steps <= count; ++steps) {
    for (size_t i = 0; i < ws.Fields().size(); ++i) ws.FieldText(static_cast<int>(i));
    if (!ws.SKIP(1)) break;
  }
  ws.GoBottom();
  ws.SKIP(-1);
  if (count > 0) {
    ws.GO(1 + static_cast<int32_t>(size % static_cast<size_t>(count)));
    ws.DeleteRec();
    ws.Replace();
  }
  if (!texts.empty()) {
    ws.Index_On("FUZZ.IND", [&] { return (*texts.front() + std::string(20, ' ')).substr(0, 20); });
    ws.FIND("A");
    ws.SKIP(1);
  }
  ws.ClearRecord();
  ws.Append();
  ws.Pack();
  return 0;
}
