// The NTS radiogram file (work area 3): the record of its 28 character
// fields, the field table for CreateDbf, the record variable for USE, the
// word count of the message text, the viewer's state kept beside the record
// for the whole run, and the start-up step that opens (or creates) the file.
// Called by the start-up sequence and by the radiogram form, viewer and
// writer. Main loop's thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase/dbf_format.h"
#include "platform/dbase/record_var.h"
#include "platform/screen.h"

namespace zol::dbase {
class Workspace;
}  // namespace zol::dbase
namespace zol::forms {
class FormKit;
}  // namespace zol::forms

namespace zol::databases {

inline constexpr std::string_view kDefaultNtsFile = "DAVIZIR.DBF";
inline constexpr int kRadiogramFieldCount = 28;
inline constexpr int kRadiogramRecordLength = 611;

// One radiogram. Every text holds its field's full width, trailing blanks kept.
struct RadiogramRecord {
  bool Deleted = false;
  std::string MSG_NBR = std::string(4, ' ');
  std::string PRECEDENCE = std::string(1, ' ');
  std::string HANDLING = std::string(1, ' ');
  std::string HANDL_EXT = std::string(5, ' ');
  std::string STATION = std::string(10, ' ');
  std::string ORIGIN = std::string(15, ' ');
  std::string FILE_TIME = std::string(4, ' ');
  std::string FILE_MONTH = std::string(3, ' ');
  std::string FILE_DAY = std::string(2, ' ');
  std::string ADDRESSEE = std::string(25, ' ');
  std::string ADDR1 = std::string(25, ' ');
  std::string ADDR2 = std::string(25, ' ');
  std::string CITY = std::string(25, ' ');
  std::string STATE = std::string(2, ' ');
  std::string ZIP = std::string(5, ' ');
  std::string PHONE = std::string(13, ' ');
  std::string TEXT_1 = std::string(65, ' ');
  std::string TEXT_2 = std::string(65, ' ');
  std::string TEXT_3 = std::string(65, ' ');
  std::string TEXT_4 = std::string(65, ' ');
  std::string TEXT_5 = std::string(65, ' ');
  std::string SIGN = std::string(25, ' ');
  std::string SIGN_ADR1 = std::string(25, ' ');
  std::string SIGN_ADR2 = std::string(25, ' ');
  std::string SIGN_CITY = std::string(25, ' ');
  std::string SIGN_ST = std::string(2, ' ');
  std::string SIGN_ZIP = std::string(5, ' ');
  std::string SIGN_PHN = std::string(13, ' ');

  // Field 1-28 in file order.
  std::string& Field(int number);
};

// The radiogram buffer and the viewer's state: they live for the whole run
// (the kit keeps a pointer into `rec` while the file is open).
struct RadiogramState {
  RadiogramState() = default;
  RadiogramState(const RadiogramState&) = delete;
  RadiogramState& operator=(const RadiogramState&) = delete;

  RadiogramRecord rec;
  uint16_t word_count = 0;
  char command = ' ';
  bool add = false;
  bool edit = false;
  std::string search_key = std::string(4, ' ');
  int32_t saved_record = 1;
  int area = 3;
};

const std::vector<dbase::FieldDef>& RadiogramFields();
dbase::RecordVar RadiogramRecordVar(RadiogramRecord& rec);

// The words of TEXT_1 to TEXT_5: a word starts at a digit or a character
// with code 65-122 that begins its line or follows a blank; no new word
// starts until the next blank.
uint16_t CountWords(const RadiogramRecord& rec);

// The file name as the kit will look for it: ".DBF" added when the name has
// no extension, so that the existence test and USE agree.
std::string RadiogramFileName(std::string_view configured);

// Writes "Creating <name>..." and creates the empty file (not opened).
bool CreateRadiogramFile(dbase::Workspace& ws, std::string_view name, platform::TextScreen& screen);

// The start-up step: Esc ends editing passes, no Pack question, the browse
// window; `nts_file` becomes "DAVIZIR.DBF" when empty; the file is opened in
// work area 3 (created when missing) and gets one blank record when empty;
// the viewer's flags and search key are cleared. Work area 3 stays selected.
bool OpenRadiogramFile(dbase::Workspace& ws, RadiogramState& state, std::string& nts_file,
                       platform::TextScreen& screen, forms::FormKit& kit);

}  // namespace zol::databases
