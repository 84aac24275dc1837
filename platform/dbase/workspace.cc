#include "platform/dbase/workspace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/dbase/coding.h"
#include "platform/dos_path.h"

namespace zol::dbase {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kNoCache = " NOCACHE";
constexpr size_t kReadChunk = 1u << 20;
constexpr int32_t kPackStep = 256;

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The name with `ext` added when its last part has no ".".
std::string WithExtension(std::string_view name, std::string_view ext) {
  std::string n(name);
  const size_t slash = n.find_last_of("/\\");
  const size_t dot = n.find('.', slash == std::string::npos ? 0 : slash + 1);
  if (dot == std::string::npos) n += ext;
  return n;
}

// Splits a trailing " NOCACHE" off an index name.
std::string_view StripNoCache(std::string_view name, bool* cached) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  *cached = true;
  if (name.size() >= kNoCache.size() &&
      Upper(name.substr(name.size() - kNoCache.size())) == kNoCache) {
    *cached = false;
    name.remove_suffix(kNoCache.size());
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  }
  return name;
}

std::string DateText(const DbfDate& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", d.month % 100, d.day % 100, d.year % 100);
  return buf;
}

std::string KeyLengthDetail(int L, const std::string& key) {
  char len[16];
  std::snprintf(len, sizeof len, "%3d", L);
  return "Incorrect keylength returned by user defined key maker.\r\nExpected Length= " +
         std::string(len) + "\r\nKey= [" + key + "]";
}

// A buffer for reading `records` records of `reclen` bytes in large
// blocks: a block's worth, or less when there are fewer.
std::vector<uint8_t> RecordBuffer(size_t reclen, int32_t records) {
  const size_t block = std::max(reclen, kReadChunk / reclen * reclen);
  return std::vector<uint8_t>(
      std::min(block, std::max<size_t>(1, static_cast<size_t>(records)) * reclen));
}

fs::path Beside(const fs::path& p, std::string_view suffix) {
  return p.parent_path() / (p.filename().string() + std::string(suffix));
}

// A temporary under the kit's own name beside the file it is to replace. One
// left by a process that died before its rename is litter; the new one is
// made exclusively, so that the name never leads into a file or link put
// there meanwhile.
platform::Result<std::unique_ptr<platform::File>> CreateBeside(platform::FileSystem& files,
                                                               const fs::path& tmp) {
  files.Remove(tmp).IgnoreError();
  return files.Open(tmp, platform::OpenMode::kCreateNew);
}

// Puts a written temporary in the place of `path`: flushed (when `sync`),
// closed and renamed over `path`, each result checked. A failure removes the
// temporary and leaves `path` as it was. The caller then flushes the folder
// (FlushFolderOf) once its own state follows the new file.
platform::Status PutInPlace(platform::FileSystem& files, platform::File& file, const fs::path& tmp,
                            const fs::path& path, bool sync) {
  platform::Status s = sync ? file.Sync() : platform::Status();
  const platform::Status closed = file.Close();
  if (s.Ok()) s = closed;
  if (s.Ok()) s = files.Rename(tmp, path);
  if (!s.Ok()) files.Remove(tmp).IgnoreError();
  return s;
}

// Makes a rename over `path` durable (when `sync`).
platform::Status FlushFolderOf(platform::FileSystem& files, const fs::path& path, bool sync) {
  return sync ? files.SyncFolder(path.parent_path()) : platform::Status();
}

}  // namespace

struct Workspace::Area {
  std::unique_ptr<platform::File> file;
  fs::path path;
  std::string name;  // as the caller gave it, with its extension
  DbfLayout layout;
  std::vector<uint8_t> header_block;  // the file's header as read (kept on Pack)
  RecordVar var;
  std::vector<uint8_t> raw;  // one record
  int32_t recno = 1;
  bool eof = true;
  bool bof = true;
  bool found = false;
  std::array<IndexSlot, kMaxIndexOrders + 1> index;
  int order = 0;         // controlling order, 0 = natural
  int32_t cur_node = 0;  // the controlling index's node of the current record; 0 = not known
  // An open batch: the header's count before it, whether anything changed
  // in it, and whether a change failed.
  bool batch = false;
  bool batch_changed = false;
  bool batch_failed = false;
  int32_t committed_count = 0;
  // The file was opened with fewer records than its header counted: every
  // index opened with it that does not count the same is rebuilt.
  bool repaired = false;

  int32_t count() const { return static_cast<int32_t>(layout.header.record_count); }
  int64_t RecordOffset(int32_t r) const {
    return static_cast<int64_t>(layout.header.header_length) +
           static_cast<int64_t>(r - 1) * layout.header.record_length;
  }
};

Workspace::Workspace(platform::FileSystem& fs, const platform::Clock& clock,
                     FatalErrorHandler& halt)
    : fs_(fs), clock_(clock), halt_(halt) {}

Workspace::~Workspace() { CloseAll(); }

Workspace::Area* Workspace::Cur() { return areas_[static_cast<size_t>(current_)].get(); }
const Workspace::Area* Workspace::Cur() const {
  return areas_[static_cast<size_t>(current_)].get();
}

bool Workspace::Fail(int number, std::string detail) {
  last_error_.number = number;
  last_error_.detail = std::move(detail);
  if (halt_on_error_) halt_.Halt(number, FormatErrorReport(number, last_error_.detail));
  return false;
}

bool Workspace::NeedOpen(const char* what) {
  if (Cur() != nullptr) return true;
  return Fail(kErrInvalidWorkArea,
              std::string(what) + ": no database in use in work area " + std::to_string(current_));
}

bool Workspace::ReadFailure(Area& a, const platform::Status& s) {
  return Fail(DosErrorFromErrno(s.Code(), false), "Error reading data file: " + a.name);
}

bool Workspace::WriteFailure(Area& a, const platform::Status& s) {
  return Fail(DosErrorFromErrno(s.Code(), true), "Error writing data file: " + a.name);
}

DbfDate Workspace::Today() const {
  const platform::DateTime now = clock_.Now();
  return {now.year, now.month, now.day};
}

std::string Workspace::TodayText() const { return DateText(Today()); }

// ---------------------------------------------------------------- data files

bool Workspace::CreateDbf(std::string_view name, std::vector<FieldDef> fields) {
  const std::string full = WithExtension(name, ".DBF");
  std::string why;
  if (!NormaliseFieldTable(fields, &why)) {
    return Fail(kErrInvalidFieldTable, "Error creating data file: " + full + " (" + why + ")");
  }
  const fs::path path = platform::ResolveDosName(fs_, full);
  for (const auto& a : areas_) {
    if (a && a->path == path) {
      return Fail(kErrFileAlreadyOpen, "Error creating data file: " + full + " is open");
    }
  }
  DbfHeader h;
  h.last_update = Today();
  std::vector<uint8_t> block = EncodeDbfHeaderBlock(h, fields);
  block.push_back(kDbfEndOfFile);
  // Built beside and renamed, so that a failure never leaves half a file
  // under the real name.
  const fs::path tmp = Beside(path, ".$CR");
  auto file = CreateBeside(fs_, tmp);
  platform::Status s = file.GetStatus();
  if (s.Ok()) {
    s = (*file)->WriteAt(0, block.data(), block.size());
    if (s.Ok()) {
      s = PutInPlace(fs_, **file, tmp, path, sync_writes_);
      if (s.Ok()) s = FlushFolderOf(fs_, path, sync_writes_);
    } else {
      fs_.Remove(tmp).IgnoreError();
    }
  }
  if (!s.Ok()) return Fail(DosErrorFromErrno(s.Code(), true), "Error creating data file: " + full);
  return true;
}

bool Workspace::Select(int area) {
  if (area < 1 || area > kWorkAreas) {
    return Fail(kErrInvalidWorkArea, "Invalid work area number: " + std::to_string(area));
  }
  current_ = area;
  return true;
}

bool Workspace::InUse() const { return Cur() != nullptr; }

bool Workspace::USE(std::string_view name, RecordVar var) {
  CloseArea();
  if (name.empty()) return true;
  auto a = std::make_unique<Area>();
  a->name = WithExtension(name, ".DBF");
  a->path = platform::ResolveDosName(fs_, a->name);
  std::error_code ec;
  const fs::path canon = fs::weakly_canonical(a->path, ec);
  for (size_t i = 1; i < areas_.size(); ++i) {
    if (areas_[i] && fs::weakly_canonical(areas_[i]->path, ec) == canon) {
      return Fail(kErrFileAlreadyOpen,
                  "File already open in work area " + std::to_string(i) + ": " + a->name);
    }
  }
  auto opened = fs_.Open(a->path, platform::OpenMode::kReadWrite);
  if (!opened.Ok()) {
    return Fail(DosErrorFromErrno(opened.GetStatus().Code(), false),
                "Unable to open data file: " + a->name);
  }
  a->file = std::move(*opened);
  // A packed copy left by a process that died during Pack is litter: the
  // data file itself was never touched before the rename.
  if (const fs::path stale = Beside(a->path, ".$PK"); fs_.Exists(stale)) {
    fs_.Remove(stale).IgnoreError();
  }
  uint8_t head[kDbfHeaderSize];
  const platform::Result<size_t> got = a->file->ReadAt(0, head, sizeof head);
  if (!got.Ok()) return ReadFailure(*a, got.GetStatus());
  const DbfHeader h = DecodeDbfHeader(head);
  if (*got < sizeof head || (h.version != kDbfVersion && h.version != kDbfVersionWithMemo)) {
    return Fail(kErrNotDbaseFile, "Not a dBASE III file: " + a->name);
  }
  a->header_block.resize(std::max<size_t>(h.header_length, kDbfHeaderSize));
  const platform::Result<size_t> got_block =
      a->file->ReadAt(0, a->header_block.data(), a->header_block.size());
  if (!got_block.Ok()) return ReadFailure(*a, got_block.GetStatus());
  std::string why;
  auto layout = DecodeDbfLayout(a->header_block.data(), *got_block, &why);
  if (!layout)
    return Fail(kErrCorruptedDataFile, "Data file corrupted: " + a->name + " (" + why + ")");
  a->layout = std::move(*layout);
  int32_t held = 0;
  if (!RecordsHeld(*a, &held)) return false;
  if (!VarFitsFields(var, a->layout.fields, &why)) {
    return Fail(kErrInvalidSize, "Record variable does not fit " + a->name + ": " + why);
  }
  if (static_cast<uint32_t>(held) != a->layout.header.record_count) RepairCutFile(*a, held);
  a->var = std::move(var);
  a->raw.assign(a->layout.header.record_length, ' ');
  areas_[static_cast<size_t>(current_)] = std::move(a);
  return GoTop();
}

bool Workspace::RecordsHeld(Area& a, int32_t* held) {
  const platform::Result<int64_t> got_size = a.file->Size();
  if (!got_size.Ok()) return ReadFailure(a, got_size.GetStatus());
  const int64_t size = *got_size;
  const int64_t header_length = a.layout.header.header_length;
  const int64_t whole =
      size <= header_length ? 0 : (size - header_length) / a.layout.header.record_length;
  // A file longer than its count holds records of a change that never
  // reached the header (a killed process, an uncommitted batch): they are
  // not part of the file. A shorter one was cut after its header took in
  // records whose bytes never reached the device.
  int64_t n = std::min<int64_t>({whole, a.layout.header.record_count, INT32_MAX - 1});
  // The last records may lie in space the file took on without their bytes
  // (zeros): a record's deletion byte is never NUL.
  while (n > 0) {
    uint8_t deletion = 0;
    const platform::Result<size_t> got =
        a.file->ReadAt(a.RecordOffset(static_cast<int32_t>(n)), &deletion, 1);
    if (!got.Ok()) return ReadFailure(a, got.GetStatus());
    if (*got == 1 && deletion != 0) break;
    --n;
  }
  *held = static_cast<int32_t>(n);
  return true;
}

void Workspace::RepairCutFile(Area& a, int32_t held) {
  const uint32_t claimed = a.layout.header.record_count;
  a.layout.header.record_count = static_cast<uint32_t>(held);
  a.repaired = true;
  std::string notice = a.name + " was cut off in a change: its header counted " +
                       std::to_string(claimed) + " records, the file holds " +
                       std::to_string(held) + "; it is opened with those and its indexes are " +
                       "rebuilt.";
  // Put right on the disk as well, so that this is told once: the file ends
  // after the records it holds, and the header counts them.
  const int64_t end = a.RecordOffset(held + 1);
  const uint8_t eof_byte = kDbfEndOfFile;
  platform::Status s = a.file->Truncate(end);
  if (s.Ok()) s = a.file->WriteAt(end, &eof_byte, 1);
  if (s.Ok()) s = WriteDbfHeaderBytes(a);
  if (s.Ok() && sync_writes_) s = a.file->Sync();
  if (!s.Ok()) {
    notice += " The file could not be put right on the disk (" +
              ErrorText(DosErrorFromErrno(s.Code(), true)) + ").";
  }
  notices_.push_back(std::move(notice));
}

std::vector<std::string> Workspace::TakeNotices() { return std::exchange(notices_, {}); }

void Workspace::CloseArea() {
  Area* a = Cur();
  if (!a) return;
  if (a->batch) {
    // Closed without a commit: the batch's Appends go, and an index that saw
    // any of its changes keeps its change marker, so that it is rebuilt when
    // it is next opened.
    if (a->batch_changed) DropBatchRecords(*a);
    CloseIndexes();
    a->batch = false;
  }
  CloseIndexes();
  areas_[static_cast<size_t>(current_)].reset();
}

void Workspace::CloseAll() {
  const int keep = current_;
  for (int i = 1; i <= kWorkAreas; ++i) {
    current_ = i;
    CloseArea();
  }
  current_ = keep;
  const fs::path work(kSortWorkFile);
  if (fs_.Exists(work)) fs_.Remove(work).IgnoreError();
}

void Workspace::EncodeVar(Area& a, std::vector<uint8_t>& out) const {
  out.resize(a.layout.header.record_length);
  out[0] = (a.var.deleted() && *a.var.deleted()) ? kDbfDeleted : kDbfLive;
  const DbfDate today = Today();
  const auto& fields = a.layout.fields;
  for (size_t i = 0; i < fields.size(); ++i) {
    StoreField(fields[i], a.var.fields()[i], today,
               out.data() + 1 + static_cast<size_t>(a.layout.offsets[i]));
  }
}

namespace {
void DecodeInto(const DbfLayout& layout, const RecordVar& var, const uint8_t* raw) {
  if (var.deleted()) *var.deleted() = raw[0] == kDbfDeleted;
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    LoadField(layout.fields[i], raw + 1 + layout.offsets[i], var.fields()[i]);
  }
}
}  // namespace

bool Workspace::KeyFor(Area& a, int order, std::string* key) {
  IndexSlot& s = a.index[static_cast<size_t>(order)];
  *key = s.maker();
  const int L = s.file->key_length();
  if (static_cast<int>(key->size()) != L) return Fail(kErrInvalidSize, KeyLengthDetail(L, *key));
  return true;
}

bool Workspace::TakeKeys(Area& a) {
  for (int o = 1; o <= kMaxIndexOrders; ++o) {
    if (a.index[static_cast<size_t>(o)].file &&
        !KeyFor(a, o, &a.index[static_cast<size_t>(o)].record_key)) {
      return false;
    }
  }
  return true;
}

bool Workspace::LoadRecord(Area& a, int32_t record) {
  const platform::Result<size_t> got =
      a.file->ReadAt(a.RecordOffset(record), a.raw.data(), a.raw.size());
  if (!got.Ok()) return ReadFailure(a, got.GetStatus());
  if (*got < a.raw.size()) {
    return Fail(kErrDiskRead, "Error reading data file: " + a.name);
  }
  return TakeRecord(a, record);
}

bool Workspace::TakeRecord(Area& a, int32_t record) {
  DecodeInto(a.layout, a.var, a.raw.data());
  a.recno = record;
  a.eof = a.bof = false;
  a.cur_node = 0;
  return TakeKeys(a);
}

bool Workspace::TakeWritten(Area& a, int32_t record, const std::vector<uint8_t>& rec) {
  std::memcpy(a.raw.data(), rec.data(), a.raw.size());
  return TakeRecord(a, record);
}

void Workspace::LoadBlank(Area& a) {
  if (a.var.deleted()) *a.var.deleted() = false;
  for (const VarField& v : a.var.fields()) ClearField(v);
  a.recno = a.count() + 1;
  a.eof = true;
  a.cur_node = 0;
  for (auto& s : a.index) s.record_key.clear();
}

bool Workspace::ClearRecord() {
  if (!NeedOpen("ClearRecord")) return false;
  Area& a = *Cur();
  if (a.var.deleted()) *a.var.deleted() = false;
  for (const VarField& v : a.var.fields()) ClearField(v);
  return true;
}

platform::Status Workspace::WriteDbfHeaderBytes(Area& a) {
  DbfHeader& h = a.layout.header;
  h.last_update = Today();
  uint8_t head[kDbfHeaderSize];
  EncodeDbfHeader(h, head);
  // Bytes 0-11 only: the rest of the header belongs to whoever wrote the file.
  std::memcpy(a.header_block.data(), head, 12);
  return a.file->WriteAt(0, head, 12);
}

bool Workspace::WriteDbfHeader(Area& a) {
  if (const platform::Status s = WriteDbfHeaderBytes(a); !s.Ok()) return WriteFailure(a, s);
  return true;
}

bool Workspace::SyncArea(Area& a, bool data, bool indexes) {
  if (!sync_writes_) return true;
  if (data) {
    if (const platform::Status s = a.file->Sync(); !s.Ok()) return WriteFailure(a, s);
  }
  if (indexes) {
    for (auto& s : a.index) {
      if (s.file && !s.file->Sync()) return FailFrom(s.file->fault());
    }
  }
  return true;
}

bool Workspace::Append() {
  if (!NeedOpen("Append")) return false;
  Area& a = *Cur();
  if (a.batch_failed) return BatchBroken(a, "Append");
  const int32_t R = a.count() + 1;
  std::vector<uint8_t> rec;
  EncodeVar(a, rec);
  // The keys first: a key maker fault must change nothing.
  std::array<std::string, kMaxIndexOrders + 1> keys;
  bool any_index = false;
  for (int o = 1; o <= kMaxIndexOrders; ++o) {
    if (!a.index[static_cast<size_t>(o)].file) continue;
    any_index = true;
    if (!KeyFor(a, o, &keys[static_cast<size_t>(o)])) return false;
  }
  // Outside a batch: what the end of the file holds now, to put it back if
  // the write fails. In a batch the records past the committed count are
  // not part of the file anyway; a failure breaks the batch.
  const int64_t off = a.RecordOffset(R);
  int64_t old_size = 0;
  std::vector<uint8_t> tail;
  if (!a.batch) {
    const platform::Result<int64_t> size = a.file->Size();
    if (!size.Ok()) return ReadFailure(a, size.GetStatus());
    old_size = *size;
    tail.resize(static_cast<size_t>(std::clamp<int64_t>(old_size - off, 0, rec.size() + 1)));
    if (!tail.empty()) {
      const platform::Result<size_t> got = a.file->ReadAt(off, tail.data(), tail.size());
      if (!got.Ok()) return ReadFailure(a, got.GetStatus());
    }
  }
  // Best effort: the failure that made the roll-back necessary is the one reported.
  auto roll_back = [&]() {
    if (a.batch) {
      a.batch_failed = true;
      return;
    }
    a.file->Truncate(std::max(old_size, off)).IgnoreError();
    if (!tail.empty()) a.file->WriteAt(off, tail.data(), tail.size()).IgnoreError();
  };
  // 1. Every index says it is being changed (once while it is open).
  for (auto& s : a.index) {
    if (s.file && !s.file->BeginChange(sync_writes_)) return FailFrom(s.file->fault());
  }
  // 2. The record and the end-of-file byte, past the header's count.
  rec.push_back(kDbfEndOfFile);
  if (const platform::Status s = a.file->WriteAt(off, rec.data(), rec.size()); !s.Ok()) {
    roll_back();
    return WriteFailure(a, s);
  }
  // 3. The indexes.
  for (int o = 1; o <= kMaxIndexOrders; ++o) {
    IndexSlot& s = a.index[static_cast<size_t>(o)];
    if (s.file && !s.file->Insert(keys[static_cast<size_t>(o)], R, R)) {
      roll_back();
      return FailFrom(s.file->fault());
    }
  }
  // 4. The header's count: from here on the record is in the file. In a
  // batch only the count in memory; CommitBatch writes the header.
  a.layout.header.record_count = static_cast<uint32_t>(R);
  if (a.batch) {
    a.batch_changed = true;
    return TakeWritten(a, R, rec);
  }
  if (!WriteDbfHeader(a)) {
    a.layout.header.record_count = static_cast<uint32_t>(R - 1);
    roll_back();
    return false;
  }
  // 5. The indexes' headers. Only the data file is flushed: an index that a
  // power loss leaves behind the data file carries its change marker.
  if (any_index && !WriteIndexHeaders(a)) return false;
  if (!SyncArea(a, true, false)) return false;
  return TakeWritten(a, R, rec);
}

bool Workspace::WriteIndexHeaders(Area& a) {
  for (auto& s : a.index) {
    if (s.file && s.file->changing() && !s.file->WriteHeader()) return FailFrom(s.file->fault());
  }
  return true;
}

bool Workspace::Replace() {
  if (!NeedOpen("Replace")) return false;
  Area& a = *Cur();
  if (a.batch_failed) return BatchBroken(a, "Replace");
  if (a.eof || a.recno < 1 || a.recno > a.count()) {
    return Fail(kErrRecordOutOfRange, "Replace: no current record in " + a.name);
  }
  const int32_t R = a.recno;
  std::vector<uint8_t> rec;
  EncodeVar(a, rec);
  std::array<std::string, kMaxIndexOrders + 1> keys;
  bool changed_any = false;
  for (int o = 1; o <= kMaxIndexOrders; ++o) {
    IndexSlot& s = a.index[static_cast<size_t>(o)];
    if (!s.file) continue;
    if (!KeyFor(a, o, &keys[static_cast<size_t>(o)])) return false;
    if (keys[static_cast<size_t>(o)] != s.record_key) {
      if (!s.file->BeginChange(sync_writes_)) return FailFrom(s.file->fault());
      changed_any = true;
    }
  }
  if (const platform::Status s = a.file->WriteAt(a.RecordOffset(R), rec.data(), rec.size());
      !s.Ok()) {
    if (a.batch) a.batch_failed = true;
    return WriteFailure(a, s);
  }
  for (int o = 1; o <= kMaxIndexOrders; ++o) {
    IndexSlot& s = a.index[static_cast<size_t>(o)];
    if (s.file && keys[static_cast<size_t>(o)] != s.record_key &&
        !s.file->ChangeKey(s.record_key, keys[static_cast<size_t>(o)], R, a.count())) {
      if (a.batch) a.batch_failed = true;
      return FailFrom(s.file->fault());
    }
  }
  if (a.batch) {
    a.batch_changed = true;
    return TakeWritten(a, R, rec);
  }
  if (!WriteDbfHeader(a)) return false;
  if (changed_any && !WriteIndexHeaders(a)) return false;
  if (!SyncArea(a, true, false)) return false;
  return TakeWritten(a, R, rec);
}

namespace {
platform::Status MarkByte(platform::File& f, int64_t off, uint8_t b) {
  return f.WriteAt(off, &b, 1);
}
}  // namespace

bool Workspace::DeleteRec() { return MarkRecord("DeleteRec", true); }

bool Workspace::RecallRec() { return MarkRecord("RecallRec", false); }

bool Workspace::MarkRecord(const char* what, bool deleted) {
  if (!NeedOpen(what)) return false;
  Area& a = *Cur();
  if (a.eof || a.recno < 1 || a.recno > a.count()) {
    return Fail(kErrRecordOutOfRange, std::string(what) + ": no current record in " + a.name);
  }
  if (a.batch_failed) return BatchBroken(a, what);
  const uint8_t mark = deleted ? kDbfDeleted : kDbfLive;
  if (const platform::Status s = MarkByte(*a.file, a.RecordOffset(a.recno), mark); !s.Ok()) {
    if (a.batch) a.batch_failed = true;
    return WriteFailure(a, s);
  }
  a.raw[0] = mark;
  if (a.var.deleted()) *a.var.deleted() = deleted;
  if (a.batch) {
    a.batch_changed = true;
    return true;
  }
  return WriteDbfHeader(a) && SyncArea(a, true, false);
}

// ------------------------------------------------------------------ moving

bool Workspace::PositionOnNode(Area& a, int32_t node) {
  IndexFile& ix = *a.index[static_cast<size_t>(a.order)].file;
  const int32_t rec = ix.RecordOf(node);
  if (rec < 0) return FailFrom(ix.fault());
  if (rec < 1 || rec > a.count()) {
    return Fail(kErrCorruptedIndex, "Index file corrupted: " + ix.name());
  }
  if (!LoadRecord(a, rec)) return false;
  a.cur_node = node;
  return true;
}

int32_t Workspace::CurrentNode(Area& a) {
  if (a.cur_node > 0) return a.cur_node;
  IndexSlot& s = a.index[static_cast<size_t>(a.order)];
  const int32_t n = s.file->FindEntry(s.record_key, a.recno);
  if (n < 0) {
    FailFrom(s.file->fault());
    return -1;
  }
  a.cur_node = n;
  return n;
}

bool Workspace::GoTop() { return GoToEnd("GoTop", true); }

bool Workspace::GoBottom() { return GoToEnd("GoBottom", false); }

bool Workspace::GoToEnd(const char* what, bool top) {
  if (!NeedOpen(what)) return false;
  Area& a = *Cur();
  a.found = false;
  if (a.order > 0) {
    IndexFile& ix = *a.index[static_cast<size_t>(a.order)].file;
    const int32_t n = top ? ix.FirstNode() : ix.LastNode();
    if (n < 0) return FailFrom(ix.fault());
    if (n > 0) return PositionOnNode(a, n);
  } else if (a.count() > 0) {
    return LoadRecord(a, top ? 1 : a.count());
  }
  LoadBlank(a);
  a.bof = true;
  return true;
}

bool Workspace::SKIP(int32_t n) {
  if (!NeedOpen("SKIP")) return false;
  Area& a = *Cur();
  a.found = false;
  if (n == 0) return a.eof ? true : LoadRecord(a, a.recno);
  IndexFile* ix = a.order > 0 ? a.index[static_cast<size_t>(a.order)].file.get() : nullptr;
  for (int32_t step = 0; step < (n > 0 ? n : -static_cast<int64_t>(n)); ++step) {
    if (n > 0) {
      if (a.eof) return true;
      if (ix) {
        const int32_t cur = CurrentNode(a);
        if (cur < 0) return false;
        const int32_t next = ix->NextNode(cur);
        if (next < 0) return FailFrom(ix->fault());
        if (next == 0) {
          LoadBlank(a);
          return true;
        }
        if (!PositionOnNode(a, next)) return false;
      } else {
        if (a.recno + 1 > a.count()) {
          LoadBlank(a);
          return true;
        }
        if (!LoadRecord(a, a.recno + 1)) return false;
      }
    } else {
      if (a.eof) {
        // Back from the end of the file: the last record.
        if (!GoBottom()) return false;
        if (a.eof) return true;
        continue;
      }
      if (ix) {
        const int32_t cur = CurrentNode(a);
        if (cur < 0) return false;
        const int32_t prev = ix->PrevNode(cur);
        if (prev < 0) return FailFrom(ix->fault());
        if (prev == 0) {
          a.bof = true;
          return true;
        }
        if (!PositionOnNode(a, prev)) return false;
      } else {
        if (a.recno <= 1) {
          a.bof = true;
          return true;
        }
        if (!LoadRecord(a, a.recno - 1)) return false;
      }
    }
  }
  return true;
}

bool Workspace::GO(int32_t record) {
  if (!NeedOpen("GO")) return false;
  Area& a = *Cur();
  a.found = false;
  if (record < 1 || record > a.count()) {
    return Fail(kErrRecordOutOfRange,
                "Record " + std::to_string(record) + " out of range in " + a.name);
  }
  return LoadRecord(a, record);
}

int32_t Workspace::RecNo() const { return Cur() ? Cur()->recno : 0; }
int32_t Workspace::RecCount() const { return Cur() ? Cur()->count() : 0; }
bool Workspace::Eof() const { return Cur() ? Cur()->eof : true; }
bool Workspace::Bof() const { return Cur() ? Cur()->bof : true; }
bool Workspace::Found() const { return Cur() ? Cur()->found : false; }
bool Workspace::Deleted() const { return Cur() && !Cur()->eof && Cur()->raw[0] == kDbfDeleted; }

std::string Workspace::FullName() const {
  if (!Cur()) return {};
  std::error_code ec;
  const fs::path p = fs::absolute(Cur()->path, ec);
  return (ec ? Cur()->path : p).lexically_normal().string();
}

DbfDate Workspace::LastUpdate() const {
  return Cur() ? Cur()->layout.header.last_update : DbfDate{};
}
std::string Workspace::LastUpdateText() const { return DateText(LastUpdate()); }

const std::vector<FieldDef>& Workspace::Fields() const {
  static const std::vector<FieldDef> kNone;
  return Cur() ? Cur()->layout.fields : kNone;
}

std::string Workspace::FieldText(int i) const {
  const Area* a = Cur();
  if (!a || i < 0 || i >= static_cast<int>(a->layout.fields.size())) return {};
  return FieldValueText(a->layout.fields[static_cast<size_t>(i)],
                        a->var.fields()[static_cast<size_t>(i)]);
}

bool Workspace::SetFieldText(int i, std::string_view text) {
  Area* a = Cur();
  if (!a || i < 0 || i >= static_cast<int>(a->layout.fields.size())) return false;
  SetFieldValueText(a->layout.fields[static_cast<size_t>(i)],
                    a->var.fields()[static_cast<size_t>(i)], text);
  return true;
}

// -------------------------------------------------------------------- Pack

bool Workspace::Pack(const PackHooks& hooks) {
  if (!NeedOpen("Pack")) return false;
  Area& a = *Cur();
  if (!NoBatch(a, "Pack")) return false;
  if (pack_question_ && hooks.confirm && !hooks.confirm("Pack " + a.name + " ?  [y/n] ")) {
    return false;
  }
  const fs::path tmp = Beside(a.path, ".$PK");
  const size_t reclen = a.layout.header.record_length;
  const int32_t total = a.count();
  // The open indexes are built again from the keys of the records kept,
  // taken while the records pass by, so the packed file is not read again.
  IndexBuilders built;
  bool any_index = false;
  for (int o = 1; o <= kMaxIndexOrders; ++o) {
    const IndexSlot& s = a.index[static_cast<size_t>(o)];
    if (!s.file) continue;
    any_index = true;
    s.file->TrimCache();  // the keys need the memory; the files are built anew
    built[static_cast<size_t>(o)] = std::make_unique<IndexBuilder>(s.file->key_length());
    if (!built[static_cast<size_t>(o)]->Reserve(static_cast<size_t>(total))) {
      return Fail(kErrInsufficientMemory, "Insufficient memory to sort keys: " + s.file->name());
    }
  }
  // The open indexes will not match the new file until they are rebuilt:
  // from now on their change markers are set, so that a process that dies
  // before the rebuilds leaves indexes that are rebuilt at opening. The
  // markers start on their way to the device now and are waited for just
  // before the new file takes the old one's name. A Pack that stops leaves
  // them set, as any change does until the index is closed.
  for (auto& s : a.index) {
    if (!s.file) continue;
    if (!s.file->BeginChange(false)) return FailFrom(s.file->fault());
    if (sync_writes_) s.file->StartWriteBack();
  }
  // The record variable serves the key makers; it gets the current record
  // back whenever the Pack ends without a new file.
  auto restore_var = [&]() {
    if (!a.eof) DecodeInto(a.layout, a.var, a.raw.data());
  };
  auto created = CreateBeside(fs_, tmp);
  if (!created.Ok()) {
    return Fail(DosErrorFromErrno(created.GetStatus().Code(), true),
                "Error creating data file: " + tmp.string());
  }
  std::unique_ptr<platform::File> out = std::move(*created);
  auto give_up = [&](int number, const std::string& detail) {
    out.reset();
    fs_.Remove(tmp).IgnoreError();
    restore_var();
    return Fail(number, detail);
  };
  std::vector<uint8_t> in_buf = RecordBuffer(reclen, total);
  const int32_t per_chunk = static_cast<int32_t>(in_buf.size() / reclen);
  std::vector<uint8_t> out_buf;
  out_buf.reserve(in_buf.size() + reclen);
  int64_t out_off = a.layout.header.header_length;
  int32_t kept = 0;
  auto flush = [&]() {
    if (out_buf.empty()) return platform::Status();
    const platform::Status s = out->WriteAt(out_off, out_buf.data(), out_buf.size());
    if (!s.Ok()) return s;
    // On the device while the next records are worked: the flush before
    // the rename then has little left to wait for.
    if (sync_writes_) out->StartWriteBack(out_off, out_buf.size());
    out_off += static_cast<int64_t>(out_buf.size());
    out_buf.clear();
    return s;
  };
  for (int32_t r = 1; r <= total; r += per_chunk) {
    const int32_t n = std::min(per_chunk, total - r + 1);
    const size_t bytes = static_cast<size_t>(n) * reclen;
    const platform::Result<size_t> got = a.file->ReadAt(a.RecordOffset(r), in_buf.data(), bytes);
    if (!got.Ok() || *got < bytes) {
      return give_up(!got.Ok() ? DosErrorFromErrno(got.GetStatus().Code(), false) : kErrDiskRead,
                     "Error reading data file: " + a.name);
    }
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t* rec = in_buf.data() + static_cast<size_t>(i) * reclen;
      if (rec[0] != kDbfDeleted) {
        out_buf.insert(out_buf.end(), rec, rec + reclen);
        ++kept;
        if (any_index) DecodeInto(a.layout, a.var, rec);
        for (int o = 1; o <= kMaxIndexOrders && any_index; ++o) {
          IndexSlot& s = a.index[static_cast<size_t>(o)];
          if (!s.file) continue;
          const std::string k = s.maker();
          const int L = s.file->key_length();
          if (static_cast<int>(k.size()) != L)
            return give_up(kErrInvalidSize, KeyLengthDetail(L, k));
          built[static_cast<size_t>(o)]->Add(k.data());
        }
      }
      const int32_t done = r + i;
      if (done % kPackStep == 0 || done == total) {
        if (pack_progress_ && hooks.progress) hooks.progress(done, total);
        if (hooks.abort_requested && hooks.abort_requested()) {
          out.reset();
          fs_.Remove(tmp).IgnoreError();
          restore_var();
          return GoBottom() && false;
        }
      }
    }
    if (const platform::Status s = flush(); !s.Ok()) {
      return give_up(DosErrorFromErrno(s.Code(), true), "Error writing data file: " + tmp.string());
    }
  }
  // The header block as the file had it, with the new count and date.
  std::vector<uint8_t> block = a.header_block;
  block.resize(a.layout.header.header_length);
  DbfHeader h = a.layout.header;
  h.record_count = static_cast<uint32_t>(kept);
  h.last_update = Today();
  uint8_t head[kDbfHeaderSize];
  EncodeDbfHeader(h, head);
  std::memcpy(block.data(), head, 12);
  const uint8_t eof_byte = kDbfEndOfFile;
  platform::Status written = out->WriteAt(0, block.data(), block.size());
  if (written.Ok()) written = out->WriteAt(out_off, &eof_byte, 1);
  if (!written.Ok()) {
    return give_up(DosErrorFromErrno(written.Code(), true),
                   "Error writing data file: " + tmp.string());
  }
  // The packed file and the indexes' markers on the device, then the rename.
  if (sync_writes_) {
    if (const platform::Status s = out->Sync(); !s.Ok()) {
      return give_up(DosErrorFromErrno(s.Code(), true), "Error writing data file: " + a.name);
    }
    for (auto& s : a.index) {
      if (s.file && !s.file->Sync()) {
        out.reset();
        fs_.Remove(tmp).IgnoreError();
        restore_var();
        return FailFrom(s.file->fault());
      }
    }
  }
  if (const platform::Status s = PutInPlace(fs_, *out, tmp, a.path, false); !s.Ok()) {
    restore_var();
    return Fail(DosErrorFromErrno(s.Code(), true), "Error writing data file: " + a.name);
  }
  out.reset();
  auto reopened = fs_.Open(a.path, platform::OpenMode::kReadWrite);
  if (!reopened.Ok()) {
    return Fail(DosErrorFromErrno(reopened.GetStatus().Code(), false),
                "Unable to open data file: " + a.name);
  }
  // The old file's last hold: closing it frees its storage, which need not
  // hold up the index rebuilds.
  fs_.Discard(std::move(a.file));
  a.file = std::move(*reopened);
  a.header_block = std::move(block);
  a.layout.header = h;
  LoadBlank(a);
  // A failed flush of the folder is reported once the indexes follow the
  // new file, which is in place either way.
  const platform::Status folder = FlushFolderOf(fs_, a.path, sync_writes_);
  if (!RebuildIndexes(a, &built)) return false;
  if (!folder.Ok()) {
    return Fail(DosErrorFromErrno(folder.Code(), true), "Error writing data file: " + a.name);
  }
  return GoTop();
}

bool Workspace::RebuildIndexes(Area& a, IndexBuilders* built) {
  // Every file this rebuild (or the Pack before it) gave up is closed
  // before it returns, whatever the outcome.
  struct WaitForDiscards {
    platform::FileSystem& files;
    ~WaitForDiscards() { files.WaitForDiscards(); }
  } wait_for_discards{fs_};
  // Every open index in place, in the same order slots, the order in force kept.
  const int order = a.order;
  for (int o = 1; o <= kMaxIndexOrders; ++o) {
    IndexSlot& s = a.index[static_cast<size_t>(o)];
    if (!s.file) continue;
    const bool cached = s.file->cached();
    const std::string name = s.file->name();
    const fs::path path = s.path;
    KeyMaker maker = s.maker;
    // The old file stays open until the new one has taken its name, so that
    // the rename does not wait for its storage to be freed: it is discarded.
    std::unique_ptr<IndexFile> old = std::move(s.file);
    s = IndexSlot{};
    if (built) {
      IndexBuilder& b = *(*built)[static_cast<size_t>(o)];
      b.Sort();
      if (!WriteIndexFile(path, name, b, a.count())) return false;
      (*built)[static_cast<size_t>(o)].reset();
    } else {
      LoadBlank(a);
      int L = 0;
      if (!BuildIndexFile(a, path, name, maker, &L)) return false;
    }
    fs_.Discard(old->ReleaseFile());
    if (!OpenIndex(a, o, path, name, cached, maker)) return false;
  }
  a.order = order;
  return true;
}

// ------------------------------------------------------------------ batches

bool Workspace::NoBatch(const Area& a, const char* what) {
  if (!a.batch) return true;
  return Fail(kErrInternal, std::string(what) + ": a batch is open in work area " +
                                std::to_string(current_) + " (" + a.name + ")");
}

bool Workspace::BatchBroken(Area& a, const char* what) {
  return Fail(kErrInternal, std::string(what) + ": a change of the batch in work area " +
                                std::to_string(current_) + " (" + a.name +
                                ") failed; it can only be abandoned");
}

bool Workspace::BeginBatch() {
  if (!NeedOpen("BeginBatch")) return false;
  Area& a = *Cur();
  if (!NoBatch(a, "BeginBatch")) return false;
  for (auto& s : a.index) {
    if (s.file && !s.file->BeginChange(sync_writes_)) return FailFrom(s.file->fault());
  }
  a.batch = true;
  a.batch_changed = a.batch_failed = false;
  a.committed_count = a.count();
  return true;
}

bool Workspace::CommitBatch() {
  if (!NeedOpen("CommitBatch")) return false;
  Area& a = *Cur();
  if (!a.batch) return true;
  if (a.batch_failed) return BatchBroken(a, "CommitBatch");
  if (a.batch_changed) {
    a.batch_failed = true;  // until the commit is through
    // The records on the device first; only then the count that takes them in.
    if (a.count() != a.committed_count && !SyncArea(a, true, false)) return false;
    if (!WriteDbfHeader(a) || !WriteIndexHeaders(a) || !SyncArea(a, true, false)) return false;
  }
  a.batch = a.batch_changed = a.batch_failed = false;
  return true;
}

bool Workspace::DropBatchRecords(Area& a) {
  if (a.count() == a.committed_count) return true;
  a.layout.header.record_count = static_cast<uint32_t>(a.committed_count);
  const int64_t end = a.RecordOffset(a.committed_count + 1);
  const uint8_t eof_byte = kDbfEndOfFile;
  platform::Status s = a.file->Truncate(end);
  if (s.Ok()) s = a.file->WriteAt(end, &eof_byte, 1);
  if (!s.Ok()) return WriteFailure(a, s);
  return true;
}

bool Workspace::AbandonBatch() {
  if (!NeedOpen("AbandonBatch")) return false;
  Area& a = *Cur();
  if (!a.batch) return true;
  const bool changed = a.batch_changed;
  a.batch = a.batch_changed = a.batch_failed = false;
  if (!changed) return true;
  // The header on the disk never took the batch's records in; the indexes
  // did, and are built again from what the file holds.
  if (!DropBatchRecords(a)) return false;
  return RebuildIndexes(a, nullptr) && GoTop();
}

bool Workspace::InBatch() const { return Cur() && Cur()->batch; }

// ------------------------------------------------------------------ indexes

bool Workspace::CheckIndex(int order, std::string* why) {
  auto bad = [&](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  Area* ap = Cur();
  if (!ap) return bad("no database in use in work area " + std::to_string(current_));
  Area& a = *ap;
  if (order < 1 || order > kMaxIndexOrders || !a.index[static_cast<size_t>(order)].file) {
    return bad("no index open as order " + std::to_string(order));
  }
  IndexSlot& s = a.index[static_cast<size_t>(order)];
  std::vector<uint8_t> keys;
  std::string tree_why;
  if (!s.file->CheckInvariants(a.count(), &tree_why, &keys)) return bad(tree_why);
  // Every record's key as the key maker makes it, the records read in large
  // blocks; the record variable is given back its current record after.
  const size_t L = static_cast<size_t>(s.file->key_length());
  const size_t reclen = a.layout.header.record_length;
  std::vector<uint8_t> buf = RecordBuffer(reclen, a.count());
  const int32_t per_chunk = static_cast<int32_t>(buf.size() / reclen);
  std::string fault;
  for (int32_t r = 1; r <= a.count() && fault.empty(); r += per_chunk) {
    const int32_t n = std::min(per_chunk, a.count() - r + 1);
    const size_t bytes = static_cast<size_t>(n) * reclen;
    const platform::Result<size_t> got = a.file->ReadAt(a.RecordOffset(r), buf.data(), bytes);
    if (!got.Ok() || *got < bytes) {
      fault = "records from " + std::to_string(r) + " cannot be read";
      break;
    }
    for (int32_t i = 0; i < n; ++i) {
      DecodeInto(a.layout, a.var, buf.data() + static_cast<size_t>(i) * reclen);
      const std::string k = s.maker();
      const std::string held(
          reinterpret_cast<const char*>(keys.data()) + static_cast<size_t>(r + i - 1) * L, L);
      if (k != held) {
        fault = "record " + std::to_string(r + i) + " has the key [" + k +
                "] but the index holds [" + held + "]";
        break;
      }
    }
  }
  if (a.eof) {
    if (a.var.deleted()) *a.var.deleted() = false;
    for (const VarField& v : a.var.fields()) ClearField(v);
  } else {
    DecodeInto(a.layout, a.var, a.raw.data());
  }
  return fault.empty() || bad(fault);
}

IndexFile* Workspace::IndexOf(int order) {
  Area* a = Cur();
  if (!a || order < 1 || order > kMaxIndexOrders) return nullptr;
  return a->index[static_cast<size_t>(order)].file.get();
}

int Workspace::Order() const { return Cur() ? Cur()->order : 0; }

void Workspace::CloseIndex(Area& a, IndexSlot& s) {
  // Headers are written after every change; closing clears the change
  // marker. When that fails, or when the index saw changes of a batch that
  // is not committed, the marker stays and the index is rebuilt at its next
  // opening.
  if (s.file && !(a.batch && a.batch_changed)) s.file->EndChanges(sync_writes_);
  s = IndexSlot{};
}

void Workspace::CloseIndexes() {
  Area* a = Cur();
  if (!a) return;
  for (auto& s : a->index) CloseIndex(*a, s);
  a->order = 0;
  a->cur_node = 0;
}

bool Workspace::BuildIndexFile(Area& a, const fs::path& path, const std::string& name,
                               KeyMaker& maker, int* key_length) {
  // The key length: one call of the key maker on the current record.
  const std::string first = maker();
  const int L = static_cast<int>(first.size());
  if (L < 1 || L > kIndexMaxKeyLength) {
    return Fail(kErrInvalidSize, "Invalid key length " + std::to_string(L) + ": " + name);
  }
  *key_length = L;
  const int32_t N = a.count();
  const size_t reclen = a.layout.header.record_length;
  IndexBuilder built(L);
  if (!built.Reserve(static_cast<size_t>(N))) {
    return Fail(kErrInsufficientMemory, "Insufficient memory to sort keys: " + name);
  }
  // Every record, deleted ones included, read in large blocks.
  std::vector<uint8_t> buf = RecordBuffer(reclen, N);
  const int32_t per_chunk = static_cast<int32_t>(buf.size() / reclen);
  for (int32_t r = 1; r <= N; r += per_chunk) {
    const int32_t n = std::min(per_chunk, N - r + 1);
    const size_t bytes = static_cast<size_t>(n) * reclen;
    const platform::Result<size_t> got = a.file->ReadAt(a.RecordOffset(r), buf.data(), bytes);
    if (!got.Ok()) return ReadFailure(a, got.GetStatus());
    if (*got < bytes) return Fail(kErrDiskRead, "Error reading data file: " + a.name);
    for (int32_t i = 0; i < n; ++i) {
      DecodeInto(a.layout, a.var, buf.data() + static_cast<size_t>(i) * reclen);
      const std::string k = maker();
      if (static_cast<int>(k.size()) != L) return Fail(kErrInvalidSize, KeyLengthDetail(L, k));
      built.Add(k.data());
    }
  }
  built.Sort();
  return WriteIndexFile(path, name, built, N);
}

bool Workspace::WriteIndexFile(const fs::path& path, const std::string& name,
                               const IndexBuilder& built, int32_t record_count) {
  // Written beside and renamed over the old file in one step.
  const fs::path tmp = Beside(path, ".$IX");
  auto created = CreateBeside(fs_, tmp);
  if (!created.Ok()) {
    return Fail(DosErrorFromErrno(created.GetStatus().Code(), true),
                "Error creating index file: " + name);
  }
  platform::File& file = **created;
  KitError fault;
  if (!built.Write(file, record_count, name, &fault, sync_writes_)) {
    fs_.Remove(tmp).IgnoreError();
    return FailFrom(fault);
  }
  if (sync_writes_) {
    if (const platform::Status s = file.Sync(); !s.Ok()) {
      fs_.Remove(tmp).IgnoreError();
      return Fail(DosErrorFromErrno(s.Code(), true), "Error writing index file: " + name);
    }
  }
  platform::Status s = PutInPlace(fs_, file, tmp, path, false);
  if (s.Ok()) s = FlushFolderOf(fs_, path, sync_writes_);
  if (!s.Ok()) return Fail(DosErrorFromErrno(s.Code(), true), "Error creating index file: " + name);
  return true;
}

bool Workspace::OpenIndex(Area& a, int order, const fs::path& path, const std::string& name,
                          bool cached, KeyMaker maker) {
  IndexSlot& s = a.index[static_cast<size_t>(order)];
  s = IndexSlot{};
  const int32_t keep_record = a.eof ? 0 : a.recno;
  // A build left half-way by a process that died never replaced the index.
  if (const fs::path stale = Beside(path, ".$IX"); fs_.Exists(stale)) {
    fs_.Remove(stale).IgnoreError();
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto file = fs_.Open(path, platform::OpenMode::kReadWrite);
    if (!file.Ok()) {
      return Fail(DosErrorFromErrno(file.GetStatus().Code(), false),
                  "Unable to open index: " + name);
    }
    KitError fault;
    auto ix = IndexFile::Open(std::move(*file), name, cached ? index_cache_bytes_ : 0,
                              {current_, order}, &fault);
    if (!ix) return FailFrom(fault);
    const bool behind = a.repaired && ix->header().record_count != a.count();
    if (ix->header().change_marker == 0 && !behind) {
      s.file = std::move(ix);
      break;
    }
    if (attempt == 1) return Fail(kErrCorruptedIndex, "Index file corrupted: " + name);
    // Left behind in the middle of a change, or counting records that a cut
    // data file lost: rebuilt from the data file, which holds every
    // accepted record.
    ix.reset();
    int L = 0;
    if (!BuildIndexFile(a, path, name, maker, &L)) return false;
    if (keep_record > 0) {
      DecodeInto(a.layout, a.var, a.raw.data());
    } else {
      for (const VarField& v : a.var.fields()) ClearField(v);
    }
  }
  s.path = path;
  s.maker = std::move(maker);
  // The key maker must give the file's key length, and the index must count
  // the data file's records. The slot is let go before the report.
  const std::string key = s.maker();
  if (static_cast<int>(key.size()) != s.file->key_length()) {
    const int L = s.file->key_length();
    s = IndexSlot{};
    return Fail(kErrInvalidSize, KeyLengthDetail(L, key));
  }
  if (s.file->header().record_count != a.count()) {
    s = IndexSlot{};
    return Fail(kErrCorruptedIndex, "Index file corrupted. \r\nRecord count mismatch between " +
                                        name + " and " + a.name);
  }
  s.record_key = a.eof ? std::string() : key;
  if (order == 1) {
    // The first index controls the order and stands on its first record.
    a.order = 1;
    const int32_t n = s.file->FirstNode();
    if (n < 0) {
      KitError f = s.file->fault();
      s = IndexSlot{};
      a.order = 0;
      return FailFrom(f);
    }
    if (n > 0) return PositionOnNode(a, n);
    LoadBlank(a);
    a.bof = true;
  }
  a.cur_node = 0;
  return true;
}

bool Workspace::Index_On(std::string_view name, KeyMaker maker) {
  if (!NeedOpen("Index_On")) return false;
  Area& a = *Cur();
  if (!NoBatch(a, "Index_On")) return false;
  CloseIndexes();
  bool cached = true;
  const std::string full = WithExtension(StripNoCache(name, &cached), ".IND");
  const fs::path path = platform::ResolveDosName(fs_, full);
  int L = 0;
  if (!BuildIndexFile(a, path, full, maker, &L)) return false;
  return OpenIndex(a, 1, path, full, cached, std::move(maker));
}

bool Workspace::SET_INDEX_TO(int order, std::string_view name, KeyMaker maker) {
  if (!NeedOpen("SET_INDEX_TO")) return false;
  Area& a = *Cur();
  if (order < 1 || order > kMaxIndexOrders) {
    return Fail(kErrNoIndex, "Invalid index order " + std::to_string(order));
  }
  bool cached = true;
  const std::string_view bare = StripNoCache(name, &cached);
  if (!bare.empty() && !NoBatch(a, "SET_INDEX_TO")) return false;
  CloseIndex(a, a.index[static_cast<size_t>(order)]);
  if (a.order == order) a.order = 0;
  if (bare.empty()) return true;
  const std::string full = WithExtension(bare, ".IND");
  return OpenIndex(a, order, platform::ResolveDosName(fs_, full), full, cached, std::move(maker));
}

bool Workspace::SET_ORDER_TO(int order) {
  if (!NeedOpen("SET_ORDER_TO")) return false;
  Area& a = *Cur();
  if (order < 0 || order > kMaxIndexOrders ||
      (order > 0 && !a.index[static_cast<size_t>(order)].file)) {
    return Fail(kErrNoIndex, "No index open as order " + std::to_string(order));
  }
  a.order = order;
  a.cur_node = 0;
  return true;
}

bool Workspace::FIND(std::string_view text) {
  if (!NeedOpen("FIND")) return false;
  Area& a = *Cur();
  if (text.empty()) return true;
  if (a.order == 0) return Fail(kErrNoIndex, "FIND: no controlling index in " + a.name);
  IndexFile& ix = *a.index[static_cast<size_t>(a.order)].file;
  const int32_t n = ix.Search(text);
  if (n < 0) return FailFrom(ix.fault());
  if (n == 0) {
    LoadBlank(a);
    a.found = false;
    return true;
  }
  if (!PositionOnNode(a, n)) return false;
  a.found = true;
  return true;
}

}  // namespace zol::dbase
