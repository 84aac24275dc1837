// Workspace: the database kit. Ten work areas, each with at most one dBASE
// III data file, its record variable and up to 16 index files; the current
// work area; the error hook. The operations carry the kit's own names (USE,
// SKIP, FIND, Index_On, SET_INDEX_TO ...) and act on the current work area.
//
// Outside a batch, every change the caller makes (Append, Replace,
// DeleteRec, RecallRec, Pack) is on disk when the call returns: the record,
// the data file's header (record count, date of last update) and every open
// index with its header. With sync on (the default) the data file is also
// flushed to the device, once per change (the first change after an index
// is opened also flushes that index's change marker). An Append writes the
// record past the counted ones before the header's count takes it in, so a
// killed process never leaves a count without its record. A power loss may
// still reach the device with the header but not the record (one flush
// cannot order the two): USE opens such a file with the records it really
// holds, puts it right, rebuilds each index opened with it, and leaves a
// notice (TakeNotices). So a file cut at any moment opens again, never
// refused for its last change, with every accepted record: an index carries
// a change marker in its header from its first change until it is closed,
// and an index found with the marker set is rebuilt from the data file when
// it is opened.
//
// Batches, for bulk work (an import): BeginBatch, many changes of the
// current work area's file, CommitBatch. Inside a batch nothing is flushed
// and neither header is written; CommitBatch flushes the records, then
// writes the data file's header with the new count and flushes it again.
// Appends in a batch are all or nothing: until the commit's header write is
// on the device the header keeps the count from before the batch (the
// records past it are not part of the file, and the next Append overwrites
// them), and every open index carries its change marker from BeginBatch on,
// so that an index that saw uncommitted keys is rebuilt from the data file
// when it is next opened. A crash or power loss at any moment therefore
// leaves the file as it was before BeginBatch or with every Append of the
// batch. Replace, DeleteRec and RecallRec are allowed in a batch but are not
// part of that promise: each is written in place when called, a crash leaves
// each such record with its old or its new bytes, and AbandonBatch does not
// undo them. Index_On, SET_INDEX_TO (opening) and Pack are refused while a
// batch is open; closing the work area abandons the batch.
//
// Errors: every failure is formatted as the kit's error report. With halt on
// error on (the default, ZOL's setting) it goes to the FatalErrorHandler,
// which does not return; with it off, the operation returns false and
// LastError() tells what happened.
//
// One Workspace per program, owned by the program's context object; files
// are found through the DOS name lookup (platform/dos_path.h). Main loop's
// thread only; nothing here runs concurrently.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dbase/dbf_format.h"
#include "platform/dbase/fatal_error.h"
#include "platform/dbase/index_build.h"
#include "platform/dbase/index_file.h"
#include "platform/dbase/record_var.h"
#include "platform/file_system.h"

namespace zol::dbase {

inline constexpr int kWorkAreas = 10;
inline constexpr int kMaxIndexOrders = 16;
// The name of the index build's temporary work file in the current folder.
// This kit sorts in memory and never writes it; a leftover one is removed at
// close of all work areas.
inline constexpr std::string_view kSortWorkFile = "843~~567.$$$";
inline constexpr std::string_view kAbortPackQuestion = "Abort Pack? [y/n] ";

// Reads the current record variable and returns the key text; every call
// for one index must return the same length.
using KeyMaker = std::function<std::string()>;

struct PackHooks {
  // The Pack question "Pack <file> ?  [y/n] ": called only when the question
  // is on (SetPackQuestion); false leaves the file alone.
  std::function<bool(const std::string& question)> confirm;
  // Progress: records looked at so far and the record count. Called with the
  // progress display on (SetPackProgress), every 256 records and at the end.
  std::function<void(int32_t done, int32_t total)> progress;
  // Asked as often as progress; true stops the Pack (the screen toolkit asks
  // kAbortPackQuestion after Esc). A stopped Pack leaves the file as it was
  // and goes to the last record.
  std::function<bool()> abort_requested;
};

class Workspace {
 public:
  Workspace(platform::FileSystem& fs, const platform::Clock& clock, FatalErrorHandler& halt);
  ~Workspace();  // closes all work areas
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // The file service the work areas' files are on, for the callers' other
  // files in the same folders (the file-exists tests of the start-up).
  platform::FileSystem& Files() { return fs_; }

  // --- settings
  void SetHaltOnError(bool on) { halt_on_error_ = on; }
  void SetSyncWrites(bool on) { sync_writes_ = on; }
  void SetPackQuestion(bool on) { pack_question_ = on; }
  void SetPackProgress(bool on) { pack_progress_ = on; }
  // The node cache of each index opened from now on (see index_file.h);
  // " NOCACHE" after an index name still turns it off.
  void SetIndexCacheBytes(size_t bytes) { index_cache_bytes_ = bytes; }
  const KitError& LastError() const { return last_error_; }
  // What the user must be told about files the kit opened in a state it
  // put right (a data file cut off in a change: USE opens it with the
  // records it holds). The kit never shows them; the caller does, once:
  // each is returned by one call only.
  std::vector<std::string> TakeNotices();

  // --- data files
  // Creates (or replaces) an empty data file with these fields; D widths may
  // be 0. A name without "." gets ".DBF". The file is not opened.
  bool CreateDbf(std::string_view name, std::vector<FieldDef> fields);
  // Makes work area `area` (1-10) the current one.
  bool Select(int area);
  int Selected() const { return current_; }
  // Opens the data file in the current work area with its record variable,
  // closing what the area held. Refuses (216) a variable that does not fit
  // the file's fields. Stands on record 1 (or end of file when empty). An
  // empty name only closes the area.
  bool USE(std::string_view name, RecordVar var);
  bool InUse() const;
  // Closes the current work area (its indexes too).
  void CloseArea();
  // Closes every work area; also removes a leftover sort work file.
  void CloseAll();

  bool ClearRecord();  // blank fields, empty dates, zero numbers, not deleted
  bool Append();       // the record variable as a new last record; it becomes current
  bool Replace();      // the record variable over the current record
  bool DeleteRec();    // marks the current record deleted
  bool RecallRec();    // removes the mark
  bool GoTop();
  bool GoBottom();
  bool SKIP(int32_t n = 1);
  bool GO(int32_t record);
  int32_t RecNo() const;
  int32_t RecCount() const;
  bool Eof() const;
  bool Bof() const;
  bool Found() const;
  bool Deleted() const;
  // Removes the records marked deleted: the packed file is built beside the
  // old one and put in its place in one rename, the open indexes are rebuilt,
  // and the work area stands on the first record. Returns false when the
  // question was answered no or the Pack was stopped (no error).
  bool Pack(const PackHooks& hooks = {});

  // --- batches (see above); each acts on the current work area.
  // Opens a batch: sets the change marker of every open index, on the
  // device. Refused when a batch is already open there.
  bool BeginBatch();
  // Ends the batch and makes its changes durable (two flushes of the data
  // file). Refused, with the batch left open, when a change in it failed:
  // the caller then abandons it. Without an open batch it does nothing.
  bool CommitBatch();
  // Ends the batch without its Appends: the file ends after the records
  // counted before the batch again, the open indexes are rebuilt from it,
  // and the work area stands on its first record.
  bool AbandonBatch();
  bool InBatch() const;

  std::string FullName() const;                 // the data file's full path name
  DbfDate LastUpdate() const;                   // the header's date of last update
  std::string LastUpdateText() const;           // as MM/DD/YY
  const std::vector<FieldDef>& Fields() const;  // of the current area's file
  // The current record variable's field i (0-based) as text of the field's
  // width, and back (for tables that do not know the record's type).
  std::string FieldText(int i) const;
  bool SetFieldText(int i, std::string_view text);
  // Today's date as the kit's date text MM/DD/YY.
  std::string TodayText() const;

  // --- index files
  // Builds an index over all records (deleted ones included) with `maker`,
  // after closing every index of the work area, and opens it as order 1. A
  // name without "." gets ".IND"; " NOCACHE" after it turns the cache off.
  bool Index_On(std::string_view name, KeyMaker maker);
  // Opens an existing index as order 1-16 with its checks; an empty name
  // closes that order.
  bool SET_INDEX_TO(int order, std::string_view name, KeyMaker maker);
  // Order 0 is the natural order; the current record stays current.
  bool SET_ORDER_TO(int order);
  int Order() const;
  void CloseIndexes();  // every index of the current work area
  // Searches the controlling index for the first key that begins with
  // `text`; found: stands on it; not found: end of file. Empty text: nothing.
  bool FIND(std::string_view text);

  // Checks the open index of `order` against the current work area's file:
  // every invariant of the tree (IndexFile::CheckInvariants) and, for every
  // record, that the index holds the key its key maker makes of it. Reads
  // the whole index and data file; keeps the current record. Never an error
  // report: false with the first fault found in *why (an unknown order
  // included). For the tools' checks (zollog's check) and the tests.
  bool CheckIndex(int order, std::string* why);

  // The open index of an order (tests, diagnostics); null when none.
  IndexFile* IndexOf(int order);

 private:
  struct IndexSlot {
    std::unique_ptr<IndexFile> file;
    std::filesystem::path path;
    KeyMaker maker;
    std::string record_key;  // the current record's key when it became current
  };
  struct Area;

  Area* Cur();
  const Area* Cur() const;
  bool Fail(int number, std::string detail);
  bool FailFrom(const KitError& e) { return Fail(e.number, e.detail); }
  bool NeedOpen(const char* what);
  bool ReadFailure(Area& a, const platform::Status& s);
  bool WriteFailure(Area& a, const platform::Status& s);
  DbfDate Today() const;

  bool LoadRecord(Area& a, int32_t record);
  // Makes the record in a.raw the current one: the record variable, the
  // position and the index keys follow it.
  bool TakeRecord(Area& a, int32_t record);
  // The same for a record just written from `rec`, without reading it back.
  bool TakeWritten(Area& a, int32_t record, const std::vector<uint8_t>& rec);
  void LoadBlank(Area& a);
  void EncodeVar(Area& a, std::vector<uint8_t>& out) const;
  bool TakeKeys(Area& a);
  bool KeyFor(Area& a, int order, std::string* key);
  bool WriteDbfHeader(Area& a);
  platform::Status WriteDbfHeaderBytes(Area& a);  // no error report
  // The records the file really holds, at most its header's count.
  bool RecordsHeld(Area& a, int32_t* held);
  // Opens a file that holds fewer records than its header counts with those
  // it holds, puts the file right and leaves a notice.
  void RepairCutFile(Area& a, int32_t held);
  bool SyncArea(Area& a, bool data, bool indexes);
  bool PositionOnNode(Area& a, int32_t node);
  // DeleteRec (`deleted`) and RecallRec: sets the current record's mark.
  bool MarkRecord(const char* what, bool deleted);
  // GoTop (`top`) and GoBottom: the first or last record in the order in
  // force; with none, the blank record with BOF set.
  bool GoToEnd(const char* what, bool top);
  int32_t CurrentNode(Area& a);
  bool BuildIndexFile(Area& a, const std::filesystem::path& path, const std::string& name,
                      KeyMaker& maker, int* key_length);
  // Writes the built index beside `path` and puts it in its place.
  bool WriteIndexFile(const std::filesystem::path& path, const std::string& name,
                      const IndexBuilder& built, int32_t record_count);
  // The two halves of it: the new index written beside `path` (its pages
  // started on their way to the device), and that file flushed and put in
  // place. Each removes the file beside on a failure.
  bool WriteIndexBeside(const std::filesystem::path& path, const std::string& name,
                        const IndexBuilder& built, int32_t record_count,
                        std::unique_ptr<platform::File>* written);
  bool PutIndexInPlace(const std::filesystem::path& path, const std::string& name,
                       std::unique_ptr<platform::File> written);
  bool OpenIndex(Area& a, int order, const std::filesystem::path& path, const std::string& name,
                 bool cached, KeyMaker maker);
  bool WriteIndexHeaders(Area& a);
  void CloseIndex(Area& a, IndexSlot& s);
  // Rebuilds every open index of the area, each in its order slot: from the
  // file `written` holds for it beside the index (Pack), or from the area's
  // file.
  using IndexBuilders = std::array<std::unique_ptr<IndexBuilder>, kMaxIndexOrders + 1>;
  using WrittenIndexes = std::array<std::unique_ptr<platform::File>, kMaxIndexOrders + 1>;
  bool RebuildIndexes(Area& a, WrittenIndexes* written);
  // Closes and removes the files `written` still holds.
  void DropWrittenIndexes(Area& a, WrittenIndexes& written);
  // Refuses `what` while a batch is open in the area.
  bool NoBatch(const Area& a, const char* what);
  // A change of the batch failed: only AbandonBatch is left.
  bool BatchBroken(Area& a, const char* what);
  // Cuts the area's file back to the records counted before the batch.
  bool DropBatchRecords(Area& a);

  platform::FileSystem& fs_;
  const platform::Clock& clock_;
  FatalErrorHandler& halt_;
  bool halt_on_error_ = true;
  bool sync_writes_ = true;
  bool pack_question_ = true;
  bool pack_progress_ = false;
  size_t index_cache_bytes_ = kDefaultIndexCacheBytes;
  KitError last_error_;
  std::vector<std::string> notices_;
  int current_ = 1;
  std::array<std::unique_ptr<Area>, kWorkAreas + 1> areas_;
};

}  // namespace zol::dbase
