// The station's logbook read the way zollog's reading commands need it:
// its three files (the data file and both indexes) as one consistent
// snapshot of their bytes, and the contacts decoded from the data file.
//
// ZOL may be running in the folder and appending or changing a record while
// zollog reads; it never holds a file half-changed for long. The snapshot is
// taken by reading all three files, then again, until two readings agree;
// what is decoded from it is then what ZOL had at one moment.
//
// Used by export, by import (its duplicate check) and by check. The files
// are found by their DOS names in the current folder, through the file
// service. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dbase/dbf_format.h"
#include "platform/file_system.h"
#include "zollog/contact_mapping.h"

namespace zol::zollog {

// The logbook's three file names: `Log Path/File` (default "ZUDADA") with
// ".DBF", ".DTM" and ".CLL".
struct LogbookNames {
  std::string base;
  std::string dbf, dtm, cll;
};
LogbookNames NamesOf(std::string_view log_path_file);

struct SnapshotFile {
  bool exists = false;
  std::string bytes;
};

struct LogbookSnapshot {
  SnapshotFile dbf, dtm, cll;
};

// Reads the data file (and with `indexes` both index files) until two
// readings in a row agree, waiting a little between tries (on `clock`).
// Nothing, with the reason, when a file cannot be read or the files kept
// changing.
std::optional<LogbookSnapshot> ReadSnapshot(const LogbookNames& names, bool indexes,
                                            platform::FileSystem& files, platform::Clock& clock,
                                            std::string* why);

// The data file decoded: its layout, and the records it holds (the header's
// count, or fewer when the file ends before them).
struct DecodedLogbook {
  dbase::DbfLayout layout;
  // The records the file holds: up to the header's count, the whole records
  // there are; past it, the whole records that follow with a deletion byte
  // (blank or "*"), as an append cut short before its count was written
  // leaves them.
  int64_t held_records = 0;
  std::vector<Contact> contacts;  // the first min(count, held) records
};

// Nothing, with the reason, when the bytes are no dBASE III file or its
// fields are not the logbook's.
std::optional<DecodedLogbook> DecodeLogbook(std::string_view dbf, std::string* why);

// The records a data file of this layout holds (see DecodedLogbook).
int64_t HeldRecords(std::string_view dbf, const dbase::DbfLayout& layout);

// True when `fields` are the logbook's (names, types, widths, decimals).
bool IsLogbookLayout(const std::vector<dbase::FieldDef>& fields, std::string* why);

}  // namespace zol::zollog
