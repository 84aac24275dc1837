#include "terminal/core/scroll_back.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zol::terminal {
namespace {

// The history as the viewer sees it, oldest first, one line a row.
std::string Ordered(const ScrollBack& h) {
  std::string out;
  for (int n = 1; n <= h.Count(); ++n) out += h.Ordinal(n) + "\n";
  return out;
}

void Add(ScrollBack& h, const std::string& text) {
  for (char c : text) h.Append(static_cast<uint8_t>(c));
}

TEST(ScrollBackTest, LinesKeepEveryByteUpToEightyAndEndOnNextLine) {
  auto h = std::make_unique<ScrollBack>();
  h->Create();
  EXPECT_EQ(h->Count(), 1);
  EXPECT_EQ(Ordered(*h), "\n");  // the line being received, empty
  Add(*h, std::string("a\x07\x1b\xff", 4));
  EXPECT_EQ(h->Current(), std::string("a\x07\x1b\xff", 4));
  h->NextLine();
  for (int i = 0; i < 80; ++i) EXPECT_TRUE(h->Append('x')) << i;
  EXPECT_FALSE(h->Append('y'));  // the 81st is refused, nothing stored
  EXPECT_EQ(h->Current(), std::string(80, 'x'));
  h->NextLine();
  EXPECT_EQ(h->Count(), 3);
  EXPECT_EQ(Ordered(*h), std::string("a\x07\x1b\xff\n", 5) + std::string(80, 'x') + "\n\n");
}

TEST(ScrollBackTest, AfterTheThousandthLineTheOldestGoAndLinesWrapModuloAThousand) {
  auto h = std::make_unique<ScrollBack>();
  h->Create();
  for (int i = 1; i <= 1003; ++i) {
    Add(*h, "L" + std::to_string(i));
    if (i < 1003) h->NextLine();
  }
  // Lines 1001-1003 took the places of lines 1-3.
  EXPECT_TRUE(h->Wrapped());
  EXPECT_EQ(h->Count(), 1000);
  EXPECT_EQ(h->Ordinal(1), "L4");
  EXPECT_EQ(h->Ordinal(997), "L1000");
  EXPECT_EQ(h->Ordinal(1000), "L1003");
  EXPECT_EQ(h->CurrentIndex(), 2);
  EXPECT_EQ(h->Line(2), "L1003");
  EXPECT_EQ(h->Line(1002), "L1003");
  EXPECT_EQ(h->Line(-998), "L1003");
  // Ending the current line empties the place it moves to, the oldest line's.
  h->NextLine();
  EXPECT_EQ(h->Ordinal(1), "L5");
  EXPECT_EQ(h->Ordinal(1000), "");
  // Create empties everything again.
  h->Create();
  EXPECT_FALSE(h->Wrapped());
  EXPECT_EQ(Ordered(*h), "\n");
  EXPECT_EQ(h->Line(500), "");
}

}  // namespace
}  // namespace zol::terminal
