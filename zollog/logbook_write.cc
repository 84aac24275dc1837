#include "zollog/logbook_write.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/dbase/coding.h"
#include "platform/dbase/index_format.h"
#include "platform/dos_path.h"
#include "platform/screen.h"

namespace zol::zollog {
namespace {

namespace fs = std::filesystem;

std::string KitError(const dbase::Workspace& ws) {
  const dbase::KitError& e = ws.LastError();
  std::string text = "error " + std::to_string(e.number) + " (" + dbase::ErrorText(e.number) + ")";
  std::string detail = e.detail;
  for (size_t at; (at = detail.find("\r\n")) != std::string::npos;) detail.replace(at, 2, 1, ' ');
  if (!detail.empty()) text += ": " + detail;
  return text;
}

std::string SystemError(std::string_view what, const fs::path& path, int err) {
  return std::string(what) + " " + path.string() + ": " + std::generic_category().message(err);
}

// Sets the kit's change marker in an index file's header: the next opening
// of the index rebuilds it from the data file.
bool MarkChanging(platform::FileSystem& files, const std::string& dos_name, std::string* error) {
  const fs::path path = platform::ResolveDosName(files, dos_name);
  platform::Result<std::unique_ptr<platform::File>> f =
      files.Open(path, platform::OpenMode::kReadWrite);
  if (!f.Ok()) {
    *error = SystemError("cannot open", path, f.GetStatus().Code());
    return false;
  }
  uint8_t marker[4];
  dbase::EncodeU32(marker, 1);
  platform::Status s =
      (*f)->WriteAt(static_cast<int64_t>(dbase::kIdxOffChangeMarker), marker, sizeof marker);
  if (s.Ok()) s = (*f)->Sync();
  if (s.Ok()) s = (*f)->Close();
  if (!s.Ok()) {
    *error = SystemError("cannot write", path, s.Code());
    return false;
  }
  return true;
}

}  // namespace

bool OpenLogbook(dbase::Workspace& ws, databases::StationDatabases& db, std::string* error) {
  // The logbook's own step of ZOL's start-up; its indexing lines go to a
  // screen nobody sees.
  platform::TextScreen unseen;
  if (!databases::OpenStationDatabases(ws, db, db.log_base, unseen) ||
      !ws.Select(databases::kLogbookArea)) {
    *error = KitError(ws);
    return false;
  }
  return true;
}

bool AppendContacts(dbase::Workspace& ws, platform::FileSystem& files,
                    databases::StationDatabases& db,
                    const std::vector<databases::LogRecord>& records, std::string* error) {
  if (!OpenLogbook(ws, db, error)) return false;
  if (records.empty()) {
    ws.CloseAll();
    return true;
  }
  // The indexes are built afresh at the end rather than kept up record by
  // record: contacts come in date order, and each would go down the whole
  // right-hand spine of the date/time tree. Until they are built, both carry
  // the change marker, so that whatever stops this process leaves them to
  // be rebuilt from the data file when they are next opened.
  const LogbookNames names = NamesOf(db.log_base);
  ws.CloseIndexes();
  if (!MarkChanging(files, names.dtm, error) || !MarkChanging(files, names.cll, error)) {
    ws.CloseAll();
    *error = "nothing added: " + *error;
    return false;
  }
  // One batch: every record or none, one commit.
  bool ok = ws.BeginBatch();
  for (size_t i = 0; ok && i < records.size(); ++i) {
    db.log = records[i];
    ok = ws.Append();
  }
  ok = ok && ws.CommitBatch();
  if (!ok) {
    *error = "nothing added: " + KitError(ws);
    ws.AbandonBatch();
  }
  platform::TextScreen unseen;
  if (!databases::BuildLogIndexes(ws, db, unseen) && ok) {
    *error = "the contacts were added, but the indexes could not be built (" + KitError(ws) +
             "); ZOL builds them at its next start";
    ok = false;
  }
  ws.CloseAll();
  return ok;
}

bool Reindex(dbase::Workspace& ws, platform::FileSystem& files, const platform::Clock& clock,
             databases::StationDatabases& db, std::vector<std::string>* done, std::string* error) {
  const LogbookNames names = NamesOf(db.log_base);
  const fs::path data = platform::ResolveDosName(files, names.dbf);
  platform::Result<std::unique_ptr<platform::File>> opened =
      files.Open(data, platform::OpenMode::kReadWrite);
  if (!opened.Ok()) {
    *error = SystemError("cannot open", data, opened.GetStatus().Code());
    return false;
  }
  std::unique_ptr<platform::File> f = std::move(*opened);
  const platform::Result<int64_t> got_size = f->Size();
  const int64_t size = got_size.Ok() ? *got_size : 0;
  std::string bytes(static_cast<size_t>(size), '\0');
  platform::Result<size_t> got = got_size.Ok() ? f->ReadAt(0, bytes.data(), bytes.size())
                                               : platform::Result<size_t>(got_size.GetStatus());
  if (!got.Ok() || *got != bytes.size()) {
    // A file that shrank while it was read fails like a short read.
    *error = SystemError("cannot read", data, got.Ok() ? EIO : got.GetStatus().Code());
    return false;
  }
  std::string why;
  const std::optional<DecodedLogbook> d = DecodeLogbook(bytes, &why);
  if (!d) {
    *error = names.dbf + ": " + why + "; zollog cannot mend that";
    return false;
  }
  const dbase::DbfHeader& h = d->layout.header;
  const int64_t held = d->held_records;
  const int64_t end =
      static_cast<int64_t>(h.header_length) + held * static_cast<int64_t>(h.record_length);
  auto write_failed = [&](const platform::Status& s) {
    *error = SystemError("cannot write", data, s.Code());
    return false;
  };
  if (held != static_cast<int64_t>(h.record_count)) {
    uint8_t head[dbase::kDbfHeaderSize];
    std::memcpy(head, bytes.data(), sizeof head);
    dbase::DbfHeader fixed = dbase::DecodeDbfHeader(head);
    fixed.record_count = static_cast<uint32_t>(held);
    const platform::DateTime now = clock.Now();
    fixed.last_update = {now.year, now.month, now.day};
    dbase::EncodeDbfHeader(fixed, head);
    // The count and the date only: the rest of the header stays as it is.
    if (const platform::Status s = f->WriteAt(0, head, 12); !s.Ok()) return write_failed(s);
    done->push_back(names.dbf + ": its header counted " + std::to_string(h.record_count) +
                    " records, the file holds " + std::to_string(held) + ": the count is now " +
                    std::to_string(held));
  }
  const bool marked =
      end < size && static_cast<uint8_t>(bytes[static_cast<size_t>(end)]) == dbase::kDbfEndOfFile;
  if (size > end + 1 || !marked) {
    const uint8_t eof = dbase::kDbfEndOfFile;
    platform::Status s = f->Truncate(end);
    if (s.Ok()) s = f->WriteAt(end, &eof, 1);
    if (!s.Ok()) return write_failed(s);
    done->push_back(names.dbf + (size > end + 1
                                     ? ": " + std::to_string(size - end - (marked ? 1 : 0)) +
                                           " bytes after the last record cut off"
                                     : std::string(": the end-of-file byte put back")));
  }
  platform::Status s = f->Sync();
  if (s.Ok()) s = f->Close();
  if (!s.Ok()) return write_failed(s);
  f.reset();
  platform::TextScreen unseen;
  if (!ws.Select(databases::kLogbookArea) || !ws.USE(names.dbf, databases::LogRecordVar(db.log)) ||
      !databases::BuildLogIndexes(ws, db, unseen)) {
    *error = KitError(ws);
    ws.CloseAll();
    return false;
  }
  done->push_back(names.dtm + " and " + names.cll + ": built afresh over " + std::to_string(held) +
                  " records");
  ws.CloseAll();
  return true;
}

}  // namespace zol::zollog
