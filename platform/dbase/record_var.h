// The record variable of a work area: where the program keeps the fields of
// the current record in memory, and how the kit converts between them and the
// stored bytes. USE takes a RecordVar and refuses one whose parts do not fit
// the file's fields: a C field of width w needs a text of width w, a D field
// a date text, an N field with decimals a floating-point number and one
// without a 32-bit integer, all in file order. The kit fills the variable on
// every move and reads it on Append and Replace, so the parts must outlive
// the work area's use of them. Main loop's thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase/dbf_format.h"

namespace zol::dbase {

enum class VarKind { kText, kDate, kFloat, kInteger };

struct VarField {
  VarKind kind = VarKind::kText;
  int width = 0;                // kText only
  std::string* text = nullptr;  // kText, kDate
  double* real = nullptr;       // kFloat
  int32_t* integer = nullptr;   // kInteger
};

class RecordVar {
 public:
  RecordVar() = default;
  explicit RecordVar(bool* deleted) : deleted_(deleted) {}
  // The parts, in file order.
  RecordVar& Text(std::string* s, int width);
  RecordVar& Date(std::string* s);
  RecordVar& Float(double* d);
  RecordVar& Integer(int32_t* i);

  bool* deleted() const { return deleted_; }
  const std::vector<VarField>& fields() const { return fields_; }
  bool empty() const { return fields_.empty(); }

 private:
  bool* deleted_ = nullptr;
  std::vector<VarField> fields_;
};

// The empty date text: "  /  /  ".
inline constexpr std::string_view kEmptyDateText = "  /  /  ";

// Checks that `var` fits `fields`. On a misfit returns false and describes
// the first difference in `why`.
bool VarFitsFields(const RecordVar& var, const std::vector<FieldDef>& fields, std::string* why);

// Stored YYYYMMDD (8 bytes) to date text MM/DD/YY; blanks or anything that is
// not a date give "  /  /  ".
std::string StoredDateToText(const uint8_t* stored);
// Date text to the 8 stored bytes. MM/DD/YY takes its century from `today`
// (a two-digit year 95 in the twentieth century is 1995); MM/DD/YYYY keeps its
// year. Empty or not a real date: 8 blanks.
void DateTextToStored(std::string_view text, const DbfDate& today, uint8_t* out);

// One field's stored bytes into its part of the record variable, and back.
void LoadField(const FieldDef& f, const uint8_t* stored, const VarField& v);
void StoreField(const FieldDef& f, const VarField& v, const DbfDate& today, uint8_t* out);
// The part's blank value: blanks, the empty date, zero.
void ClearField(const VarField& v);
// The part's value as text of the field's width (for tables), and back.
std::string FieldValueText(const FieldDef& f, const VarField& v);
void SetFieldValueText(const FieldDef& f, const VarField& v, std::string_view text);

}  // namespace zol::dbase
