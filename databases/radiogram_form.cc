/*
 * Paints one radiogram as a full-screen form and, when the caller's state asks for it, lets the
 * user edit it in place and writes the result to the work area. Three tables meet by field number:
 * kSpots gives position, picture and prompt, RadiogramFields the width, and RadiogramRecord::Field
 * the text, so their orders must agree. ShowRadiogramForm draws the fixed parts first and
 * registers the fields on top; during the kit's read, field hooks and the F10 handler call back
 * into the functions here. RadiogramState, owned by the caller, carries the record buffer, the
 * flags and the word count between these steps.
 */
#include "databases/radiogram_form.h"

#include <algorithm>

#include "databases/database_screen.h"
#include "platform/forms/messages.h"
#include "platform/forms/pick_list.h"
#include "platform/key_input.h"
#include "platform/screen_cells.h"
#include "platform/text_fields.h"

namespace zol::databases {

namespace {

// Code page 437 box-drawing characters.
constexpr char kV = '\xBA', kH = '\xCD', kTopLeft = '\xC9', kTopRight = '\xBB',
               kBottomLeft = '\xC8', kBottomRight = '\xBC', kTeeLeft = '\xC7', kTeeRight = '\xB6',
               kThin = '\xC4', kOpen = '\xCC', kClose = '\xB9', kCornerThin = '\xDA',
               kThinV = '\xB3', kTeeUp = '\xCF', kDoubleLeft = '\xCC', kDoubleRight = '\xB9';

std::string Rep(char c, int n) { return std::string(static_cast<size_t>(n), c); }

uint8_t SayAttr(forms::FormKit& kit) { return kit.Colours().Say.Attr(); }

// Columns count from 1 and the last one is included: on an 80-column screen, starting at column 10
// writes 71 blanks.
void ClearRow(forms::FormKit& kit, int row, int from_col) {
  platform::WriteCellsAt(kit.Screen(), from_col, row,
                         Rep(' ', platform::kScreenCols - from_col + 1), SayAttr(kit));
}

struct FieldSpot {
  int col, row;
  const char* picture;
  const char* prompt;
};

// Entry n - 1 belongs to field n, so inserting one also shifts the numbers 3, 7, 14 and 26 that
// RadiogramF10 tests. The array size is fixed: a missing entry would still compile and leave null
// pointers where strings are expected. A message line starts at column 8 and is 65 wide, so it
// ends at column 72, inside the frame's right edge at column 74.
constexpr FieldSpot kSpots[kRadiogramFieldCount] = {
    {8, 5, "", "Enter message number"},
    {14, 5, "!", "Precedence : Routine, Priority, Welfare, Emergency"},
    {20, 5, "!", "Handling Instructions: A, B, C, D, E, F, G <F10> for list"},
    {23, 5, "", "Extension required for A, B, and F handling instructions"},
    {30, 5, "@!", "Originating station"},
    {42, 5, "", "Place of origin ie: Lakeport NJ"},
    {61, 5, "", "File time ... <F10> for system time"},
    {66, 5, "@!", "File month"},
    {70, 5, "", "File day  1..31"},
    {14, 7, "", "Addressee name"},
    {14, 8, "", "Addressee address #1"},
    {14, 9, "", "Addressee address #2"},
    {14, 10, "", "Addressee city"},
    {41, 10, "AA", "Addressee State  <F10> for list"},
    {45, 10, "99999", "Addressee Zip Code"},
    {53, 7, "(999)999-9999", "Addressee phone number"},
    {8, 12, "", "Message line #1"},
    {8, 13, "", "Message line #2"},
    {8, 14, "", "Message line #3"},
    {8, 15, "", "Message line #4"},
    {8, 16, "", "Message line #5"},
    {14, 18, "", "Sendee name"},
    {14, 19, "", "Sendee address #1"},
    {14, 20, "", "Sendee address #2"},
    {14, 21, "", "Sendee city"},
    {41, 21, "AA", "Sendee State <F10> for list"},
    {45, 21, "99999", "Sendee Zip Code"},
    {53, 18, "(999)999-9999", "Sendee phone number"},
};

// Each line is 69 cells wide, columns 6 to 74, and entry i lands on row 2 + i, which fills rows 2
// to 22. Fields and the word count are written over it at fixed coordinates, so a label that moves
// needs its spot moved too.
void DrawFrame(forms::FormKit& kit) {
  const std::string empty = kV + Rep(' ', 67) + kV;
  const std::string single = kTeeLeft + Rep(kThin, 67) + kTeeRight;
  // A literal beside a box character is wrapped in std::string because char plus const char* would
  // be pointer arithmetic instead of joining text.
  const std::string lines[21] = {
      kTopLeft + Rep(kH, 67) + kTopRight,
      kV + std::string("  Nbr  P  Handling Inst  OrigSta   Place of Origin    Time Mon Day ") + kV,
      single,
      kV + Rep(' ', 11) + "HX" + Rep(' ', 54) + kV,
      kDoubleLeft + Rep(kH, 67) + kDoubleRight,
      kV + std::string("   To:                                Phone # (   )   -            ") + kV,
      empty,
      empty,
      empty,
      single,
      empty,
      empty,
      empty,
      empty,
      empty,
      single,
      kV + std::string(" From:                                Phone # (   )   -            ") + kV,
      empty,
      kV + Rep(' ', 46) + kCornerThin + Rep(kThin, 20) + kTeeRight,
      kV + Rep(' ', 46) + kThinV + "Word Count :" + Rep(' ', 8) + kV,
      kBottomLeft + Rep(kH, 46) + kTeeUp + Rep(kH, 20) + kBottomRight,
  };
  for (int i = 0; i < 21; ++i)
    platform::WriteCellsAt(kit.Screen(), 6, 2 + i, lines[i], SayAttr(kit));
}

// The position line runs from column 8 of the top border up to the deletion
// marker at column 60, which is written after it.
constexpr int kPositionCol = 8;
constexpr int kMarkerCol = 60;

// While adding, both numbers are raised by one: a file with one record reads "2 of 2" before the
// append. After it the flag is cleared and the redraw takes the real numbers.
void DrawPositionLine(forms::FormKit& kit, dbase::Workspace& ws, const RadiogramState& st) {
  const int32_t more = st.add ? 1 : 0;
  const std::string head =
      kClose + platform::RightAligned(std::to_string(ws.RecNo() + more), 3) + " of " +
      platform::RightAligned(std::to_string(ws.RecCount() + more), 3) + kOpen + kH + kH + kClose;
  // The empty string in front makes the sum a string; kOpen + kH alone would add two character
  // codes.
  const std::string tail = std::string() + kOpen + kH + kH + kClose + ws.LastUpdateText() + kOpen;
  // A long path gives way, as on the logbook's panel, so that the date and
  // the frame stay whole.
  const int room = kMarkerCol - kPositionCol - static_cast<int>(head.size() + tail.size());
  // The head is 15 cells with numbers of up to three digits. With an eight-character date the tail
  // is 13, which leaves 60 - 8 - 28 = 24 cells for the path. The floor of 4 keeps the width passed
  // on positive when the other parts take up the room.
  const std::string line = head + FitPath(ws.FullName(), std::max(room, 4)) + tail;
  platform::WriteCellsAt(kit.Screen(), kPositionCol, 2, line, SayAttr(kit));
}

}  // namespace

// Numbers outside 1 to 28 give an empty prompt instead of reading past the table.
std::string_view RadiogramPromptText(int n) {
  return n >= 1 && n <= kRadiogramFieldCount ? kSpots[n - 1].prompt : "";
}

// The order matters: PickHandling derives the letter from the position, not from the text. The
// table is built once, so the returned reference stays valid.
const std::vector<std::string>& HandlingEntries() {
  static const std::vector<std::string> kEntries = {
      "A - Collect landline delivery authorized ... miles",
      "B - Cancel if not delivered with ... hrs of filing",
      "C - Report date & time of delivery to originator",
      "D - Report receiver, relay, date, time & method",
      "E - Get reply & originate message back",
      "F - Hold delivery until .... date",
      "G - Delivery by mail or toll not required",
  };
  return kEntries;
}

// PickState shows the names and returns the code at the same position, so each pair has to stay
// together.
const std::vector<StateEntry>& StateEntries() {
  // Montana is stored as MT: the list gives Minnesota MN.
  static const std::vector<StateEntry> kStates = {
      {"Alabama", "AL"},        {"Alaska", "AK"},         {"Arizona", "AZ"},
      {"Arkansas", "AR"},       {"California", "CA"},     {"Colorado", "CO"},
      {"Connecticut", "CT"},    {"Delaware", "DE"},       {"Dist. of Col.", "DC"},
      {"Florida", "FL"},        {"Georgia", "GA"},        {"Hawaii", "HA"},
      {"Idaho", "ID"},          {"Illinois", "IL"},       {"Indiania", "IN"},
      {"Iowa", "IO"},           {"Kansas", "KA"},         {"Kentucky", "KY"},
      {"Louisiana", "LA"},      {"Maine", "ME"},          {"Maryland", "MD"},
      {"Mass.", "MA"},          {"Michigan", "MI"},       {"Minnesota", "MN"},
      {"Mississippi", "MS"},    {"Missouri", "MO"},       {"Montana", "MT"},
      {"Nebraska", "NE"},       {"Nevada", "NV"},         {"New Hampshire", "NH"},
      {"New Jersey", "NJ"},     {"New Mexico", "NM"},     {"New York", "NY"},
      {"North Carolina", "NC"}, {"North Dakota", "ND"},   {"Ohio", "OH"},
      {"Oklahoma", "OK"},       {"Oregon", "OR"},         {"Pennsylvania", "PA"},
      {"Rhode Island", "RI"},   {"South Carolina", "SC"}, {"South Dakota", "SD"},
      {"Tennessee", "TN"},      {"Texas", "TX"},          {"Utah", "UT"},
      {"Vermont", "VT"},        {"Virginia", "VI"},       {"Washington", "WA"},
      {"West Virginia", "WV"},  {"Wisconsin", "WI"},      {"Wyoming", "WY"},
      {"Puerto Rico", "PR"},
  };
  return kStates;
}

// The pick counts from 1, so the third entry gives 'A' + 2 = 'C'. A result below 1 means nothing
// was picked.
std::string PickHandling(forms::FormKit& kit) {
  const forms::PickWindow w{15, 10, 67, 18, forms::Frame::Double, "Valid Handling Instructions"};
  const int picked = forms::PickList(kit, w, HandlingEntries(), 1);
  if (picked < 1) return "";
  return std::string(1, static_cast<char>('A' + picked - 1));
}

// The names are copied in table order so that the picked number leads straight back to the code:
// Nevada is entry 29, read at index 28, giving "NV".
std::string PickState(forms::FormKit& kit) {
  std::vector<std::string> names;
  for (const StateEntry& s : StateEntries()) names.emplace_back(s.name);
  const forms::PickWindow w{60, 4, 79, 22, forms::Frame::Double, "Select State"};
  const int picked = forms::PickList(kit, w, names, 1);
  if (picked < 1 || picked > static_cast<int>(names.size())) return "";
  return StateEntries()[static_cast<size_t>(picked - 1)].code;
}

// Runs inside the editing pass and changes only the text of the field being edited.
void RadiogramF10(forms::KeyContext& ctx) {
  std::string value;
  switch (ctx.field_number) {
    case 3:
      value = PickHandling(ctx.kit);
      break;
    case 7: {
      const std::string t = forms::TimeOfDayText(ctx.kit.GetConsole().GetClock());
      // Takes the hour and minute digits and skips the separator at index 2, so a time of 9:05
      // becomes "0905", the four characters FILE_TIME holds.
      value = t.substr(0, 2) + t.substr(3, 2);
      break;
    }
    case 14:
    case 26:
      value = PickState(ctx.kit);
      break;
    default:
      return;
  }
  // An empty value means the list was left without a pick, and the field keeps what it had.
  if (!value.empty()) ctx.text = value;
}

void RadiogramPrompt(forms::FormKit& kit, int field_number) {
  ClearRow(kit, 24, 10);
  platform::WriteCellsAt(kit.Screen(), 10, 24, RadiogramPromptText(field_number), SayAttr(kit));
}

// Three places are enough: a 65-character line holds at most 33 words, so five lines give at most
// 165. Column 67 lies just behind the frame's "Word Count :" label.
void CountTextWords(forms::FormKit& kit, RadiogramState& st) {
  st.word_count = CountWords(st.rec);
  platform::WriteCellsAt(kit.Screen(), 67, 21,
                         platform::RightAligned(std::to_string(st.word_count), 3), SayAttr(kit));
}

// With neither flag set this only paints. The fields are bound to st.rec itself, so the buffer has
// to stay in place while they are registered.
void ShowRadiogramForm(forms::FormKit& kit, dbase::Workspace& ws, RadiogramState& st) {
  platform::TextScreen& screen = kit.Screen();
  screen.SetTextAttr(SayAttr(kit));
  screen.ClrScr();
  DrawFrame(kit);
  DrawPositionLine(kit, ws, st);
  CountTextWords(kit, st);
  const bool editing = st.edit || st.add;
  if (editing) ClearRow(kit, 23, 1);
  // Has to come before the marker and the fields, which then show the cleared record. The count
  // drawn above is still that of the former buffer until a field hook counts again.
  if (st.add) ws.ClearRecord();
  // Both variants are nine cells wide, so either one fully covers the other. The literal is split
  // because a hex escape takes in every hex digit that follows, and the D and E of DELETED would
  // count as such.
  platform::WriteCellsAt(screen, kMarkerCol, 2,
                         st.rec.Deleted ? std::string("\xB9"
                                                      "DELETED"
                                                      "\xCC")
                                        : Rep(kH, 9),
                         SayAttr(kit));
  kit.SetKeyHandler(platform::scan::kF10, [](forms::KeyContext& ctx) { RadiogramF10(ctx); });

  kit.ClearGets();
  const auto& fields = RadiogramFields();
  for (int n = 1; n <= kRadiogramFieldCount; ++n) {
    const FieldSpot& spot = kSpots[n - 1];
    // The fields are registered in number order, which is also the order in which Enter walks
    // through them.
    forms::Field& f = kit.SayGet(spot.col, spot.row, "", st.rec.Field(n),
                                 fields[static_cast<size_t>(n - 1)].width);
    if (spot.picture[0] != '\0') f.SetPicture(spot.picture);
    // Entering a field also recounts: the line just left may have changed.
    f.SetHook([&kit, &st](int number) {
      CountTextWords(kit, st);
      RadiogramPrompt(kit, number);
    });
  }

  if (editing) {
    const int code = kit.Read();
    // Only an accepted pass reaches the file: Ctrl-W and PgDn accept, Esc and Ctrl-Q abandon.
    if (forms::ReadAccepted(code)) {
      if (st.add) {
        // The add flag falls only when the append succeeds, so after a failed or abandoned one the
        // caller still finds it set.
        if (ws.Append()) {
          st.add = false;
          DrawPositionLine(kit, ws, st);
        }
      } else {
        ws.Replace();
      }
    }
  } else {
    // SayGet has already painted the fields in their own colour; dropping them here leaves the
    // picture without anything to edit.
    kit.ClearGets();
  }
  // The hooks count on entering a field, so a change in the last field edited is only caught here.
  CountTextWords(kit, st);
  ClearRow(kit, 24, 1);
}

}  // namespace zol::databases
