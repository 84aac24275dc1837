/*
 * Translates between the bytes at the front of a data file and the structs that describe them.
 * Writing starts from a field table: NormaliseFieldTable corrects and checks it, then
 * EncodeDbfHeaderBlock derives both lengths and lays out header, descriptors and terminator.
 * Reading goes through DecodeDbfLayout, which decodes the same pieces and refuses a block whose
 * parts disagree. The encoders check nothing and narrow values to their stored width, so they rely
 * on a table that was normalised first. No state is kept between calls.
 */
#include "platform/dbase/dbf_format.h"

#include <cstring>

#include "platform/dbase/coding.h"

namespace zol::dbase {
namespace {

// Expects the name and type in upper case already, as NormaliseFieldTable leaves them; lower-case
// letters are refused here. `why` may be null and is written only on refusal.
bool ValidField(const FieldDef& f, std::string* why) {
  auto fail = [&](const std::string& text) {
    if (why) *why = "Field " + f.name + ": " + text;
    return false;
  };
  if (f.name.empty() || f.name.size() > kDbfMaxNameLength) return fail("invalid name");
  for (char c : f.name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return fail("invalid name");
  }
  switch (f.type) {
    case 'C':
      if (f.width < 1 || f.width > kDbfMaxCharWidth || f.decimals != 0)
        return fail("invalid width");
      return true;
    case 'D':
      if (f.width != kDbfDateWidth || f.decimals != 0) return fail("invalid width");
      return true;
    case 'N':
      // Decimals need room for the point and one digit before it: width 4 allows at most 2, so 4
      // with 3 is refused.
      if (f.width < 1 || f.width > kDbfMaxNumericWidth || f.decimals < 0 ||
          (f.decimals > 0 && f.decimals > f.width - 2))
        return fail("invalid width");
      return true;
    default:
      return fail(std::string("unsupported type ") + f.type);
  }
}

}  // namespace

void EncodeDbfHeader(const DbfHeader& h, uint8_t out[kDbfHeaderSize]) {
  // Header bytes that have no member in DbfHeader go out as zero.
  std::memset(out, 0, kDbfHeaderSize);
  out[kDbfOffVersion] = h.version;
  // The year has one byte, so 2026 is stored as 126. With the rule in DecodeDbfHeader, the years
  // 1980 to 2155 survive a round trip.
  out[kDbfOffDate] = static_cast<uint8_t>(h.last_update.year >= 1900 ? h.last_update.year - 1900
                                                                     : h.last_update.year);
  out[kDbfOffDate + 1] = static_cast<uint8_t>(h.last_update.month);
  out[kDbfOffDate + 2] = static_cast<uint8_t>(h.last_update.day);
  EncodeU32(out + kDbfOffRecordCount, h.record_count);
  EncodeU16(out + kDbfOffHeaderLength, h.header_length);
  EncodeU16(out + kDbfOffRecordLength, h.record_length);
}

DbfHeader DecodeDbfHeader(const uint8_t in[kDbfHeaderSize]) {
  DbfHeader h;
  h.version = in[kDbfOffVersion];
  // Years since 1900; a few writers stored the year modulo 100 instead.
  const int yy = in[kDbfOffDate];
  // 95 reads as 1995 and 126 as 2026; a year stored modulo 100, such as 26, also gives 2026.
  h.last_update.year = yy < 80 ? 2000 + yy : 1900 + yy;
  h.last_update.month = in[kDbfOffDate + 1];
  h.last_update.day = in[kDbfOffDate + 2];
  h.record_count = DecodeU32(in + kDbfOffRecordCount);
  h.header_length = DecodeU16(in + kDbfOffHeaderLength);
  h.record_length = DecodeU16(in + kDbfOffRecordLength);
  return h;
}

void EncodeFieldDescriptor(const FieldDef& f, uint8_t out[kDbfFieldSize]) {
  std::memset(out, 0, kDbfFieldSize);
  // At most 10 of the 11 name bytes are copied, so the cleared last byte ends even the longest
  // name.
  std::memcpy(out + kFieldOffName, f.name.data(), std::min<size_t>(f.name.size(), 10));
  out[kFieldOffType] = static_cast<uint8_t>(f.type);
  out[kFieldOffLength] = static_cast<uint8_t>(f.width);
  out[kFieldOffDecimals] = static_cast<uint8_t>(f.decimals);
}

FieldDef DecodeFieldDescriptor(const uint8_t in[kDbfFieldSize]) {
  FieldDef f;
  // The length is counted up to 11 because a name that fills its whole slot has no NUL to stop at.
  size_t n = 0;
  while (n < 11 && in[kFieldOffName + n] != 0) ++n;
  f.name.assign(reinterpret_cast<const char*>(in + kFieldOffName), n);
  while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
  f.type = static_cast<char>(in[kFieldOffType]);
  f.width = in[kFieldOffLength];
  f.decimals = in[kFieldOffDecimals];
  return f;
}

std::vector<uint8_t> EncodeDbfHeaderBlock(DbfHeader h, const std::vector<FieldDef>& fields) {
  // Starts at 1 for the deletion byte in front of the fields.
  int record_length = 1;
  for (const FieldDef& f : fields) record_length += f.width;
  h.header_length = static_cast<uint16_t>(kDbfHeaderSize + kDbfFieldSize * fields.size() + 1);
  h.record_length = static_cast<uint16_t>(record_length);
  std::vector<uint8_t> out(h.header_length, 0);
  EncodeDbfHeader(h, out.data());
  for (size_t i = 0; i < fields.size(); ++i) {
    EncodeFieldDescriptor(fields[i], out.data() + kDbfHeaderSize + kDbfFieldSize * i);
  }
  out.back() = kDbfHeaderTerminator;
  return out;
}

std::optional<DbfLayout> DecodeDbfLayout(const uint8_t* data, size_t size, std::string* why) {
  auto fail = [&](const char* text) -> std::optional<DbfLayout> {
    if (why) *why = text;
    return std::nullopt;
  };
  if (size < kDbfHeaderSize + 1) return fail("header too short");
  DbfLayout layout;
  layout.header = DecodeDbfHeader(data);
  const DbfHeader& h = layout.header;
  if (h.version != kDbfVersion && h.version != kDbfVersionWithMemo)
    return fail("not a dBASE III file");
  // The shortest block accepted has one field: 32 + 32 + 1 = 65 bytes. Holding header_length to
  // `size` also keeps the loop below inside the buffer.
  if (h.header_length < kDbfHeaderSize + kDbfFieldSize + 1 || h.header_length > size) {
    return fail("invalid header length");
  }
  // Descriptors run until the terminator; some writers pad the header after it.
  size_t pos = kDbfHeaderSize;
  while (true) {
    if (pos >= h.header_length) return fail("field terminator missing");
    if (data[pos] == kDbfHeaderTerminator) break;
    // A whole descriptor must fit in the header before it is decoded.
    if (pos + kDbfFieldSize > h.header_length) return fail("field terminator missing");
    if (layout.fields.size() >= static_cast<size_t>(kDbfMaxFields)) return fail("too many fields");
    layout.fields.push_back(DecodeFieldDescriptor(data + pos));
    pos += kDbfFieldSize;
  }
  // Reached with an empty list when the terminator stands right after the fixed header, which the
  // length check alone does not notice.
  if (layout.fields.empty()) return fail("no fields");
  int offset = 0;
  // Looser than ValidField: names and types are not checked, so a field of another type still gets
  // its place in the layout.
  for (const FieldDef& f : layout.fields) {
    if (f.width < 1) return fail("invalid field width");
    if (f.type == 'D' && f.width != kDbfDateWidth) return fail("invalid date field");
    layout.offsets.push_back(offset);
    offset += f.width;
  }
  // The 1 is the deletion byte, which the offsets leave out. Widths 9 and 10 give offsets 0 and 9
  // and need a stored record length of 20.
  if (offset + 1 != h.record_length) return fail("record length does not match the fields");
  return layout;
}

// Works on the caller's table in place, field by field, so a refused table may be left partly
// changed.
bool NormaliseFieldTable(std::vector<FieldDef>& fields, std::string* why) {
  if (fields.empty() || fields.size() > static_cast<size_t>(kDbfMaxFields)) {
    if (why) *why = "invalid number of fields";
    return false;
  }
  int record_length = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    FieldDef& f = fields[i];
    for (char& c : f.name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (f.type >= 'a' && f.type <= 'z') f.type = static_cast<char>(f.type - 'a' + 'A');
    if (f.type == 'D' && f.width == 0) f.width = kDbfDateWidth;
    if (!ValidField(f, why)) return false;
    // Earlier fields are in upper case by now, so `date` and `DATE` count as the same name.
    for (size_t j = 0; j < i; ++j) {
      if (fields[j].name == f.name) {
        if (why) *why = "Field " + f.name + ": duplicate name";
        return false;
      }
    }
    record_length += f.width;
  }
  // The header stores the record length in 16 bits.
  if (record_length > 0xFFFF) {
    if (why) *why = "record too long";
    return false;
  }
  return true;
}

}  // namespace zol::dbase
