// ADIF, the interchange format of amateur-radio logs, in its two file forms:
// ADI (data specifiers "<NAME:length[:type]>data", a header ended by
// <EOH>, records ended by <EOR>) and ADX (the same fields as XML elements).
// The reader turns a whole file into fields and records, and says where and
// why a record cannot be read; the writers turn records back into text.
// Field values are bytes as the file holds them (UTF-8 in ADX); what they
// mean is the mapping's business (contact_mapping.h).
//
// Used by zollog's import and export. Pure functions over strings; any
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zol::zollog {

struct AdifField {
  std::string name;   // upper case; application fields as APP_<PROGRAM>_<FIELD>
  std::string value;  // the data, as the file holds it
  bool operator==(const AdifField&) const = default;
};

struct AdifRecord {
  int number = 0;      // 1 for the file's first record
  int64_t offset = 0;  // byte offset of its first tag in the file
  std::vector<AdifField> fields;
  // Why the record cannot be read (a bad length, no <EOR> at the end of the
  // file); empty when it can.
  std::string fault;

  // The value of the named field (upper case), or null. With a field given
  // twice, the last one counts.
  const std::string* Find(std::string_view name) const;
};

struct AdifFile {
  std::vector<AdifField> header;
  std::vector<AdifRecord> records;
};

// Reads an ADI text. A header is what comes before an <EOH> that precedes
// the first <EOR>; text outside data specifiers is ignored, and so are
// malformed tags inside the header. Field names are taken in any case, type
// indicators are accepted and dropped, empty values are dropped. A record
// whose tags cannot be read carries its fault; a length past the end of the
// text ends the reading.
AdifFile ReadAdi(std::string_view text);

// Reads an ADX (XML) text. Nothing, with the byte offset and the reason in
// *why, when it is not a well-formed ADX document.
std::optional<AdifFile> ReadAdx(std::string_view text, std::string* why);

// True when the text looks like XML (after a byte-order mark and blanks, it
// starts with "<?xml" or "<ADX").
bool LooksLikeAdx(std::string_view text);

// ADI: one data specifier, "<NAME:length>value" (the length in bytes).
void AppendAdiField(std::string& out, std::string_view name, std::string_view value);
// The header: a first line of text, the fields one per line, <EOH>; and one
// record on one line, fields separated by blanks, ended by <EOR>. Lines end
// with CR LF.
std::string FormatAdiHeader(std::string_view title, const std::vector<AdifField>& fields);
void AppendAdiRecord(std::string& out, const std::vector<AdifField>& fields);

// ADX: the XML declaration, the ADX element with its header; the records
// section; the end. APP_<PROGRAM>_<FIELD> fields are written as APP elements.
// Values are written as given (UTF-8), with "<", ">", "&" escaped.
std::string FormatAdxStart(const std::vector<AdifField>& header);
void AppendAdxRecord(std::string& out, const std::vector<AdifField>& fields);
std::string FormatAdxEnd();

}  // namespace zol::zollog
