/*
 * Turns a radiogram record into text lines and writes them as one file. RadiogramLines builds the
 * blocks in a fixed order, dropping optional lines that are blank, and WriteRadiogram joins them
 * and hands the whole text over in a single call. The word count comes from the caller and is not
 * worked out here.
 */
#include "databases/radiogram_writer.h"

#include <cstdio>

namespace zol::databases {

namespace {

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

std::string Trimmed(const std::string& s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// The blank before the state does not depend on the city: no city with "NY" gives " NY".
std::string CityLine(const std::string& city, const std::string& state, const std::string& zip) {
  std::string line = Trimmed(city);
  if (!Blank(state)) line += " " + state;
  if (!Blank(zip)) line += " " + zip;
  return line;
}

// A phone number was typed when the first digit after the area code is there.
bool HasPhone(const std::string& phone) { return phone.size() > 5 && phone[5] != ' '; }

}  // namespace

std::vector<std::string> RadiogramLines(const RadiogramRecord& r, uint16_t words) {
  std::vector<std::string> out;
  // Preamble fields keep their full width, so "12  " and "R" give "12   R ".
  std::string pre = r.MSG_NBR + " " + r.PRECEDENCE + " ";
  if (!Blank(r.HANDLING)) pre += "HX" + r.HANDLING;
  if (!Blank(r.HANDL_EXT)) pre += " " + r.HANDL_EXT;
  char check[16];
  std::snprintf(check, sizeof check, "%4u", static_cast<unsigned>(words));
  pre += " " + r.STATION + check + " " + r.ORIGIN + " " + r.FILE_TIME + " " + r.FILE_MONTH + " " +
         r.FILE_DAY;
  out.push_back(pre);
  out.emplace_back();
  out.push_back(r.ADDRESSEE);
  if (!Blank(r.ADDR1)) out.push_back(Trimmed(r.ADDR1));
  if (!Blank(r.ADDR2)) out.push_back(Trimmed(r.ADDR2));
  // This line is added even when empty, unlike the address lines above.
  out.push_back(CityLine(r.CITY, r.STATE, r.ZIP));
  if (HasPhone(r.PHONE)) out.push_back(r.PHONE);
  out.emplace_back();
  // Blank text lines are skipped, so TEXT_3 may directly follow TEXT_1.
  for (const std::string* line : {&r.TEXT_1, &r.TEXT_2, &r.TEXT_3, &r.TEXT_4, &r.TEXT_5}) {
    if (!Blank(*line)) out.push_back(Trimmed(*line));
  }
  out.emplace_back();
  out.push_back(Trimmed(r.SIGN));
  if (!Blank(r.SIGN_ADR1)) out.push_back(Trimmed(r.SIGN_ADR1));
  if (!Blank(r.SIGN_ADR2)) out.push_back(Trimmed(r.SIGN_ADR2));
  out.push_back(CityLine(r.SIGN_CITY, r.SIGN_ST, r.SIGN_ZIP));
  if (HasPhone(r.SIGN_PHN)) out.push_back(r.SIGN_PHN);
  return out;
}

std::string RadiogramTextFileName(const RadiogramRecord& r) {
  std::string name = "MSG";
  // Blanks and signs are dropped, so "  12" and "12  " both give MSG12.
  for (char c : r.MSG_NBR) {
    if (c >= '0' && c <= '9') name += c;
  }
  return name;
}

platform::Status WriteRadiogram(platform::FileSystem& files, const RadiogramRecord& r,
                                uint16_t words) {
  std::string text;
  for (const std::string& line : RadiogramLines(r, words)) text += line + "\r\n";
  return platform::ReplaceWholeFile(files, RadiogramTextFileName(r), text);
}

}  // namespace zol::databases
