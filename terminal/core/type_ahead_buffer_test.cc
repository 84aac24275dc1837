#include "terminal/core/type_ahead_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zol::terminal {
namespace {

TEST(TypeAheadBufferTest, HoldsAtMost2047AndWrapsItsIndices) {
  TypeAheadBuffer b;
  for (int round = 0; round < 3; ++round) {  // the indices wrap past 2047 each round
    for (int i = 0; i < TypeAheadBuffer::kCapacity; ++i) {
      ASSERT_TRUE(b.Store(static_cast<uint8_t>(i))) << i;
    }
    EXPECT_TRUE(b.Full());
    EXPECT_FALSE(b.Store('x'));
    EXPECT_EQ(b.Count(), 2047);
    for (int i = 0; i < TypeAheadBuffer::kCapacity; ++i) {
      ASSERT_EQ(b.Take(), static_cast<uint8_t>(i));
    }
    EXPECT_TRUE(b.Empty());
    b.Store('a');  // moves the indices on by one, so each round starts elsewhere
    b.Take();
  }
}

TEST(TypeAheadBufferTest, TakeBackAcrossIndexZeroAndDiscard) {
  TypeAheadBuffer b;
  for (int i = 0; i < 2047; ++i) b.Store('.');
  for (int i = 0; i < 2047; ++i) b.Take();  // read index at 2047
  b.Store('a');                             // write index wraps to 0
  b.Store('b');
  b.TakeBackLast();
  b.TakeBackLast();  // from 0 back to 2047
  EXPECT_TRUE(b.Empty());
  b.Store('c');
  b.Store('d');
  b.DiscardUnsent();
  EXPECT_TRUE(b.Empty());
  b.Store('e');
  EXPECT_EQ(b.Take(), 'e');
}

// --- Typing and its echo in the transmit window -----------------------------

}  // namespace
}  // namespace zol::terminal
