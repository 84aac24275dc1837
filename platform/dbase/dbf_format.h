// The dBASE III data file layout, as data: the 32-byte file header, the 32-byte
// field descriptors, the terminator and the record framing, with explicit
// little-endian encode and decode. doc/dbase_format.md describes the format in
// prose. Used by the workspace (workspace.h) and by the fuzz targets; pure
// functions, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zol::dbase {

inline constexpr uint8_t kDbfVersion = 0x03;          // dBASE III, no memo file
inline constexpr uint8_t kDbfVersionWithMemo = 0x83;  // read only: fields decide
inline constexpr size_t kDbfHeaderSize = 32;
inline constexpr size_t kDbfFieldSize = 32;
inline constexpr uint8_t kDbfHeaderTerminator = 0x0D;
inline constexpr uint8_t kDbfEndOfFile = 0x1A;
inline constexpr uint8_t kDbfLive = ' ';     // deletion byte of a live record
inline constexpr uint8_t kDbfDeleted = '*';  // deletion byte of a record marked deleted
inline constexpr int kDbfMaxFields = 128;
inline constexpr int kDbfMaxNameLength = 10;
inline constexpr int kDbfDateWidth = 8;  // YYYYMMDD
inline constexpr int kDbfMaxCharWidth = 254;
inline constexpr int kDbfMaxNumericWidth = 19;

// Header offsets.
inline constexpr size_t kDbfOffVersion = 0;
inline constexpr size_t kDbfOffDate = 1;  // YY (years since 1900), MM, DD
inline constexpr size_t kDbfOffRecordCount = 4;
inline constexpr size_t kDbfOffHeaderLength = 8;
inline constexpr size_t kDbfOffRecordLength = 10;
// Field descriptor offsets.
inline constexpr size_t kFieldOffName = 0;  // 11 bytes, NUL padded
inline constexpr size_t kFieldOffType = 11;
inline constexpr size_t kFieldOffLength = 16;
inline constexpr size_t kFieldOffDecimals = 17;

struct DbfDate {
  int year = 1980;  // four digits
  int month = 1;
  int day = 1;
  bool operator==(const DbfDate&) const = default;
};

struct DbfHeader {
  uint8_t version = kDbfVersion;
  DbfDate last_update;
  uint32_t record_count = 0;
  uint16_t header_length = 0;
  uint16_t record_length = 0;
};

// One field as the file describes it (and as CreateDbf takes it).
struct FieldDef {
  std::string name;  // up to 10 characters, stored upper case
  char type = 'C';   // 'C', 'D' or 'N'
  int width = 0;     // D fields: 8 (0 accepted by CreateDbf)
  int decimals = 0;
  bool operator==(const FieldDef&) const = default;
};

void EncodeDbfHeader(const DbfHeader& h, uint8_t out[kDbfHeaderSize]);
DbfHeader DecodeDbfHeader(const uint8_t in[kDbfHeaderSize]);

void EncodeFieldDescriptor(const FieldDef& f, uint8_t out[kDbfFieldSize]);
FieldDef DecodeFieldDescriptor(const uint8_t in[kDbfFieldSize]);

// The whole header block of a file with these fields: header, descriptors,
// terminator. header_length and record_length are filled in from the fields.
std::vector<uint8_t> EncodeDbfHeaderBlock(DbfHeader h, const std::vector<FieldDef>& fields);

// The layout of an opened file, checked.
struct DbfLayout {
  DbfHeader header;
  std::vector<FieldDef> fields;
  std::vector<int> offsets;  // each field's offset inside the record (after the deletion byte)
};

// Decodes and checks a header block (`size` bytes from the start of the file,
// at least the header length). On a fault returns nothing and says why in
// `why` (a text for the error report's detail line).
std::optional<DbfLayout> DecodeDbfLayout(const uint8_t* data, size_t size, std::string* why);

// Checks a field table for CreateDbf (names, types, widths). Fills in the D
// width and the upper-case names. Returns false with the reason in `why`.
bool NormaliseFieldTable(std::vector<FieldDef>& fields, std::string* why);

}  // namespace zol::dbase
