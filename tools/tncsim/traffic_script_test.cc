/*
 * Feeds small literal scripts to ParseTrafficScript and checks the lists and warnings that come
 * back. The first test covers sorting by tag, the second CW speeds and tags that are not
 * understood.
 */
#include "tools/tncsim/traffic_script.h"

#include <gtest/gtest.h>

namespace zol::tncsim {
namespace {

std::vector<std::string> Texts(const TrafficScript& s, TrafficChannel c) {
  std::vector<std::string> out;
  for (const TrafficLine& l : s.Lines(c)) out.push_back(l.text);
  return out;
}

TEST(TrafficScriptTest, TagsChooseTheChannelAndUntaggedLinesGoToEveryHfMode) {
  const TrafficScript s = ParseTrafficScript(
      "# comment [RTTY] not a line\r\n"
      "[RTTY] CQ DE N1CALL\r\n"
      "\n"
      "[rtty]lower tag\n"
      "[MON] N2CALL>CQ: hi\n"
      "[PACKET]\n"
      "[PACKET] Welcome\n"
      "HELLO ALL\n"
      "[AMTOR] BK +?");
  // The untagged line takes its place in file order after the tagged ones, and a lower-case tag
  // works too.
  EXPECT_EQ(Texts(s, TrafficChannel::Rtty),
            (std::vector<std::string>{"CQ DE N1CALL", "lower tag", "HELLO ALL"}));
  EXPECT_EQ(Texts(s, TrafficChannel::Ascii), std::vector<std::string>{"HELLO ALL"});
  EXPECT_EQ(Texts(s, TrafficChannel::Cw), std::vector<std::string>{"HELLO ALL"});
  // "BK +?" has no line end in the input, so this also covers the last line.
  EXPECT_EQ(Texts(s, TrafficChannel::Amtor), (std::vector<std::string>{"HELLO ALL", "BK +?"}));
  EXPECT_EQ(Texts(s, TrafficChannel::Packet), (std::vector<std::string>{"", "Welcome"}));
  EXPECT_EQ(Texts(s, TrafficChannel::Monitor), std::vector<std::string>{"N2CALL>CQ: hi"});
  EXPECT_TRUE(s.warnings.empty());
  EXPECT_FALSE(s.Empty());
  EXPECT_TRUE(ParseTrafficScript("# only a comment\n\n").Empty());
}

TEST(TrafficScriptTest, CwSpeedTagsAndBadTagsAreReported) {
  const TrafficScript s = ParseTrafficScript(
      "[CW 25] FAST\n"
      "[CW] DEFAULT\n"
      "[CW 200] TOO FAST\n"
      "[FOO] BAR\n");
  // Three CW lines and the one with the unknown tag; ASSERT stops the test before the indexing
  // below could run past the end.
  ASSERT_EQ(s.Lines(TrafficChannel::Cw).size(), 4u);
  EXPECT_EQ(s.Lines(TrafficChannel::Cw)[0].cw_wpm, 25);
  EXPECT_EQ(s.Lines(TrafficChannel::Cw)[1].cw_wpm, 0);
  EXPECT_EQ(s.Lines(TrafficChannel::Cw)[2].text, "TOO FAST");
  EXPECT_EQ(s.Lines(TrafficChannel::Cw)[2].cw_wpm, 0);
  EXPECT_EQ(s.Lines(TrafficChannel::Cw)[3].text, "[FOO] BAR");  // kept as plain text
  ASSERT_EQ(s.warnings.size(), 2u);
  // rfind from position 0 can match only at the start, which makes it a prefix check.
  EXPECT_EQ(s.warnings[0].rfind("line 3: ", 0), 0u);
  EXPECT_EQ(s.warnings[1].rfind("line 4: unknown tag [FOO]", 0), 0u);
}

}  // namespace
}  // namespace zol::tncsim
