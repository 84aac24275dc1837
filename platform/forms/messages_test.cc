/*
 * Runs the message, date and Pack helpers on a fake console and a fixed clock, with any keys
 * queued before the call that reads them. The last test uses a bare text screen: it takes a
 * snapshot, changes picture, window, cursor and colours, and checks that restoring brings them
 * back.
 */
#include "platform/forms/messages.h"

#include <gtest/gtest.h>

#include "fakes/fake_console.h"
#include "platform/forms/saved_screen.h"
#include "platform/key_input.h"

namespace zol::forms {
namespace {

TEST(MessagesTest, MessageAndWaitTakesOneKeyAndEmptiesTheBuffer) {
  testing::FakeConsole fc;
  fc.screen.GotoXY(1, 5);
  fc.keys.Extended(platform::scan::kF1);
  fc.keys.Type("abc");
  const KeyStroke key = MessageAndWait(fc.console, "Press any key to return...");
  EXPECT_TRUE(key.IsScan(platform::scan::kF1));
  EXPECT_EQ(fc.keys.Pending(), 0u);
  EXPECT_EQ(fc.Text(5, 1, 26), "Press any key to return...");
}

TEST(MessagesTest, DateAndTimeTexts) {
  testing::FakeClock clock({2026, 3, 5, 9, 5, 7, 0});
  EXPECT_EQ(TodayText(clock), "03/05/26");
  EXPECT_EQ(TimeOfDayText(clock), "09:05:07");
}

TEST(MessagesTest, PackProgressAndAbortQuestion) {
  testing::FakeConsole fc;
  PackDisplay pack(fc.console);
  fc.screen.GotoXY(1, 2);
  pack.Progress(256, 1000);
  pack.Progress(512, 1000);
  // The text is 26 characters long; the two blanks after it show that the rest of the row is
  // clear.
  EXPECT_EQ(fc.Text(2, 1, 28), "Packing record 512 of 1000  ");
  EXPECT_FALSE(pack.AbortRequested());  // no key
  fc.keys.Type("x");
  EXPECT_FALSE(pack.AbortRequested());  // not Esc: dropped
  EXPECT_EQ(fc.keys.Pending(), 0u);
  // The q is neither y nor n, so the question keeps waiting and takes the N. Only the accepted key
  // is echoed, which is why row 3 shows N right after the prompt.
  fc.keys.Type("\x1bqN");
  EXPECT_FALSE(pack.AbortRequested());  // Esc, then answered no
  EXPECT_EQ(fc.Text(3, 1, 19), "Abort Pack? [y/n] N");
  fc.keys.Type("\x1by");
  EXPECT_TRUE(pack.AbortRequested());
  fc.keys.Type("Y");
  EXPECT_TRUE(pack.Confirm("Pack ZUDADA.DBF ?  [y/n] "));
}

TEST(SavedScreenTest, RestoresScreenWindowCursorAndColours) {
  platform::TextScreen screen;
  screen.Window(5, 4, 75, 23);
  screen.GotoXY(3, 2);
  screen.SetTextAttr(0x1E);
  const SavedScreen saved(screen);
  const platform::ScreenImage before = screen.Image();
  screen.FullScreenWindow();
  screen.SetTextAttr(0x07);
  screen.SetCursorVisible(false);
  screen.ClrScr();
  screen.Write("covered");
  saved.Restore();
  EXPECT_EQ(screen.Image(), before);
  EXPECT_EQ(screen.WindowLeft(), 5);
  // The window edges are checked apart from the picture, since they are not visible in it.
  EXPECT_EQ(screen.WindowBottom(), 23);
  EXPECT_EQ(screen.WhereX(), 3);
  EXPECT_EQ(screen.WhereY(), 2);
  EXPECT_EQ(screen.TextAttr(), 0x1E);
  EXPECT_TRUE(screen.CursorVisible());
}

}  // namespace
}  // namespace zol::forms
