/*
 * Turns the logbook's files on disk into bytes that agree with each other, and the data file's
 * bytes into contacts. ReadSnapshot comes first and compares whole readings; its bytes then go to
 * DecodeLogbook, which works on memory alone. Decoding goes from the header to the field list to
 * the records, and each step relies on the one before: record offsets and fixed field positions
 * mean something only once the layout has been accepted. Failures come back as an empty result
 * with the reason in `why`.
 */
#include "zollog/logbook_snapshot.h"

#include <algorithm>

#include "databases/log_record.h"
#include "platform/dbase/record_var.h"
#include "platform/dos_path.h"

namespace zol::zollog {
namespace {

// Counts comparisons, not readings: one reading comes before the loop, so at most 51 readings and
// 50 pauses of 20 ms, about a second of waiting.
constexpr int kSnapshotTries = 50;
constexpr int kSnapshotPauseMs = 20;

// Field positions in the logbook's record, in file order.
constexpr size_t kDateField = 2;
constexpr size_t kQslSentField = 10;
constexpr size_t kQslRcvdField = 11;

// A missing file is a success with `exists` false and no bytes; only a file that is there but
// cannot be read fails.
bool ReadFile(platform::FileSystem& files, const std::string& dos_name, SnapshotFile* out,
              std::string* why) {
  out->exists = platform::DosFileExists(files, dos_name);
  out->bytes.clear();
  if (!out->exists) return true;
  platform::Result<std::string> bytes =
      platform::ReadWholeFile(files, platform::ResolveDosName(files, dos_name));
  if (!bytes.Ok()) {
    *why = "cannot read " + dos_name + ": " + bytes.GetStatus().Text();
    return false;
  }
  out->bytes = std::move(*bytes);
  return true;
}

// Without `indexes` both index entries keep their defaults, absent and empty, so they compare
// equal in every pair of readings and only the data file decides.
bool ReadAll(platform::FileSystem& files, const LogbookNames& n, bool indexes, LogbookSnapshot* s,
             std::string* why) {
  return ReadFile(files, n.dbf, &s->dbf, why) &&
         (!indexes ||
          (ReadFile(files, n.dtm, &s->dtm, why) && ReadFile(files, n.cll, &s->cll, why)));
}

// `exists` is compared too, so a file that appears empty between two readings still counts as a
// change.
bool Same(const SnapshotFile& a, const SnapshotFile& b) {
  return a.exists == b.exists && a.bytes == b.bytes;
}

}  // namespace

int64_t HeldRecords(std::string_view dbf, const dbase::DbfLayout& layout) {
  const size_t header = layout.header.header_length;
  const size_t reclen = layout.header.record_length;
  if (dbf.size() <= header || reclen == 0) return 0;
  const int64_t whole = static_cast<int64_t>((dbf.size() - header) / reclen);
  // With a 100-byte header, 10-byte records and 135 bytes, three whole records fit. A header count
  // of 5 gives 3 here and returns below; a count of 2 goes on to look at the third record.
  int64_t held = std::min<int64_t>(layout.header.record_count, whole);
  if (held < static_cast<int64_t>(layout.header.record_count)) return held;
  while (held < whole) {
    // The byte at the start of the next uncounted slot must be a deletion mark. Anything else,
    // such as an end-of-file byte, ends the count, so trailing bytes are not taken for records.
    const char mark = dbf[header + static_cast<size_t>(held) * reclen];
    if (mark != static_cast<char>(dbase::kDbfLive) &&
        mark != static_cast<char>(dbase::kDbfDeleted)) {
      break;
    }
    ++held;
  }
  return held;
}

LogbookNames NamesOf(std::string_view log_path_file) {
  LogbookNames n;
  n.base = log_path_file.empty() ? std::string("ZUDADA") : std::string(log_path_file);
  n.dbf = n.base + ".DBF";
  n.dtm = n.base + ".DTM";
  n.cll = n.base + ".CLL";
  return n;
}

std::optional<LogbookSnapshot> ReadSnapshot(const LogbookNames& names, bool indexes,
                                            platform::FileSystem& files, platform::Clock& clock,
                                            std::string* why) {
  LogbookSnapshot first;
  if (!ReadAll(files, names, indexes, &first, why)) return std::nullopt;
  for (int i = 0; i < kSnapshotTries; ++i) {
    LogbookSnapshot again;
    if (!ReadAll(files, names, indexes, &again, why)) return std::nullopt;
    if (Same(first.dbf, again.dbf) && Same(first.dtm, again.dtm) && Same(first.cll, again.cll)) {
      return again;
    }
    // The newer reading becomes the one to match, so a single change costs one more round instead
    // of spoiling all later comparisons.
    first = std::move(again);
    clock.SleepMs(kSnapshotPauseMs);
  }
  *why = "the logbook kept changing while it was read; try again";
  return std::nullopt;
}

// Order matters as well as content, since the decoder picks fields by position. `why` may be null
// here, unlike in DecodeLogbook.
bool IsLogbookLayout(const std::vector<dbase::FieldDef>& fields, std::string* why) {
  const std::vector<dbase::FieldDef>& want = databases::LogbookFields();
  if (fields.size() != want.size()) {
    if (why) {
      *why = "it has " + std::to_string(fields.size()) + " fields, the logbook " +
             std::to_string(want.size());
    }
    return false;
  }
  for (size_t i = 0; i < want.size(); ++i) {
    dbase::FieldDef w = want[i];
    // Date fields are compared at their stored width, whatever width the logbook's own table
    // gives; hence the copy in `w`.
    if (w.type == 'D') w.width = dbase::kDbfDateWidth;
    const dbase::FieldDef& f = fields[i];
    if (f == w) continue;
    if (why) {
      *why = "field " + std::to_string(i + 1) + " is " + f.name + " " + std::string(1, f.type) +
             " " + std::to_string(f.width) + "." + std::to_string(f.decimals) +
             ", the logbook's is " + w.name + " " + std::string(1, w.type) + " " +
             std::to_string(w.width) + "." + std::to_string(w.decimals);
    }
    return false;
  }
  return true;
}

std::optional<DecodedLogbook> DecodeLogbook(std::string_view dbf, std::string* why) {
  const auto* data = reinterpret_cast<const uint8_t*>(dbf.data());
  if (dbf.size() < dbase::kDbfHeaderSize) {
    *why = "it is too short for a dBASE III header";
    return std::nullopt;
  }
  std::string fault;
  std::optional<dbase::DbfLayout> layout = dbase::DecodeDbfLayout(data, dbf.size(), &fault);
  if (!layout) {
    *why = "its header is damaged (" + fault + ")";
    return std::nullopt;
  }
  if (!IsLogbookLayout(layout->fields, &fault)) {
    *why = "it is not a logbook of ZOL's: " + fault;
    return std::nullopt;
  }
  DecodedLogbook out;
  out.layout = std::move(*layout);
  const size_t header = out.layout.header.header_length;
  const size_t reclen = out.layout.header.record_length;
  out.held_records = HeldRecords(dbf, out.layout);
  // Records past the header's count are included in `held_records` but not decoded. The smaller
  // number also keeps every record read below inside the buffer.
  const int64_t n = std::min<int64_t>(out.layout.header.record_count, out.held_records);
  out.contacts.reserve(static_cast<size_t>(n));
  databases::LogRecord scratch;
  // `var` is tied to `scratch`: loading through it fills `scratch`, which is reused for each
  // record and copied into the contact.
  const dbase::RecordVar var = databases::LogRecordVar(scratch);
  const auto& fields = out.layout.fields;
  for (int64_t r = 0; r < n; ++r) {
    const uint8_t* raw = data + header + static_cast<size_t>(r) * reclen;
    scratch.Deleted = raw[0] == dbase::kDbfDeleted;
    for (size_t i = 0; i < fields.size(); ++i) {
      // Field offsets count from after the deletion byte, hence the 1 added to `raw`.
      dbase::LoadField(fields[i], raw + 1 + out.layout.offsets[i], var.fields()[i]);
    }
    // Keeps the bytes as they stand in the file, beside the converted values in `log`, so a caller
    // can still see what was really stored.
    auto stored = [&](size_t i) {
      return std::string(reinterpret_cast<const char*>(raw + 1 + out.layout.offsets[i]),
                         dbase::kDbfDateWidth);
    };
    Contact c;
    // Record numbers start at 1, while `r` starts at 0.
    c.record = static_cast<int32_t>(r + 1);
    c.log = scratch;
    c.date = stored(kDateField);
    c.qsl_sent = stored(kQslSentField);
    c.qsl_rcvd = stored(kQslRcvdField);
    out.contacts.push_back(std::move(c));
  }
  return out;
}

}  // namespace zol::zollog
