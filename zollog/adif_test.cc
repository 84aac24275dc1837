/*
 * Pins down how ADI and ADX text becomes fields and records and back. The reader tests run tables
 * of literal inputs through ReadAdi or ReadAdx and compare fields, faults, numbers and byte
 * offsets. The writer tests compare the exact text first and then read it back, so a mistake that
 * writer and reader share still shows in the text. Offsets and messages are literals here, so a
 * change of wording or line ends in the library needs a change in these tables. No test leaves
 * state for another.
 */
#include "zollog/adif.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zol::zollog {
namespace {

using Fields = std::vector<AdifField>;

// Rows here must read without any fault; a text with an unreadable record belongs in the next
// test. The COMMENT row shows that the length alone ends a value: its 13 bytes take in a whole EOR
// tag, which therefore ends no record.
TEST(ReadAdiTest, HeadersRecordsAndTheLeniencyOfTheFormat) {
  struct Case {
    const char* what;
    std::string text;
    Fields header;
    std::vector<Fields> records;
  };
  const Case cases[] = {
      {"no header",
       "<CALL:4>W1AW<QSO_DATE:8>20240101<EOR>",
       {},
       {{{"CALL", "W1AW"}, {"QSO_DATE", "20240101"}}}},
      {"header with text before its fields",
       "Exported by hand\r\n<ADIF_VER:5>3.1.4\r\n<EOH>\r\n<call:4>W1AW<eor>\r\n",
       {{"ADIF_VER", "3.1.4"}},
       {{{"CALL", "W1AW"}}}},
      {"header without text",
       "<ADIF_VER:5>3.1.4<EOH><CALL:4>W1AW<EOR>",
       {{"ADIF_VER", "3.1.4"}},
       {{{"CALL", "W1AW"}}}},
      {"header of text only, with things that look like tags",
       "Made by <me@example.org> <for you>\n<eoh>\n<CALL:4>W1AW<EOR>",
       {},
       {{{"CALL", "W1AW"}}}},
      {"an <EOH> after the first record is not a header",
       "<CALL:4>W1AW<EOR><EOH><CALL:4>K1AB<EOR>",
       {},
       {{{"CALL", "W1AW"}}, {{"CALL", "K1AB"}}}},
      {"type indicators and any case in names",
       "<FREQ:6:N>14.070<Freq_Rx:1:n>7<eOr>",
       {},
       {{{"FREQ", "14.070"}, {"FREQ_RX", "7"}}}},
      {"empty values dropped, text between fields ignored",
       "<CALL:4>W1AW  junk\r\n <NAME:0> <RST_SENT:3>599<EOR>",
       {},
       {{{"CALL", "W1AW"}, {"RST_SENT", "599"}}}},
      {"data may hold anything, tags included",
       "<COMMENT:13>a<EOR> & <b>c<CALL:4>W1AW<EOR>",
       {},
       {{{"COMMENT", "a<EOR> & <b>c"}, {"CALL", "W1AW"}}}},
      {"stray <EOR>s make no records", "<EOR>\r\n<CALL:4>W1AW<EOR><EOR>", {}, {{{"CALL", "W1AW"}}}},
      {"nothing at all", "", {}, {}},
  };
  for (const Case& c : cases) {
    const AdifFile f = ReadAdi(c.text);
    EXPECT_EQ(f.header, c.header) << c.what;
    // The sizes must agree before the loop indexes both vectors. A failed ASSERT leaves the whole
    // test, so the rows after it go unchecked.
    ASSERT_EQ(f.records.size(), c.records.size()) << c.what;
    for (size_t i = 0; i < c.records.size(); ++i) {
      EXPECT_EQ(f.records[i].fields, c.records[i]) << c.what << ", record " << i + 1;
      EXPECT_EQ(f.records[i].fault, "") << c.what;
      // Numbers count records, not EOR tags: in the row with stray EORs the first real record is
      // still number 1.
      EXPECT_EQ(f.records[i].number, static_cast<int>(i) + 1) << c.what;
    }
  }
}

TEST(ReadAdiTest, RecordsThatCannotBeReadCarryTheirFaultNumberAndOffset) {
  struct Case {
    const char* what;
    std::string text;
    size_t faulty;  // index of the faulty record
    int64_t offset;
    std::string fault;
    size_t records;  // records read in all
  };
  // Offsets point at the record's first tag, past any line end before it. In the first row that is
  // 5 bytes of EOH, 12 of CALL, 5 of EOR and 2 of CR LF, so 24.
  const Case cases[] = {
      {"a length past the end of the file ends the reading",
       "<EOH><CALL:4>W1AW<EOR>\r\n<CALL:6>DL1ABC<NAME:20>Hans<EOR>", 1, 24,
       "the length 20 of field NAME runs past the end of the file", 2},
      {"a length that is not a number", "<CALL:x>W1AW<EOR><CALL:4>K1AB<EOR>", 0, 0,
       "the length of field CALL is not a number", 2},
      {"a negative length", "<CALL:4>W1AW<EOR><CALL:-4>K1AB<EOR>", 1, 17,
       "the length of field CALL is not a number", 2},
      {"a field without a length", "<CALL>W1AW<EOR>", 0, 0, "field CALL has no length", 1},
      {"more than a length and a type", "<CALL:4:S:X>W1AW<EOR>", 0, 0,
       "field CALL has more than a length and a type", 1},
      {"a stray < between fields", "<CALL:4>W1AW <-- <NAME:3>Bob<EOR>", 0, 0,
       "a \"<\" that opens no tag", 1},
      {"no <EOR> at the end of the file", "<CALL:4>W1AW<EOR>\n<CALL:4>K1AB<NAME:3>Bob\n", 1, 18,
       "no <EOR> at the end of the file", 2},
  };
  for (const Case& c : cases) {
    const AdifFile f = ReadAdi(c.text);
    ASSERT_EQ(f.records.size(), c.records) << c.what;
    const AdifRecord& r = f.records[c.faulty];
    EXPECT_EQ(r.fault, c.fault) << c.what;
    EXPECT_EQ(r.offset, c.offset) << c.what;
    EXPECT_EQ(r.number, static_cast<int>(c.faulty) + 1) << c.what;
    // A fault must stay with its own record. In the second row CALL:x spoils record 1, yet reading
    // picks up after its EOR and K1AB comes out as record 2 without a fault.
    for (size_t i = 0; i < f.records.size(); ++i) {
      if (i == c.faulty) continue;
      EXPECT_EQ(f.records[i].fault, "") << c.what << ", record " << i + 1;
    }
  }
}

TEST(ReadAdiTest, TheLastOfARepeatedFieldCounts) {
  const AdifFile f = ReadAdi("<CALL:4>W1AW<CALL:4>K1AB<EOR>");
  ASSERT_EQ(f.records.size(), 1u);
  // Find gives null for an absent field, so the pointer is checked before it is dereferenced
  // below.
  ASSERT_NE(f.records[0].Find("CALL"), nullptr);
  EXPECT_EQ(*f.records[0].Find("CALL"), "K1AB");
  EXPECT_EQ(f.records[0].Find("NAME"), nullptr);
}

TEST(WriteAdiTest, HeaderAndRecordsAsTextAndBack) {
  const Fields header = {{"ADIF_VER", "3.1.4"}, {"PROGRAMID", "zollog"}};
  // The comment holds an EOR tag and an ampersand on purpose: ADI escapes nothing, and only the
  // byte count of 14 keeps the value whole when it is read back.
  const Fields record = {{"CALL", "W1AW"}, {"COMMENT", "tnx <EOR> & 73"}, {"NAME", "Bob"}};
  std::string text = FormatAdiHeader("ZOL logbook", header);
  AppendAdiRecord(text, record);
  // The blank after each value lies outside the counted bytes, so the reader skips it as text
  // between fields; counted in, it would come back as part of the value.
  EXPECT_EQ(text,
            "ZOL logbook\r\n<ADIF_VER:5>3.1.4\r\n<PROGRAMID:6>zollog\r\n<EOH>\r\n"
            "<CALL:4>W1AW <COMMENT:14>tnx <EOR> & 73 <NAME:3>Bob <EOR>\r\n");
  const AdifFile back = ReadAdi(text);
  EXPECT_EQ(back.header, header);
  ASSERT_EQ(back.records.size(), 1u);
  EXPECT_EQ(back.records[0].fields, record);
}

TEST(AdxTest, WrittenAndReadBack) {
  const Fields header = {{"ADIF_VER", "3.1.4"}, {"PROGRAMID", "zollog"}};
  // The values cover what ADX treats specially: a two-byte UTF-8 letter passed through, the three
  // escaped characters, quotes that stay as they are in element text, and an APP name split into
  // program ZOLLOG and field MODE.
  const Fields r1 = {{"CALL", "W1AW"},
                     {"NAME", "Jurgen"},
                     {"NAME_INTL", "J\xC3\xBCrgen"},
                     {"COMMENT", "a<b & c>d \"q\""},
                     {"APP_ZOLLOG_MODE", "XYZ"}};
  const Fields r2 = {{"CALL", "K1AB"}};
  std::string text = FormatAdxStart(header);
  AppendAdxRecord(text, r1);
  AppendAdxRecord(text, r2);
  text += FormatAdxEnd();
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ADX>\r\n  <HEADER>\r\n"
            "    <ADIF_VER>3.1.4</ADIF_VER>\r\n    <PROGRAMID>zollog</PROGRAMID>\r\n"
            "  </HEADER>\r\n  <RECORDS>\r\n    <RECORD>\r\n"
            "      <CALL>W1AW</CALL>\r\n      <NAME>Jurgen</NAME>\r\n"
            "      <NAME_INTL>J\xC3\xBCrgen</NAME_INTL>\r\n"
            "      <COMMENT>a&lt;b &amp; c&gt;d \"q\"</COMMENT>\r\n"
            "      <APP PROGRAMID=\"ZOLLOG\" FIELDNAME=\"MODE\" TYPE=\"S\">XYZ</APP>\r\n"
            "    </RECORD>\r\n    <RECORD>\r\n      <CALL>K1AB</CALL>\r\n    </RECORD>\r\n"
            "  </RECORDS>\r\n</ADX>\r\n");
  EXPECT_TRUE(LooksLikeAdx(text));
  std::string why;
  const std::optional<AdifFile> back = ReadAdx(text, &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->header, header);
  ASSERT_EQ(back->records.size(), 2u);
  EXPECT_EQ(back->records[0].fields, r1);
  EXPECT_EQ(back->records[1].fields, r2);
  EXPECT_EQ(back->records[1].number, 2);
  // In ADX the offset is that of the RECORD tag itself, not of the first field inside it.
  EXPECT_EQ(text.substr(static_cast<size_t>(back->records[1].offset), 8), "<RECORD>");
}

TEST(AdxTest, ReadsWhatOtherWritersPutIntoTheirFiles) {
  // One text gathers the liberties to be accepted: a byte-order mark, comments, lower-case element
  // names, single-quoted attributes, CDATA, and character references in decimal and hexadecimal.
  const std::string text =
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a log -->\n<adx><HEADER><USERDEF FIELDID=\"1\" "
      "TYPE=\"N\">EPC</USERDEF></HEADER>\n<RECORDS>\n<RECORD><CALL>W1AW</CALL>"
      "<NAME><![CDATA[B<o>b]]></NAME><COMMENT>caf&#233; &#x263A; &apos;&quot;</COMMENT>"
      "<QTH/><app programid='other' fieldname='x'>1</app><USERDEF FIELDNAME=\"EPC\">12</USERDEF>"
      "<!-- note --></RECORD>\n</RECORDS></adx>\n";
  std::string why;
  const std::optional<AdifFile> f = ReadAdx(text, &why);
  ASSERT_TRUE(f) << why;
  // USERDEF in the header only declares the field EPC and so adds no header field; inside a record
  // it carries a value and becomes the field EPC.
  EXPECT_TRUE(f->header.empty());
  ASSERT_EQ(f->records.size(), 1u);
  // The empty QTH is dropped. Character reference 233 becomes the two bytes C3 A9, and hexadecimal
  // 263A the three bytes E2 98 BA.
  const Fields want = {{"CALL", "W1AW"},
                       {"NAME", "B<o>b"},
                       {"COMMENT", "caf\xC3\xA9 \xE2\x98\xBA '\""},
                       {"APP_OTHER_X", "1"},
                       {"EPC", "12"}};
  EXPECT_EQ(f->records[0].fields, want);
}

TEST(AdxTest, DocumentsThatAreNotWellFormedAreRefusedWithTheirPlace) {
  struct Case {
    std::string text;
    std::string why;
  };
  // A mismatched end tag is placed where it starts: 5 + 9 + 8 + 6 bytes of tags and 4 of data give
  // 32. An element left open is placed at the end of the text, byte 14 in the third row.
  const Case cases[] = {
      {"", "byte 0: no root element"},
      {"<ADX><RECORDS><RECORD><CALL>W1AW</RECORD>", "byte 32: </RECORD> closes <CALL>"},
      {"<ADX><RECORDS>", "byte 14: element RECORDS not closed"},
      {"<ADX><RECORDS><RECORD><CALL>a &nbsp; b</CALL>", "unknown entity &nbsp;"},
      {"<ADX><X a=1/></ADX>", "a quoted value expected"},
      {"<LOG></LOG>", "byte 0: the root element is not ADX"},
      {"<ADX></ADX>trailing", "text after the root element"},
      {"<ADX><!-- open </ADX>", "comment not closed"},
      {"<ADX>&#0;</ADX>", "a bad character reference"},
      {std::string(40, ' ') + "<ADX>" + std::string(5000, 'x') + "<" + std::string(20, 'a') + ">",
       "element aaaaaaaaaaaaaaaaaaaa not closed"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ReadAdx(c.text, &why)) << c.text;
    // The expected text need only occur in the message, so rows that give no byte leave the place
    // unchecked.
    EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
  }
  // These elements are never closed either, so the depth limit has to stop the reader before it
  // reaches the end and reports an open element instead. The exact limit is not fixed here, only
  // that 101 levels exceed it.
  std::string deep = "<ADX>";
  for (int i = 0; i < 100; ++i) deep += "<A>";
  std::string why;
  EXPECT_FALSE(ReadAdx(deep, &why));
  EXPECT_NE(why.find("nested too deep"), std::string::npos) << why;
}

TEST(AdxTest, TellsXmlFromAdi) {
  EXPECT_TRUE(LooksLikeAdx("<?xml version=\"1.0\"?><ADX/>"));
  EXPECT_TRUE(LooksLikeAdx("\xEF\xBB\xBF\r\n  <adx>"));
  EXPECT_FALSE(LooksLikeAdx("<CALL:4>W1AW<EOR>"));
  // Only the start of the text decides: an ADX tag after other words is free text in an ADI
  // header.
  EXPECT_FALSE(LooksLikeAdx("Exported <ADX> by hand<EOH>"));
  EXPECT_FALSE(LooksLikeAdx(""));
}

}  // namespace
}  // namespace zol::zollog
