/*
 * Checks the data file's header format and the conversion of single fields, mostly with tables of
 * cases. The header tests build a block with the encoder, compare its bytes with literal offsets
 * and values, and then decode it whole or damaged. The field tests pass dates and numbers through
 * the functions of record_var.h, using a VarField that points at a local variable. No test touches
 * a file or shares state with another.
 */
#include "platform/dbase/dbf_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/dbase/record_var.h"

namespace zol::dbase {
namespace {

// The expected offsets are written as plain numbers instead of the header's constants, so a wrong
// constant cannot cancel itself out between encoder and decoder.
TEST(DbfFormatTest, HeaderBlockHasThePublishedLayout) {
  DbfHeader h;
  h.last_update = {2026, 3, 15};
  // Four different bytes, so that any change in byte order shows.
  h.record_count = 0x01020304;
  const std::vector<FieldDef> fields = {{"CALLSIGN", 'C', 9, 0}, {"FREQ", 'N', 10, 5}};
  const std::vector<uint8_t> b = EncodeDbfHeaderBlock(h, fields);
  ASSERT_EQ(b.size(), 32u + 2 * 32 + 1);
  EXPECT_EQ(b[0], 0x03);
  EXPECT_EQ(b[1], 126);  // years since 1900
  EXPECT_EQ(b[2], 3);
  EXPECT_EQ(b[3], 15);
  EXPECT_EQ(b[4], 0x04);  // little-endian count
  EXPECT_EQ(b[7], 0x01);
  EXPECT_EQ(b[8] | (b[9] << 8), 97);        // header length
  // The deletion byte plus widths 9 and 10.
  EXPECT_EQ(b[10] | (b[11] << 8), 1 + 19);  // record length
  // Twelve bytes cover the NUL-padded name slot of 11 and the type letter that follows it.
  EXPECT_EQ(std::memcmp(b.data() + 32, "CALLSIGN\0\0\0C", 12), 0);
  EXPECT_EQ(b[32 + 16], 9);
  EXPECT_EQ(b[64 + 11], 'N');
  EXPECT_EQ(b[64 + 16], 10);
  EXPECT_EQ(b[64 + 17], 5);
  EXPECT_EQ(b.back(), 0x0D);

  std::string why;
  auto layout = DecodeDbfLayout(b.data(), b.size(), &why);
  ASSERT_TRUE(layout) << why;
  EXPECT_EQ(layout->fields, fields);
  // Offsets count from the first field, not from the deletion byte.
  EXPECT_EQ(layout->offsets, (std::vector<int>{0, 9}));
  EXPECT_EQ(layout->header.record_count, 0x01020304u);
  EXPECT_EQ(layout->header.last_update, (DbfDate{2026, 3, 15}));
}

// The undamaged block is 65 bytes long with a record length of 6, and each case breaks one thing
// in it. The reason must be filled in, but its wording is not fixed here.
TEST(DbfFormatTest, DamagedHeadersAreRefusedWithAReason) {
  DbfHeader h;
  const std::vector<uint8_t> good = EncodeDbfHeaderBlock(h, {{"A", 'C', 5, 0}});
  struct Case {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
  } cases[] = {
      {"version", [](std::vector<uint8_t>& b) { b[0] = 0x30; }},
      {"header length too small",
       [](std::vector<uint8_t>& b) {
         // Ten is less than the 65 bytes that a header with one field takes.
         b[8] = 10;
         b[9] = 0;
       }},
      {"header length past the block", [](std::vector<uint8_t>& b) { b[8] = 0xFF; }},
      {"record length", [](std::vector<uint8_t>& b) { b[10] = 9; }},
      {"no terminator", [](std::vector<uint8_t>& b) { b.back() = 'X'; }},
      {"zero width", [](std::vector<uint8_t>& b) { b[32 + 16] = 0; }},
      {"truncated", [](std::vector<uint8_t>& b) { b.resize(20); }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so damage does not add up.
    std::vector<uint8_t> b = good;
    c.damage(b);
    std::string why;
    EXPECT_FALSE(DecodeDbfLayout(b.data(), b.size(), &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
}

// The refused cases sit just past a limit where there is one: a name of 11 characters, a C width
// of 255, an N width of 20, and 3 decimals in a width of 4. A lower-case name and a D width of 0
// pass because they are corrected before the check.
TEST(DbfFormatTest, FieldTableChecks) {
  struct Case {
    FieldDef f;
    bool ok;
  } cases[] = {
      {{"callsign", 'C', 9, 0}, true},  {{"DATE", 'D', 0, 0}, true},
      {{"FREQ", 'N', 10, 5}, true},     {{"POWER", 'N', 4, 0}, true},
      {{"", 'C', 1, 0}, false},         {{"ELEVENCHARS", 'C', 1, 0}, false},
      {{"BAD NAME", 'C', 1, 0}, false}, {{"X", 'C', 0, 0}, false},
      {{"X", 'C', 255, 0}, false},      {{"X", 'N', 20, 0}, false},
      {{"X", 'N', 4, 3}, false},        {{"X", 'M', 10, 0}, false},
      {{"X", 'D', 6, 0}, false},
  };
  for (const Case& c : cases) {
    std::vector<FieldDef> t = {c.f};
    std::string why;
    EXPECT_EQ(NormaliseFieldTable(t, &why), c.ok) << c.f.name << " " << c.f.type << c.f.width;
  }
  std::vector<FieldDef> t = {{"date", 'd', 0, 0}, {"DATE", 'C', 2, 0}};
  EXPECT_FALSE(NormaliseFieldTable(t, nullptr));  // duplicate after upper-casing
  // The first field was normalised before the second one caused the refusal, and it stays that way
  // in the caller's table.
  EXPECT_EQ(t[0], (FieldDef{"DATE", 'D', 8, 0}));
}

// The two-digit year takes its century from today's date.
TEST(DbfFormatTest, DateTextsAndTheCenturyRule) {
  // The same text 03/15/95 is stored as 1995 when today is in 1996 and as 2095 when it is in 2026;
  // a year of four digits is taken as written.
  struct Case {
    const char* text;
    DbfDate today;
    const char* stored;
  } cases[] = {
      {"03/15/95", {1996, 1, 1}, "19950315"},
      {"03/15/95", {2026, 1, 1}, "20950315"},
      {"12/31/05", {2026, 1, 1}, "20051231"},
      {"03/15/1995", {2026, 1, 1}, "19950315"},
      {"02/29/96", {1999, 1, 1}, "19960229"},
      {"02/29/95", {1999, 1, 1}, "        "},  // not a real date
      {"13/01/95", {1999, 1, 1}, "        "},
      {"  /  /  ", {1999, 1, 1}, "        "},
      {"", {1999, 1, 1}, "        "},
      {"03/15/195", {1999, 1, 1}, "        "},
  };
  for (const Case& c : cases) {
    uint8_t out[8];
    DateTextToStored(c.text, c.today, out);
    // The stored form is 8 bytes without a NUL, so the length is given explicitly.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), c.stored) << c.text;
  }
  EXPECT_EQ(StoredDateToText(reinterpret_cast<const uint8_t*>("19950315")), "03/15/95");
  EXPECT_EQ(StoredDateToText(reinterpret_cast<const uint8_t*>("        ")), "  /  /  ");
  // One character that is not a digit blanks the whole date.
  EXPECT_EQ(StoredDateToText(reinterpret_cast<const uint8_t*>("1995031X")), "  /  /  ");
}

// A value that does not fit becomes asterisks: 123456 with 5 decimals needs 12 characters and the
// field has 10.
TEST(DbfFormatTest, NumbersAreStoredRightAligned) {
  struct Case {
    FieldDef f;
    double value;
    const char* stored;
  } cases[] = {
      {{"FREQ", 'N', 10, 5}, 14.07, "  14.07000"}, {{"FREQ", 'N', 10, 5}, 0, "   0.00000"},
      {{"FREQ", 'N', 10, 5}, -7.5, "  -7.50000"},  {{"FREQ", 'N', 10, 5}, 123456.0, "**********"},
      {{"POWER", 'N', 4, 0}, 100, " 100"},         {{"POWER", 'N', 4, 0}, 12345, "****"},
  };
  for (const Case& c : cases) {
    double real = c.value;
    // Both variables are set, but only the one chosen below by the field's decimals is handed to
    // StoreField.
    int32_t integer = static_cast<int32_t>(c.value);
    VarField v;
    if (c.f.decimals > 0) {
      v.kind = VarKind::kFloat;
      v.real = &real;
    } else {
      v.kind = VarKind::kInteger;
      v.integer = &integer;
    }
    // Filled with question marks so that a byte StoreField leaves unwritten shows up in the
    // comparison.
    std::string out(static_cast<size_t>(c.f.width), '?');
    StoreField(c.f, v, {2026, 1, 1}, reinterpret_cast<uint8_t*>(out.data()));
    EXPECT_EQ(out, c.stored) << c.value;
  }
  // Reading: blanks and anything that is not a number are zero.
  struct Read {
    const char* stored;
    double real;
  } reads[] = {{"  14.07000", 14.07}, {"          ", 0}, {"**********", 0}, {"  abc     ", 0}};
  for (const Read& r : reads) {
    // Starts at -1 so that a zero result proves LoadField wrote it.
    double real = -1;
    VarField v;
    v.kind = VarKind::kFloat;
    v.real = &real;
    LoadField({"FREQ", 'N', 10, 5}, reinterpret_cast<const uint8_t*>(r.stored), v);
    EXPECT_DOUBLE_EQ(real, r.real) << r.stored;
  }
}

// A stored number reads as exactly the double the C library makes of the
// same text, whatever its digits, sign and decimals.
TEST(DbfFormatTest, StoredNumbersReadExactly) {
  // The fixed seed makes a failure repeatable.
  std::mt19937_64 rng(99);
  std::vector<std::string> texts = {"0.1",
                                    "0.3",
                                    "-0.0",
                                    "14.07000",
                                    "1e3",
                                    "+2.5",
                                    "99999999999999.9",
                                    "123456789012345",
                                    ".5",
                                    "5.",
                                    "1234567890123456",
                                    "0.000000000000001"};
  for (int i = 0; i < 20000; ++i) {
    char buf[40];
    const int decimals = static_cast<int>(rng() % 10);
    const double v =
        static_cast<double>(static_cast<int64_t>(rng() % 2000000000000) - 1000000000000) /
        std::pow(10.0, static_cast<double>(rng() % 12));
    // Rounding here does no harm, since the expected value is taken from the printed text and not
    // from `v`. The longest text is about 24 characters, well within the buffer.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    texts.push_back(buf);
  }
  for (const std::string& t : texts) {
    // The two extra places are leading blanks, which the reader has to skip. Widths here can pass
    // the 19 that ValidField allows, because LoadField is called directly.
    const int width = static_cast<int>(t.size()) + 2;
    std::string stored = std::string(2, ' ') + t;
    double real = -1;
    VarField v;
    v.kind = VarKind::kFloat;
    v.real = &real;
    // The descriptor says 5 decimals for every text, yet the result must follow the point in the
    // text itself.
    LoadField({"X", 'N', width, 5}, reinterpret_cast<const uint8_t*>(stored.data()), v);
    const std::string plain = t[0] == '+' ? t.substr(1) : t;
    // Exact comparison, unlike EXPECT_DOUBLE_EQ above, which accepts a few units in the last
    // place. It treats -0.0 and 0.0 as equal, so the sign of zero is not tested.
    EXPECT_EQ(real, std::strtod(plain.c_str(), nullptr)) << t;
    // Stops at the first mismatch instead of reporting thousands.
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace zol::dbase
