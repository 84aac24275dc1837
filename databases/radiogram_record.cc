/*
 * Ties the radiogram's in-memory record to its database file and opens that file at start-up.
 * RadiogramFields and RadiogramRecord::Field list the same fields in the same order, and
 * RadiogramRecordVar joins them by index for USE. OpenRadiogramFile settles the name, creates a
 * missing file, binds the buffer and makes sure there is a record to show. CountWords stands apart
 * and only reads the text lines.
 */
#include "databases/radiogram_record.h"

#include "databases/station_databases.h"
#include "platform/dbase/workspace.h"
#include "platform/dos_path.h"
#include "platform/forms/form_kit.h"

namespace zol::databases {

// A number outside 1 to 28 yields field 1, so the returned reference is valid for any argument.
std::string& RadiogramRecord::Field(int number) {
  std::string* const all[kRadiogramFieldCount] = {
      &MSG_NBR,    &PRECEDENCE, &HANDLING,  &HANDL_EXT, &STATION, &ORIGIN,   &FILE_TIME,
      &FILE_MONTH, &FILE_DAY,   &ADDRESSEE, &ADDR1,     &ADDR2,   &CITY,     &STATE,
      &ZIP,        &PHONE,      &TEXT_1,    &TEXT_2,    &TEXT_3,  &TEXT_4,   &TEXT_5,
      &SIGN,       &SIGN_ADR1,  &SIGN_ADR2, &SIGN_CITY, &SIGN_ST, &SIGN_ZIP, &SIGN_PHN};
  if (number < 1 || number > kRadiogramFieldCount) number = 1;
  return *all[number - 1];
}

// The widths must match the blank strings in RadiogramRecord. They add up to 610, and the deletion
// flag's byte makes the 611 of kRadiogramRecordLength.
const std::vector<dbase::FieldDef>& RadiogramFields() {
  static const std::vector<dbase::FieldDef> kFields = {
      {"MSG_NBR", 'C', 4, 0},    {"PRECEDENCE", 'C', 1, 0}, {"HANDLING", 'C', 1, 0},
      {"HANDL_EXT", 'C', 5, 0},  {"STATION", 'C', 10, 0},   {"ORIGIN", 'C', 15, 0},
      {"FILE_TIME", 'C', 4, 0},  {"FILE_MONTH", 'C', 3, 0}, {"FILE_DAY", 'C', 2, 0},
      {"ADDRESSEE", 'C', 25, 0}, {"ADDR1", 'C', 25, 0},     {"ADDR2", 'C', 25, 0},
      {"CITY", 'C', 25, 0},      {"STATE", 'C', 2, 0},      {"ZIP", 'C', 5, 0},
      {"PHONE", 'C', 13, 0},     {"TEXT_1", 'C', 65, 0},    {"TEXT_2", 'C', 65, 0},
      {"TEXT_3", 'C', 65, 0},    {"TEXT_4", 'C', 65, 0},    {"TEXT_5", 'C', 65, 0},
      {"SIGN", 'C', 25, 0},      {"SIGN_ADR1", 'C', 25, 0}, {"SIGN_ADR2", 'C', 25, 0},
      {"SIGN_CITY", 'C', 25, 0}, {"SIGN_ST", 'C', 2, 0},    {"SIGN_ZIP", 'C', 5, 0},
      {"SIGN_PHN", 'C', 13, 0},
  };
  return kFields;
}

// The result holds pointers into r, so r must stay at its address for as long as the file is open.
dbase::RecordVar RadiogramRecordVar(RadiogramRecord& r) {
  dbase::RecordVar v(&r.Deleted);
  const auto& fields = RadiogramFields();
  for (int i = 0; i < kRadiogramFieldCount; ++i) {
    v.Text(&r.Field(i + 1), fields[static_cast<size_t>(i)].width);
  }
  return v;
}

uint16_t CountWords(const RadiogramRecord& r) {
  uint16_t words = 0;
  for (const std::string* line : {&r.TEXT_1, &r.TEXT_2, &r.TEXT_3, &r.TEXT_4, &r.TEXT_5}) {
    bool after_blank = true;  // the line's first character may start a word
    bool in_word = false;
    for (unsigned char c : *line) {
      if (c == ' ') {
        after_blank = true;
        in_word = false;
        continue;
      }
      // Codes 65 to 122 take in both letter cases and the six signs between them, such as the
      // underscore.
      const bool starts = (c >= '0' && c <= '9') || (c >= 65 && c <= 122);
      if (starts && after_blank && !in_word) {
        ++words;
        in_word = true;
      }
      // Any character other than a blank ends the chance to start a word, so "(C" counts as none.
      after_blank = false;
    }
  }
  return words;
}

std::string RadiogramFileName(std::string_view configured) {
  std::string name(configured.empty() ? kDefaultNtsFile : configured);
  const size_t slash = name.find_last_of('/');
  // The search starts behind the last slash so that a dot in a folder name is not taken for an
  // extension: "logs.d/nts" becomes "logs.d/nts.DBF", while "nts.dat" stays.
  const size_t dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
  if (dot == std::string::npos) name += ".DBF";
  return name;
}

bool CreateRadiogramFile(dbase::Workspace& ws, std::string_view name,
                         platform::TextScreen& screen) {
  screen.WriteLn("Creating " + std::string(name) + "...");
  return ws.CreateDbf(name, RadiogramFields());
}

bool OpenRadiogramFile(dbase::Workspace& ws, RadiogramState& state, std::string& nts_file,
                       platform::TextScreen& screen, forms::FormKit& kit) {
  // The kit settings come before the steps that can fail, so they hold even when false is
  // returned.
  kit.SetEscapeEndsRead(true);
  ws.SetPackQuestion(false);
  kit.SetBrowseWindow(forms::PickWindow{15, 5, 75, 19, forms::Frame::Double, ""});
  if (nts_file.empty()) nts_file = std::string(kDefaultNtsFile);
  state.area = kRadiogramArea;
  if (!ws.Select(kRadiogramArea)) return false;
  const std::string name = RadiogramFileName(nts_file);
  if (!platform::DosFileExists(ws.Files(), name) && !CreateRadiogramFile(ws, nts_file, screen))
    return false;
  if (!ws.USE(name, RadiogramRecordVar(state.rec))) return false;
  // The buffer is blanked before the append, which writes it as record 1.
  if (ws.RecCount() == 0 && !(ws.ClearRecord() && ws.Append())) return false;
  // Reached only after success; a failed opening leaves the flags and the search key as they were.
  state.add = false;
  state.edit = false;
  state.search_key = std::string(4, ' ');
  return true;
}

}  // namespace zol::databases
