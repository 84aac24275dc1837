// Feeds arbitrary bytes to the ADIF readers (ADI and ADX) and the import
// mapping. Checks that records are numbered from 1 with offsets inside the
// text and rising, that every record the ADI reader could read is written
// and read back field for field (when it holds any), and that the mapping keeps every field
// within its width.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "zollog/adif.h"
#include "zollog/contact_mapping.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckRecords(const zol::zollog::AdifFile& f, size_t size) {
  int64_t last = -1;
  for (size_t i = 0; i < f.records.size(); ++i) {
    const zol::zollog::AdifRecord& r = f.records[i];
    Check(r.number == static_cast<int>(i) + 1);
    Check(r.offset > last && r.offset < static_cast<int64_t>(size));
    last = r.offset;
    const zol::zollog::ImportedContact c =
        zol::zollog::ImportContact(r, zol::zollog::TimeBasis::UtcOffset(5));
    if (!c.accepted) continue;
    Check(c.log.CALLSIGN.size() == 9 && c.log.NAME.size() == 10 && c.log.MODE.size() == 3 &&
          c.log.RST_OUT.size() == 3 && c.log.RST_IN.size() == 3 && c.log.COMMENT.size() == 30);
    Check(c.log.DATE.size() == 10 && c.log.TIME.size() == 5 && c.date.size() == 8);
    Check(c.log.FREQ >= 0 && c.log.FREQ < 10000 && c.log.POWER >= 0 && c.log.POWER <= 9999);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const zol::zollog::AdifFile adi = zol::zollog::ReadAdi(text);
  CheckRecords(adi, size);
  for (const zol::zollog::AdifRecord& r : adi.records) {
    // (A record of empty fields only is written as no record at all.)
    if (!r.fault.empty() || r.fields.empty()) continue;
    std::string again;
    zol::zollog::AppendAdiRecord(again, r.fields);
    const zol::zollog::AdifFile back = zol::zollog::ReadAdi(again);
    Check(back.records.size() == 1 && back.records[0].fault.empty() &&
          back.records[0].fields == r.fields);
  }
  std::string why;
  if (const std::optional<zol::zollog::AdifFile> adx = zol::zollog::ReadAdx(text, &why)) {
    CheckRecords(*adx, size);
  } else {
    Check(why.rfind("byte ", 0) == 0);
  }
  return 0;
}
