/*
 * Drives whole editing passes of a FormKit over a fake console and checks the exit code, the bound
 * variables and the screen. A test defines fields over local variables, queues its keys with
 * Script, then calls Read, which takes them in order. Keys that must come only once a notice or a
 * later field is showing are supplied by a WhenWaiting callback, which runs when the queue has run
 * dry and can look at the screen first. Read drops its fields, so a loop over cases defines them
 * afresh each round, while settings such as confirm mode stay in the kit.
 */
#include "platform/forms/form_kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_console.h"
#include "platform/key_input.h"

namespace zol::forms {
namespace {

namespace scan = platform::scan;

// A key script: text, control bytes and extended keys in one list.
struct K {
  // An entry carries one sort of input: Text uses only the string, while Byte and Ext use only the
  // code, as a key byte or a scan code.
  enum Kind { Text, Byte, Ext } kind;
  std::string text;
  uint8_t code = 0;
};
K T(std::string s) { return {K::Text, std::move(s), 0}; }
K B(uint8_t c) { return {K::Byte, {}, c}; }
K E(uint8_t s) { return {K::Ext, {}, s}; }

class FormTest : public ::testing::Test {
 protected:
  // Queues the keys in list order behind those already waiting, so a test may call it twice, once
  // for a case's keys and once for the closing Ctrl-W.
  void Script(const std::vector<K>& keys) {
    for (const K& k : keys) {
      if (k.kind == K::Text) fc.keys.Type(k.text);
      if (k.kind == K::Byte) fc.keys.Key(k.code);
      if (k.kind == K::Ext) fc.keys.Extended(k.code);
    }
  }
  // Must stay declared before kit, which is built over the console inside it: members are
  // constructed in order of declaration and destroyed in reverse.
  testing::FakeConsole fc;
  FormKit kit{fc.console};
};

TEST_F(FormTest, ExitCodes) {
  struct Case {
    const char* name;
    std::vector<K> keys;
    int code;
  };
  // With two fields defined, a forward key has to be given twice to run past the last one; the
  // first press only moves from field 1 to field 2.
  const std::vector<Case> cases = {
      {"Ctrl-W", {B(ctrl::kCtrlW)}, kReadAccepted},
      {"Enter past the last field", {B(13), B(13)}, kReadAccepted},
      {"Down past the last field", {E(scan::kDown), E(scan::kDown)}, kReadAccepted},
      {"Ctrl-X past the last field", {B(ctrl::kCtrlX), B(ctrl::kCtrlX)}, kReadAccepted},
      {"Tab past the last field", {B(9), B(9)}, kReadAccepted},
      {"PgDn", {B(13), E(scan::kPgDn)}, kReadPgDn},
      {"PgUp in the first field", {E(scan::kPgUp)}, kReadPgUp},
      {"Ctrl-R in the first field", {B(ctrl::kCtrlR)}, kReadPgUp},
      {"Up from the first field", {E(scan::kUp)}, kReadPgUp},
      {"Ctrl-E from the first field", {B(ctrl::kCtrlE)}, kReadPgUp},
      {"PgUp from the second field goes to the first, then ends",
       {B(13), E(scan::kPgUp), E(scan::kPgUp)},
       kReadPgUp},
      {"Ctrl-Q", {B(13), B(ctrl::kCtrlQ)}, kReadQuit},
      {"Esc", {B(27)}, kReadEscape},
      {"exit key", {T("?")}, kReadExitKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string a = "one", b = "two";
    kit.SayGet(1, 1, "", a, 5);
    kit.SayGet(1, 2, "", b, 5);
    Script(c.keys);
    EXPECT_EQ(kit.Read({.exit_keys = "?"}), c.code);
    // An empty queue shows that READ did not end before the last scripted key; leftover keys would
    // also spill into the next case.
    EXPECT_EQ(fc.keys.Pending(), 0u);
    EXPECT_EQ(kit.GetCount(), 0);
  }
  // LastKey outlives the READ, so after the loop it still holds the key of the last case.
  EXPECT_TRUE(kit.LastKey().Is('?'));
}

TEST_F(FormTest, ExitKeyBelongsToOneReadOnly) {
  std::string name = "ZOL.CFG";
  kit.SayGet(20, 24, "Config File (or ?) ", name, 24, TextStore::Trimmed);
  Script({T("?")});
  EXPECT_EQ(kit.Read({.exit_keys = "?"}), kReadExitKey);
  EXPECT_EQ(name, "ZOL.CFG");
  kit.SayGet(20, 24, "Config File (or ?) ", name, 24, TextStore::Trimmed);
  // The question mark is ordinary text here, because exit keys come with the options of a single
  // Read and this one passes none.
  Script({B(ctrl::kCtrlY), T("A?B"), B(13)});
  EXPECT_EQ(kit.Read(), kReadAccepted);
  EXPECT_EQ(name, "A?B");
}

TEST_F(FormTest, EditingKeys) {
  struct Case {
    const char* name;
    std::vector<K> keys;
    const char* result;  // trimmed
  };
  // The cursor starts on the first letter of "abc def", in overwrite mode, in a field of 10.
  // Insert mode must not carry over between READs: the Ctrl-V case follows the Ins case, and its
  // toggle would otherwise switch back to overwriting. Inserting 1234 makes 11 characters, so the
  // final f falls off. In the last case End puts the cursor at offset 7, five Rights stop at
  // offset 9, and Ctrl-S steps back to 8, where Z lands after one blank.
  const std::vector<Case> cases = {
      {"overwrite", {T("XY")}, "XYc def"},
      {"Ins inserts", {E(scan::kIns), T("XY")}, "XYabc def"},
      {"Ctrl-V inserts", {B(ctrl::kCtrlV), T("X")}, "Xabc def"},
      {"insert drops what falls off the end", {B(ctrl::kCtrlV), T("1234")}, "1234abc de"},
      {"Del deletes at the cursor", {E(scan::kRight), E(scan::kDel)}, "ac def"},
      {"Ctrl-G deletes at the cursor", {B(ctrl::kCtrlG)}, "bc def"},
      {"Backspace deletes before the cursor", {E(scan::kRight), E(scan::kRight), B(8)}, "ac def"},
      {"Backspace at the start does nothing", {B(8)}, "abc def"},
      {"Ctrl-T deletes the word and its blanks", {B(ctrl::kCtrlT)}, "def"},
      {"Ctrl-T inside a word", {B(ctrl::kCtrlD), B(ctrl::kCtrlT)}, "adef"},
      {"Ctrl-Y deletes to the end",
       {B(ctrl::kCtrlD), B(ctrl::kCtrlD), B(ctrl::kCtrlD), B(ctrl::kCtrlY)},
       "abc"},
      {"Ctrl-U undoes", {T("XYZ"), B(ctrl::kCtrlY), B(ctrl::kCtrlU)}, "abc def"},
      {"Ctrl-U then typing", {T("XYZ"), B(ctrl::kCtrlU), T("Q")}, "Qbc def"},
      {"End goes past the last character", {E(scan::kEnd), T("!")}, "abc def!"},
      {"Home goes to the first", {E(scan::kEnd), E(scan::kHome), T("Z")}, "Zbc def"},
      {"Left and Right", {E(scan::kRight), E(scan::kRight), E(scan::kLeft), T("Z")}, "aZc def"},
      {"Ctrl-D and Ctrl-S", {B(ctrl::kCtrlD), B(ctrl::kCtrlD), B(ctrl::kCtrlS), T("Z")}, "aZc def"},
      {"Left stops at the first", {E(scan::kLeft), T("Z")}, "Zbc def"},
      {"Right stops at the last",
       {B(ctrl::kCtrlY), T("abc def"), E(scan::kEnd), E(scan::kRight), E(scan::kRight),
        E(scan::kRight), E(scan::kRight), E(scan::kRight), B(ctrl::kCtrlS), T("Z")},
       "abc def Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string v = "abc def";
    kit.SayGet(1, 1, "", v, 10, TextStore::Trimmed);
    Script(c.keys);
    Script({B(ctrl::kCtrlW)});
    EXPECT_EQ(kit.Read(), kReadAccepted);
    EXPECT_EQ(v, c.result);
  }
}

TEST_F(FormTest, FullWidthStoreKeepsBlanksAndUntouchedFieldsStayAsTheyWere) {
  std::string call = "K1ABC", blank;  // `blank` is empty: stays empty when not edited
  kit.SayGet(1, 1, "", call, 9);
  kit.SayGet(1, 2, "", blank, 5).SetPicture("99:99");
  Script({E(scan::kEnd), T("X"), B(13), B(13)});
  EXPECT_EQ(kit.Read(), kReadAccepted);
  // The X makes six characters, and the full-width store pads them with three blanks to the width
  // of 9.
  EXPECT_EQ(call, "K1ABCX   ");
  // Storing the shown text would have put the colon of the picture into the variable.
  EXPECT_EQ(blank, "");
}

TEST_F(FormTest, MovingBetweenFields) {
  std::string f1, f2, f3;
  // The strings must outlive the Read that stores into them, and are emptied so that no case sees
  // the text of the one before.
  auto define = [&] {
    f1 = f2 = f3 = "";
    kit.SayGet(1, 1, "", f1, 3, TextStore::Trimmed);
    kit.SayGet(1, 2, "", f2, 3, TextStore::Trimmed);
    kit.SayGet(1, 3, "", f3, 3, TextStore::Trimmed);
  };
  struct Case {
    const char* name;
    std::vector<K> keys;
    std::string a, b, c;
  };
  // The letter typed after the moves lands in the field where the cursor ended up, so the three
  // results tell its position. In the last case the fields are 3 wide, so seven letters split into
  // abc, def and g.
  const std::vector<Case> cases = {
      {"Ctrl-C to the last", {B(ctrl::kCtrlC), T("c")}, "", "", "c"},
      {"Ctrl-R to the first", {B(13), B(13), B(ctrl::kCtrlR), T("a")}, "a", "", ""},
      {"PgUp to the first", {B(13), B(13), E(scan::kPgUp), T("a")}, "a", "", ""},
      {"Up to the previous", {B(13), B(13), E(scan::kUp), T("b")}, "", "b", ""},
      {"Ctrl-E to the previous", {B(13), B(13), B(ctrl::kCtrlE), T("b")}, "", "b", ""},
      {"Shift-Tab to the previous", {B(9), B(9), E(scan::kShiftTab), T("b")}, "", "b", ""},
      {"Shift-Tab stays in the first", {E(scan::kShiftTab), T("a")}, "a", "", ""},
      {"Ctrl-X and Down to the next", {B(ctrl::kCtrlX), E(scan::kDown), T("c")}, "", "", "c"},
      {"a full field moves on", {T("abcdefg")}, "abc", "def", "g"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    define();
    Script(c.keys);
    Script({B(ctrl::kCtrlW)});
    EXPECT_EQ(kit.Read(), kReadAccepted);
    EXPECT_EQ(f1, c.a);
    EXPECT_EQ(f2, c.b);
    EXPECT_EQ(f3, c.c);
  }
}

TEST_F(FormTest, FullLastFieldAcceptsUnlessConfirmIsOn) {
  std::string p, h;
  kit.SayGet(1, 1, "", p, 1).SetPicture("!");
  kit.SayGet(3, 1, "", h, 1).SetPicture("!");
  // Each letter fills a field of width 1: r moves on to the second field, and a, filling the last
  // one, accepts without Enter.
  Script({T("ra")});
  EXPECT_EQ(kit.Read(), kReadAccepted);
  EXPECT_EQ(p, "R");
  EXPECT_EQ(h, "A");

  kit.SetConfirm(true);
  kit.SayGet(1, 1, "", p, 1).SetPicture("!");
  kit.SayGet(3, 1, "", h, 1).SetPicture("!");
  // In confirm mode the cursor waits in the full field, so w overwrites p and c overwrites b until
  // Enter moves on.
  Script({T("pw"), B(13), T("bc"), B(13)});
  EXPECT_EQ(kit.Read(), kReadAccepted);
  EXPECT_EQ(p, "W");
  EXPECT_EQ(h, "C");
}

TEST_F(FormTest, EscKeepsWhatEarlierFieldsStoredAndCanBeTurnedOff) {
  std::string a = "aaa", b = "bbb";
  kit.SayGet(1, 1, "", a, 3);
  kit.SayGet(1, 2, "", b, 3);
  // The xyz fills the first field, which stores it and moves on; q is only in the edit text of the
  // second when Esc comes.
  Script({T("xyz"), T("q"), B(27)});
  EXPECT_EQ(kit.Read(), kReadEscape);
  EXPECT_EQ(a, "xyz");  // left before Esc
  EXPECT_EQ(b, "bbb");  // abandoned
  EXPECT_EQ(fc.Text(2, 1, 3), "bbb");

  kit.SetEscapeEndsRead(false);
  kit.SayGet(1, 1, "", a, 3);
  // The ignored Esc leaves the cursor at the start, so k overwrites only the first letter of xyz.
  Script({B(27), T("k"), B(ctrl::kCtrlW)});
  EXPECT_EQ(kit.Read(), kReadAccepted);
  EXPECT_EQ(a, "kyz");
}

TEST_F(FormTest, Pictures) {
  struct Case {
    const char* picture;
    int width;
    std::string typed;
    std::string stored;
  };
  // Characters that do not fit the picture position are dropped without moving the cursor: for AA,
  // the keys 1n-2j leave n and j, stored in capitals. A case ends by filling its last position,
  // which accepts, or by the byte 0x17, Ctrl-W, when the field is not yet full.
  const std::vector<Case> cases = {
      {"@!", 5, "ab1c\x17", "AB1C "},
      {"!", 1, "r", "R"},
      {"AA", 2, "1n-2j", "NJ"},
      {"99999", 5, "12a34x5", "12345"},
      {"(999)999-9999", 13, "555a1234567", "(555)123-4567"},
      {"99:99", 5, "14:05", "14:05"},
      {"NNX", 3, "-a1-", "a1-"},
      {"@! XA9", 3, "bcd5", "BC5"},
      {"9", 3, "12\x17", "12 "},  // past the template: anything
      {"9", 3, "x1yz", "1yz"},
      {"@!", 2, "\x84\x82", "\x8E\x90"},  // code-page-437 a umlaut, e acute
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    std::string v;
    kit.SayGet(1, 1, "", v, c.width).SetPicture(c.picture);
    Script({T(c.typed)});
    EXPECT_EQ(kit.Read(), kReadAccepted);
    EXPECT_EQ(v, c.stored);
    EXPECT_EQ(fc.keys.Pending(), 0u);
  }
}

TEST_F(FormTest, FixedCharactersShowAndAreSkipped) {
  std::string phone;
  kit.SayGet(53, 7, "", phone, 13).SetPicture("(999)999-9999");
  EXPECT_EQ(fc.Text(7, 53, 65), "(   )   -    ");
  // Del and insert move only the digits, never the fixed characters.
  phone = "(555)123-4567";
  kit.SayGet(53, 7, "", phone, 13).SetPicture("(999)999-9999");
  // Del removes the first 5, and the digits 551234567 close up around the brackets and the dash,
  // leaving the last place blank.
  Script({E(scan::kDel), B(ctrl::kCtrlW)});
  kit.Read();
  EXPECT_EQ(phone, "(551)234-567 ");
}

TEST_F(FormTest, NumericFields) {
  int16_t small = 7;
  int32_t power = 100;
  double freq = 14.07;
  kit.SayGet(1, 1, "", small, 5);
  kit.SayGet(1, 2, "", power, 4);
  kit.SayGet(1, 3, "", freq, 10, 5);
  EXPECT_EQ(fc.Text(1, 1, 5), "    7");
  EXPECT_EQ(fc.Text(2, 1, 4), " 100");
  EXPECT_EQ(fc.Text(3, 1, 10), "  14.07000");
  // The first key at the start replaces the number; editing after a move keeps it.
  Script({T("12"), B(13), E(scan::kEnd), E(scan::kDel), T("5"), T("7.1"), B(13)});
  EXPECT_EQ(kit.Read(), kReadAccepted);
  EXPECT_EQ(small, 12);
  EXPECT_EQ(power, 105);
  EXPECT_DOUBLE_EQ(freq, 7.1);
  EXPECT_EQ(fc.Text(1, 1, 5), "   12");
  EXPECT_EQ(fc.Text(3, 1, 10), "   7.10000");
}

TEST_F(FormTest, RangeCheckShowsTheRangeAndEditsAgain) {
  int32_t n = 1;
  kit.Say(10, 25, " Enter record number: ");
  kit.SayGet(32, 25, "", n, 6).SetRange(1, 25);
  std::string notice;
  Script({T("30"), B(13)});
  // Runs after 30 and Enter are used up, when the refusal is on the screen and READ waits for a
  // key.
  fc.WhenWaiting([&] {
    notice = fc.screen.RowText(25);
    fc.keys.Type(" ");  // dismisses the message
    // The blank that cleared the notice is not swallowed but goes on to the field, so Ctrl-U
    // restores the entry text before 20 is typed.
    fc.keys.Key(ctrl::kCtrlU);
    fc.keys.Type("20");
    fc.keys.Key(13);
  });
  EXPECT_EQ(kit.Read(), kReadAccepted);
  // The notice is 19 characters long and right-aligned, so it starts at offset 61 of the 80-column
  // row and leaves the prompt beside it readable.
  EXPECT_EQ(notice.substr(61), " Range is 1 to 25  ");
  EXPECT_EQ(notice.substr(9, 29), " Enter record number: 30     ");
  EXPECT_EQ(n, 20);
  EXPECT_EQ(fc.screen.RowText(25).substr(60), std::string(20, ' '));  // row 25 given back
}

TEST_F(FormTest, ChecksHoldForFieldsNeverEdited) {
  // A preset outside its range (or a date that is none) is refused on every
  // accepting way out, whether or not the cursor ever was in that field.
  struct Case {
    const char* name;
    std::vector<K> keys;
    bool date;     // the preset that fails is a date, else a number
    int code;      // of the READ, after the mend "3" and the closing key
    bool refused;  // a notice was shown
  };
  // The code expected is that of the second way out: PgDn and PgUp are refused at first, and the
  // Ctrl-W after the mend then gives kReadAccepted instead of 255 or 254.
  const std::vector<Case> cases = {
      {"Enter leaves the untouched field", {B(13), B(13)}, false, kReadAccepted, true},
      {"Ctrl-W before the field was entered", {B(ctrl::kCtrlW)}, false, kReadAccepted, true},
      {"PgDn before the field was entered", {E(scan::kPgDn)}, false, kReadAccepted, true},
      {"PgUp in the first field", {E(scan::kPgUp)}, false, kReadAccepted, true},
      {"a date never entered", {B(ctrl::kCtrlW)}, true, kReadAccepted, true},
      {"Esc is no acceptance", {B(27)}, false, kReadEscape, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "ab", date = "02/30/26";
    int32_t n = 9;
    kit.SayGet(1, 1, "", text, 5);
    if (c.date) {
      kit.SayGetDate(1, 2, "", date);
    } else {
      kit.SayGet(1, 2, "", n, 6).SetRange(1, 5);
    }
    std::string notice;
    Script(c.keys);
    if (c.refused) {
      fc.WhenWaiting([&] {
        notice = fc.screen.RowText(25);
        // The mend: a number's first digit replaces it; a full date accepts.
        if (c.date) {
          // The six digits fill the last field, which accepts by itself, so a Ctrl-W here would be
          // left over in the queue.
          fc.keys.Type("031526");
        } else {
          fc.keys.Type("3");
          fc.keys.Key(ctrl::kCtrlW);
        }
      });
    }
    EXPECT_EQ(kit.Read(), c.code);
    EXPECT_EQ(fc.keys.Pending(), 0u);
    if (!c.refused) {
      EXPECT_EQ(n, 9);
      continue;
    }
    EXPECT_NE(notice.find(c.date ? " Invalid date " : " Range is 1 to 5 "), std::string::npos)
        << notice;
    // Both kinds of preset are compared as text, so one check covers the date and the number.
    EXPECT_EQ(c.date ? date : std::to_string(n), c.date ? "03/15/26" : "3");
    EXPECT_EQ(text, "ab");
  }
}

TEST_F(FormTest, TheKeyThatClearsTheNoticeDoesItsWork) {
  // The record-number prompt of an empty file: no number can pass.
  struct Case {
    const char* name;
    std::vector<K> after;  // typed while the notice shows
    int low, high;
    int code;
    int32_t value;
  };
  // In the last case the range runs from 1 to 0, so no number can satisfy it and leaving without
  // acceptance must stay possible. The three exits by Esc or Ctrl-Q keep the preset 9.
  const std::vector<Case> cases = {
      {"a digit mends the number", {T("4"), B(13)}, 1, 5, kReadAccepted, 4},
      {"Esc leaves", {B(27)}, 1, 5, kReadEscape, 9},
      {"Ctrl-Q leaves", {B(ctrl::kCtrlQ)}, 1, 5, kReadQuit, 9},
      {"Esc leaves a range no number fits", {B(27)}, 1, 0, kReadEscape, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t n = 9;
    kit.SayGet(10, 25, " Enter record number: ", n, 6).SetRange(c.low, c.high);
    std::string notice;
    Script({B(13)});
    fc.WhenWaiting([&] {
      notice = fc.screen.RowText(25);
      Script(c.after);
    });
    EXPECT_EQ(kit.Read(), c.code);
    EXPECT_NE(notice.find("Range is " + std::to_string(c.low) + " to " + std::to_string(c.high)),
              std::string::npos)
        << notice;
    EXPECT_EQ(n, c.value);
    EXPECT_EQ(fc.keys.Pending(), 0u);
    // Row 25 shows the prompt again, not the notice.
    EXPECT_EQ(fc.screen.RowText(25).find("Range"), std::string::npos);
  }
}

TEST_F(FormTest, OutOfTypeRangeIsRefusedAndEscLeavesTheValue) {
  int16_t v = 7;
  kit.SayGet(1, 1, "", v, 6);
  std::string notice;
  // No range is set, yet 40000 exceeds the 32767 an int16_t can hold, so the limits of the type
  // are checked and shown.
  Script({T("40000"), B(13)});
  fc.WhenWaiting([&] {
    notice = fc.screen.RowText(25);
    fc.keys.Type(" ");
    fc.keys.Key(27);
  });
  EXPECT_EQ(kit.Read(), kReadEscape);
  EXPECT_NE(notice.find("Range is -32768 to 32767"), std::string::npos);
  EXPECT_EQ(v, 7);
}

TEST_F(FormTest, DateFields) {
  std::string date, qsl = "12/31/99";
  kit.SayGetDate(51, 18, "", date);
  kit.SayGetDate(53, 22, "", qsl);
  EXPECT_EQ(fc.Text(18, 51, 58), "  /  /  ");
  EXPECT_EQ(fc.Text(22, 53, 60), "12/31/99");
  std::string notice;
  // Each set of six digits fills a date, as the slashes are skipped; the first moves on, the
  // second tries to accept and is refused.
  Script({T("031595"), T("022923")});  // 2023 has no February 29
  fc.WhenWaiting([&] {
    notice = fc.screen.RowText(25);
    fc.keys.Type(" ");
    fc.keys.Extended(scan::kHome);
    // Home has to come first, since Ctrl-Y clears only from the cursor on. The emptied date then
    // passes the check.
    fc.keys.Key(ctrl::kCtrlY);
    fc.keys.Key(ctrl::kCtrlW);
  });
  EXPECT_EQ(kit.Read(), kReadAccepted);
  EXPECT_NE(notice.find("Invalid date"), std::string::npos);
  EXPECT_EQ(date, "03/15/95");
  EXPECT_EQ(qsl, "  /  /  ");  // emptied with Ctrl-Y
  // Year 00 counts as a leap year, as 2000 was; 1900 was not.
  EXPECT_TRUE(IsValidDateText("02/29/00"));
  EXPECT_FALSE(IsValidDateText("13/01/00"));
  EXPECT_FALSE(IsValidDateText("04/31/26"));
}

TEST_F(FormTest, HookRunsOnEveryEntry) {
  std::vector<int> entered;
  std::string a, b, c;
  for (std::string* v : {&a, &b, &c}) {
    kit.SayGet(1, 1 + static_cast<int>(entered.size()), "", *v, 3).SetHook([&](int n) {
      entered.push_back(n);
    });
  }
  Script({B(13), B(13), E(scan::kUp), B(ctrl::kCtrlW)});
  kit.Read();
  // Field numbers count from 1. The start enters 1, two Enters reach 2 and 3, and Up enters 2 a
  // second time.
  EXPECT_EQ(entered, (std::vector<int>{1, 2, 3, 2}));
}

TEST_F(FormTest, KeyHandlerChangesTheFieldAndMayRunItsOwnForm) {
  std::string state, time;
  kit.SayGet(41, 10, "", state, 2).SetPicture("AA");
  kit.SayGet(61, 5, "", time, 4);
  std::vector<int> fields;
  kit.SetKeyHandler(scan::kF10, [&](KeyContext& ctx) {
    fields.push_back(ctx.field_number);
    if (ctx.field_number == 2) ctx.text = "1432";
    if (ctx.field_number == 1) {
      // A nested form, as a pick list or a help window may be.
      std::string answer;
      // The nested Read must edit and drop only its own field, leaving the outer form's fields and
      // ctx.text usable when it returns.
      ctx.kit.SayGet(1, 1, "Code: ", answer, 2);
      ctx.kit.Read();
      ctx.text = answer;
    }
  });
  // Both forms draw on one queue: the first F10 opens the nested form, NJ fills and ends it, and
  // Enter moves the outer form on. The second F10 writes the time; F1 has no handler and does
  // nothing.
  Script({E(scan::kF10), T("NJ"), B(13), E(scan::kF10), E(scan::kF1), B(13)});
  EXPECT_EQ(kit.Read(), kReadAccepted);
  EXPECT_EQ(fields, (std::vector<int>{1, 2}));
  EXPECT_EQ(state, "NJ");
  EXPECT_EQ(time, "1432");
  EXPECT_EQ(fc.Text(5, 61, 64), "1432");
  kit.ClearKeyHandler(scan::kF10);
  EXPECT_FALSE(kit.HasKeyHandler(scan::kF10));
}

TEST_F(FormTest, Colours) {
  // Each pair is foreground, background, and the attribute byte is background times 16 plus
  // foreground: {14, 1} gives 0x1E for the SAY text, {4, 7} gives 0x74 for an idle field and {7,
  // 4} gives 0x47 for the edited one.
  kit.SetColours({{14, 1}, {4, 7}, {7, 4}});
  std::string a = "abc", b = "def";
  kit.SayGet(5, 3, "Name ", a, 4);
  kit.SayGet(5, 4, "City ", b, 4);
  EXPECT_EQ(fc.Text(3, 5, 13), "Name abc ");
  EXPECT_EQ(fc.AttrAt(5, 3), 0x1E);
  EXPECT_EQ(fc.AttrAt(10, 3), 0x74);
  uint8_t editing = 0, idle = 0;
  Script({B(13)});
  // The colours must be sampled while the second field is being edited, after the Enter has put
  // the first back to idle.
  fc.WhenWaiting([&] {
    editing = fc.AttrAt(10, 4);
    idle = fc.AttrAt(10, 3);
    fc.keys.Key(ctrl::kCtrlW);
  });
  kit.Read({.exit_keys = {}, .repaint_at_end = false});
  EXPECT_EQ(editing, 0x47);
  EXPECT_EQ(idle, 0x74);
  EXPECT_EQ(fc.AttrAt(10, 4), 0x47);  // not repainted at the end
  kit.SayGet(5, 4, "City ", b, 4);
  Script({B(ctrl::kCtrlW)});
  kit.Read();
  EXPECT_EQ(fc.AttrAt(10, 4), 0x74);
}

TEST_F(FormTest, PositionsFollowTheTextWindow) {
  fc.screen.Window(5, 4, 75, 23);
  std::string v = "x";
  kit.SayGet(2, 3, "A: ", v, 2);
  fc.screen.FullScreenWindow();
  // Window column 2 and row 3 count from the corner at column 5, row 4, which gives column 6 and
  // row 6 of the full screen.
  EXPECT_EQ(fc.Text(6, 6, 10), "A: x ");
  Script({B(ctrl::kCtrlW)});
  kit.Read();
}

TEST_F(FormTest, ReadWithoutFieldsReturnsAtOnce) { EXPECT_EQ(kit.Read(), kReadAccepted); }

TEST_F(FormTest, ParseFieldNumber) {
  // Leading blanks are skipped and reading stops at the first character that does not belong, here
  // the x. Without decimals 3.75 is cut to 3, not rounded, and a blank text or a sign parted from
  // its digit gives 0.
  EXPECT_EQ(ParseFieldNumber("   -12x", false), -12);
  EXPECT_EQ(ParseFieldNumber("  3.75 ", false), 3);
  EXPECT_DOUBLE_EQ(ParseFieldNumber("  3.75 ", true), 3.75);
  EXPECT_EQ(ParseFieldNumber("      ", false), 0);
  EXPECT_EQ(ParseFieldNumber(" - 5", false), 0);
}

}  // namespace
}  // namespace zol::forms
