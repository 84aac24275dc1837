/*
 * Checks the key decoder by feeding it terminal bytes with made-up arrival times and comparing the
 * key bytes that come out. Most tests are tables: RunCases passes each case's chunks to Decode,
 * which builds a fresh decoder, so no pending byte or key carries over between cases. The tests
 * about waiting drive a KeyDecoder by hand, because the final Tick in Decode would hide whether a
 * key came at once or by time-out.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_input.h"

namespace zol::platform {
namespace {

// An extended key as the decoder delivers it.
std::string X(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// One read from the terminal. Its bytes share one arrival time, so no time-out can fall between
// them; a pause needs a second chunk.
struct Chunk {
  // A plain literal converts to std::string only up to its first NUL, so a NUL byte has to be
  // built as std::string(1, '\0').
  std::string bytes;
  int64_t at_ms;
};

struct Case {
  const char* name;
  std::vector<Chunk> chunks;
  std::string expected;  // after a final Tick long after the last chunk
};

// `charset`: the terminal's one-byte set; null for UTF-8.
std::string Decode(const std::vector<Chunk>& chunks, const OneByteKeys* charset = nullptr) {
  KeyDecoder d;
  if (charset != nullptr) d.ReadOneByteCharset(*charset);
  std::string out;
  int64_t last = 0;
  for (const Chunk& c : chunks) {
    // Ends what timed out before this chunk: with Esc at 0 and "x" at 40, the Esc is already a
    // key, so "x" stays an ordinary letter instead of becoming Alt-X.
    d.Tick(c.at_ms);
    d.Feed(c.bytes, c.at_ms);
    last = c.at_ms;
    out += d.TakeAll();
  }
  // Far beyond kEscDelayMs (40), so a trailing lone Esc is delivered and an unfinished sequence is
  // dropped.
  d.Tick(last + 1000);
  return out + d.TakeAll();
}

// Uses EXPECT, so a failing case does not stop the ones after it. The result is also printed as
// decimal numbers, since it may hold NULs and control bytes.
void RunCases(const std::vector<Case>& cases, const OneByteKeys* charset = nullptr) {
  for (const Case& c : cases) {
    const std::string got = Decode(c.chunks, charset);
    std::string shown;
    // Through unsigned char, byte 82h prints as 130; a signed char would give -126.
    for (unsigned char ch : got) shown += std::to_string(ch) + " ";
    EXPECT_EQ(got, c.expected) << c.name << ": got " << shown;
  }
}

// CR sets a flag that the next byte clears, so only an LF directly after a CR is swallowed. The
// flag has no time limit, hence one Enter even when the two come in separate reads.
TEST(KeyDecoderTest, OrdinaryKeys) {
  RunCases({
      {"letters and digits", {{"aZ9 ~", 0}}, "aZ9 ~"},
      {"Enter as CR", {{"\r", 0}}, "\r"},
      {"Enter as LF", {{"\n", 0}}, "\r"},
      {"CR LF is one Enter", {{"a\r\nb", 0}}, "a\rb"},
      {"CR LF split across reads", {{"\r", 0}, {"\n", 5}}, "\r"},
      {"two LFs are two Enters", {{"\n\n", 0}}, "\r\r"},
      {"CR CR are two Enters", {{"\r\r", 0}}, "\r\r"},
      {"Backspace as DEL", {{"\x7f", 0}}, "\x08"},
      {"Backspace as Ctrl-H", {{"\x08", 0}}, "\x08"},
      {"Tab", {{"\t", 0}}, "\t"},
      {"control keys are keys",
       {{"\x03\x11\x13\x14\x1a\x1c\x10", 0}},
       "\x03\x11\x13\x14\x1a\x1c\x10"},
      {"NUL is Ctrl-2", {{std::string(1, '\0'), 0}}, X(scan::kNul)},
  });
}

// For Esc [ 15 ; 2 ~ the decoder looks up Esc [ 15 ~ (F5) and applies modifier 2, Shift, giving 84
// + 4 = 88. Esc [ 1 ; 2 P loses its "1", finds no row as Esc [ P and is looked up again as Esc O
// P, which is F1.
TEST(KeyDecoderTest, FunctionKeysOfEveryTerminal) {
  RunCases({
      {"xterm F1-F4",
       {{"\x1bOP\x1bOQ\x1bOR\x1bOS", 0}},
       X(scan::kF1) + X(scan::kF2) + X(scan::kF3) + X(scan::kF4)},
      {"rxvt F1-F4",
       {{"\x1b[11~\x1b[12~\x1b[13~\x1b[14~", 0}},
       X(scan::kF1) + X(scan::kF2) + X(scan::kF3) + X(scan::kF4)},
      {"Linux console F1-F5",
       {{"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", 0}},
       X(scan::kF1) + X(scan::kF2) + X(scan::kF3) + X(scan::kF4) + X(scan::kF5)},
      {"F5-F10",
       {{"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", 0}},
       X(scan::kF5) + X(scan::kF6) + X(scan::kF7) + X(scan::kF8) + X(scan::kF9) + X(scan::kF10)},
      {"xterm Shift-F5", {{"\x1b[15;2~", 0}}, X(scan::kShiftF5)},
      {"xterm Alt-F5", {{"\x1b[15;3~", 0}}, X(scan::kAltF5)},
      {"xterm Ctrl-F5", {{"\x1b[15;5~", 0}}, X(scan::kCtrlF1 + 4)},
      {"xterm Meta-F5 counts as Alt", {{"\x1b[15;9~", 0}}, X(scan::kAltF5)},
      {"Linux console Shift-F5", {{"\x1b[28~", 0}}, X(scan::kShiftF5)},
      {"xterm Shift-F1", {{"\x1b[1;2P", 0}}, X(scan::kShiftF1)},
      {"old xterm Shift-F1", {{"\x1bO2P", 0}}, X(scan::kShiftF1)},
      {"Alt-F10", {{"\x1b[21;3~", 0}}, X(scan::kAltF1 + 9)},
  });
}

// Esc [ 1 ; 5 D reduces to Esc [ D (Left), and 5 - 1 = 4 is the Ctrl bit, giving 115. Shift has no
// codes of its own in the cursor block, so Shift-Up stays 72.
TEST(KeyDecoderTest, CursorAndEditingKeys) {
  RunCases({
      {"arrows, normal mode",
       {{"\x1b[A\x1b[B\x1b[C\x1b[D", 0}},
       X(scan::kUp) + X(scan::kDown) + X(scan::kRight) + X(scan::kLeft)},
      {"arrows, application mode",
       {{"\x1bOA\x1bOB\x1bOC\x1bOD", 0}},
       X(scan::kUp) + X(scan::kDown) + X(scan::kRight) + X(scan::kLeft)},
      {"xterm Home End",
       {{"\x1b[H\x1b[F\x1bOH\x1bOF", 0}},
       X(scan::kHome) + X(scan::kEnd) + X(scan::kHome) + X(scan::kEnd)},
      {"console Home End", {{"\x1b[1~\x1b[4~", 0}}, X(scan::kHome) + X(scan::kEnd)},
      {"rxvt Home End", {{"\x1b[7~\x1b[8~", 0}}, X(scan::kHome) + X(scan::kEnd)},
      {"Ins Del PgUp PgDn",
       {{"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", 0}},
       X(scan::kIns) + X(scan::kDel) + X(scan::kPgUp) + X(scan::kPgDn)},
      {"Shift-Tab", {{"\x1b[Z", 0}}, X(scan::kShiftTab)},
      {"Ctrl-Left and Ctrl-Right",
       {{"\x1b[1;5D\x1b[1;5C", 0}},
       X(scan::kCtrlLeft) + X(scan::kCtrlRight)},
      {"Shift-Up is Up", {{"\x1b[1;2A", 0}}, X(scan::kUp)},
      {"Alt-PgUp", {{"\x1b[5;3~", 0}}, X(scan::kAltPgUp)},
      {"Ctrl-Del", {{"\x1b[3;5~", 0}}, X(scan::kCtrlDel)},
  });
}

// Some literals are split because a hex escape takes in every hex digit after it: "\x1ba" would be
// one escape, not Esc and "a". For the meta bytes the top bit is removed: B5h gives 35h, "5", so
// 120 + 4. E2h could start a UTF-8 character, so it becomes Alt-B only when "x" fails to continue
// it.
TEST(KeyDecoderTest, AltKeys) {
  RunCases({
      {"Alt-x", {{"\x1bx", 0}}, X(scan::kAltX)},
      {"Alt-Shift-X is Alt-X", {{"\x1bX", 0}}, X(scan::kAltX)},
      {"Alt-a Alt-m Alt-z",
       {{"\x1b"
         "a\x1bm\x1bz",
         0}},
       X(scan::kAltA) + X(scan::kAltM) + X(scan::kAltZ)},
      {"Alt-1 Alt-9 Alt-0",
       {{"\x1b"
         "1\x1b"
         "9\x1b"
         "0",
         0}},
       X(scan::kAlt1) + X(scan::kAlt1 + 8) + X(scan::kAlt0)},
      {"Alt-minus", {{"\x1b-", 0}}, X(scan::kAltMinus)},
      {"Alt-Backspace", {{"\x1b\x7f", 0}}, X(scan::kAltBackspace)},
      {"Alt-Enter", {{"\x1b\r", 0}}, X(scan::kAltEnter)},
      {"Alt with a shifted symbol is nothing", {{"\x1b!a", 0}}, "a"},
      {"Esc then Ctrl-C within the delay", {{"\x1b\x03", 0}}, "\x1b\x03"},
      {"Alt-O (Esc O times out)", {{"\x1bO", 0}}, X(scan::kAltO)},
      {"Alt-[ (Esc [ times out)", {{"\x1b[", 0}}, X(scan::kAltLeftBracket)},
      {"8-bit meta Alt-A (C1h is never UTF-8)", {{"\xc1", 0}}, X(scan::kAltA)},
      {"8-bit meta Alt-5 (B5h)", {{"\xb5", 0}}, X(scan::kAlt1 + 4)},
      {"8-bit meta Alt-b then x (broken UTF-8)", {{"\xe2x", 0}}, X(scan::kAltB) + "x"},
  });
}

// The delay counts from the last byte, not the first: "~" at 70 still completes a sequence begun
// at 0, since the gap from 35 is under 40. Exactly 40 ms already counts as expired.
TEST(KeyDecoderTest, EscTiming) {
  RunCases({
      {"lone Esc after the delay", {{"\x1b", 0}}, "\x1b"},
      {"Esc then a letter after the delay is Esc and the letter",
       {{"\x1b", 0}, {"x", KeyDecoder::kEscDelayMs}},
       "\x1bx"},
      {"Esc then a letter just within the delay is Alt",
       {{"\x1b", 0}, {"x", KeyDecoder::kEscDelayMs - 1}},
       X(scan::kAltX)},
      {"Esc Esc is two Escs", {{"\x1b\x1b", 0}}, "\x1b\x1b"},
      {"Esc Esc then a sequence", {{"\x1b\x1b[A", 0}}, "\x1b" + X(scan::kUp)},
      {"sequence split across reads",
       {{"\x1b", 0}, {"[1", 10}, {"5;", 20}, {"2~", 30}},
       X(scan::kShiftF5)},
      {"Linux F1 split", {{"\x1b[", 0}, {"[", 5}, {"A", 10}}, X(scan::kF1)},
      {"each byte resets the delay", {{"\x1b[", 0}, {"2", 35}, {"~", 70}}, X(scan::kIns)},
      {"a stalled sequence is dropped", {{"\x1b[1", 0}, {"5~a", 100}}, "5~a"},
  });
}

TEST(KeyDecoderTest, PendingTimeout) {
  KeyDecoder d;
  EXPECT_EQ(d.PendingTimeoutMs(0), -1);
  d.Feed("\x1b", 100);
  EXPECT_FALSE(d.HasKey());
  // Esc came at 100 and is due at 140, so 30 ms are left at 110; past the due time the answer is
  // held at 0, because -1 means that nothing waits.
  EXPECT_EQ(d.PendingTimeoutMs(110), KeyDecoder::kEscDelayMs - 10);
  EXPECT_EQ(d.PendingTimeoutMs(100 + KeyDecoder::kEscDelayMs + 5), 0);
  d.Tick(100 + KeyDecoder::kEscDelayMs - 1);
  EXPECT_FALSE(d.HasKey());
  d.Tick(100 + KeyDecoder::kEscDelayMs);
  // ASSERT rather than EXPECT: TakeKey must not be called on an empty queue.
  ASSERT_TRUE(d.HasKey());
  EXPECT_EQ(d.TakeKey(), 27);
  EXPECT_EQ(d.PendingTimeoutMs(1000), -1);
}

// Characters whose code page 437 byte is below 80h are dropped, since the smiley (01h) would
// otherwise arrive as Ctrl-A. The overlong E0 81 81 would spell 41h, "A", and is rejected as a
// whole.
TEST(KeyDecoderTest, TypedCharacters) {
  RunCases({
      {"e-acute", {{"\xc3\xa9", 0}}, "\x82"},
      {"n-tilde and pound", {{"\xc3\xb1\xc2\xa3", 0}}, "\xa4\x9c"},
      {"box drawing", {{"\xe2\x95\x94", 0}}, "\xc9"},
      {"split across reads", {{"\xc3", 0}, {"\xa9", 5}}, "\x82"},
      {"euro sign is dropped",
       {{"a\xe2\x82\xac"
         "b",
         0}},
       "ab"},
      {"emoji is dropped", {{"\xf0\x9f\x98\x80", 0}}, ""},
      {"smiley does not become Ctrl-A", {{"\xe2\x98\xba", 0}}, ""},
      {"house does not become DEL", {{"\xe2\x8c\x82", 0}}, ""},
      {"overlong form is dropped", {{"\xe0\x81\x81", 0}}, ""},
      {"surrogate is dropped", {{"\xed\xa0\x80", 0}}, ""},
      {"stray continuation byte is dropped", {{"\x85z", 0}}, "z"},
  });
}

// Terminals whose character set has one byte per character. In Latin-1 every
// byte from A0h is the character of that code point; Latin-9 differs from it
// in eight bytes (BCh is the ligature OE, not one quarter); Latin-3 has holes,
// bytes that are no character (C3h among them).
const OneByteKeys kLatin1 = OneByteKeysOf([](uint8_t b) { return char32_t{b}; });
// Changes just the two bytes looked at below. The rest keep their Latin-1 characters, so this is
// not a full Latin-9 table.
const OneByteKeys kLatin9 = OneByteKeysOf([](uint8_t b) -> std::optional<char32_t> {
  return b == 0xBC ? U'\u0152' : b == 0xA4 ? U'\u20AC' : char32_t{b};
});
const OneByteKeys kLatin3 = OneByteKeysOf([](uint8_t b) -> std::optional<char32_t> {
  // These bytes become kMeta. C3h without its top bit is 43h, "C", which is why the case below
  // expects Alt-C.
  if (b == 0xA5 || b == 0xAE || b == 0xBE || b == 0xC3) return std::nullopt;
  return char32_t{b};
});

// A character that code page 437 lacks must not fall back to the meta reading: D0h without its top
// bit is 50h and would come out as Alt-P.
TEST(KeyDecoderTest, TypedCharactersOfAOneByteCharset) {
  RunCases(
      {
          {"e-acute", {{"\xe9", 0}}, "\x82"},
          {"n-tilde, pound, degree, U-umlaut", {{"\xf1\xa3\xb0\xdc", 0}}, "\xa4\x9c\xf8\x9a"},
          {"one quarter and one half", {{"\xbc\xbd", 0}}, "\xac\xab"},
          {"sharp s and y-umlaut", {{"\xdf\xff", 0}}, "\xe1\x98"},
          {"characters code page 437 lacks are dropped, never Alt keys",
           {{"a\xa9\xdd\xd0"
             "b",
             0}},
           "ab"},
          {"pilcrow and section sign do not become Ctrl-T and Ctrl-U", {{"\xb6\xa7", 0}}, ""},
          {"C1 control bytes are no keys", {{"\x85x\x9b", 0}}, "x"},
          {"UTF-8 is read byte by byte: A-tilde and the copyright sign", {{"\xc3\xa9", 0}}, ""},
          {"Esc and a character: both", {{"\x1b\xe9", 0}}, "\x1b\x82"},
          {"escape sequences as ever",
           {{"\x1bOP\xe9\x1b[A", 0}},
           X(scan::kF1) + "\x82" + X(scan::kUp)},
          {"Alt keys as ever", {{"\x1bx\r", 0}}, X(scan::kAltX) + "\r"},
      },
      &kLatin1);
  RunCases({{"Latin-9: the OE ligature is dropped", {{"\xbc\xe9", 0}}, "\x82"},
            {"Latin-9: the euro sign is dropped", {{"\xa4", 0}}, ""}},
           &kLatin9);
  // A byte that is no character of the set can only be an eight-bit meta key.
  RunCases({{"Latin-3: the hole C3h is Alt-C", {{"\xc3\xe9", 0}}, X(scan::kAltC) + "\x82"}},
           &kLatin3);
}

TEST(KeyDecoderTest, ACharacterOfAOneByteCharsetWaitsForNothing) {
  // As UTF-8, E9h would wait for the rest of a three-byte character.
  KeyDecoder utf8;
  utf8.Feed("\xe9", 0);
  // E9h is held as a possible lead byte until another byte or the time-out settles it.
  EXPECT_FALSE(utf8.HasKey());
  KeyDecoder latin1;
  latin1.ReadOneByteCharset(kLatin1);
  latin1.Feed("\xe9", 0);
  ASSERT_TRUE(latin1.HasKey());
  EXPECT_EQ(latin1.TakeKey(), 0x82);
  // Nothing is left pending, so a caller has no time-out to wait for.
  EXPECT_EQ(latin1.PendingTimeoutMs(0), -1);
}

// Modifiers above 16 mark a report. Without that limit, Esc [ 1 ; 40 R would lose its "1" and
// match Esc O R, F3. The 40 digits outgrow the 24-byte buffer; the excess is swallowed up to "~",
// so "q" is read normally. A CR inside a sequence drops the sequence but is itself kept as Enter.
TEST(KeyDecoderTest, UnknownSequencesNeverLeak) {
  RunCases({
      {"cursor report", {{"\x1b[12;40R", 0}}, ""},
      {"cursor report on row 1 is not a key either", {{"\x1b[1;40R", 0}}, ""},
      {"private CSI", {{"\x1b[?1;2c", 0}}, ""},
      {"unknown tilde key", {{"\x1b[99~x", 0}}, "x"},
      {"unknown SS3", {{"\x1bOz", 0}}, ""},
      {"overlong garbage", {{"\x1b[" + std::string(40, '1') + "~q", 0}}, "q"},
      {"control byte inside a sequence", {{"\x1b[1\r", 0}}, "\r"},
  });
}

TEST(KeyDecoderTest, ScanCodeOfSequence) {
  EXPECT_EQ(ScanCodeOfSequence("\x1b[15;3~"), scan::kAltF5);
  EXPECT_EQ(ScanCodeOfSequence("\x1b[1;5H"), scan::kCtrlHome);
  // Three parameters are one more than any key form uses, so the result is 0 even though 15 and 2
  // alone would be Shift-F5.
  EXPECT_EQ(ScanCodeOfSequence("\x1b[15;2;3~"), 0);
  // Found through the Esc O Q row (F2, 60), then moved to the Ctrl range: 94 + 1 = 95.
  EXPECT_EQ(ScanCodeOfSequence("\x1b[1;5Q"), scan::kCtrlF1 + 1);
  EXPECT_EQ(ScanCodeOfSequence("x"), 0);
}

}  // namespace
}  // namespace zol::platform
