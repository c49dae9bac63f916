// The first touch: phases from queued pointer events, one change per frame.
#include <gtest/gtest.h>

#include "engine/input.h"

namespace {

using eng::TouchPhase;

TEST(InputTest, AQuickTapStillShowsBeganThenEnded) {
  eng::Input in;
  in.PointerDown({10, 20});
  in.PointerUp({10, 20});
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 0);
}

TEST(InputTest, MovesCoalesceAndAHeldFingerIsStationary) {
  eng::Input in;
  in.PointerMove({1, 1});  // hover without a button is no touch
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 0);
  in.PointerDown({5, 5});
  in.BeginFrame();
  in.PointerMove({6, 6});
  in.PointerMove({7, 9});
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.GetTouch(0).position, (eng::Vec2{7, 9}));
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
  // A move and a release in the same frame: the move now, the end next frame.
  in.PointerMove({8, 8});
  in.PointerUp({9, 9});
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(in.GetTouch(0).position, (eng::Vec2{9, 9}));
}

TEST(InputTest, CancelBackKeyAndTextLastOneFrame) {
  eng::Input in;
  in.PointerDown({1, 1});
  in.BeginFrame();
  const int finger = in.GetTouch(0).fingerId;
  in.PointerCancel();
  in.BackKey();
  in.TypeText("ab");
  in.Backspace();
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_TRUE(in.BackPressed());
  EXPECT_EQ(in.TextTyped(), "ab");
  EXPECT_EQ(in.Backspaces(), 1);
  in.BeginFrame();
  EXPECT_FALSE(in.BackPressed());
  EXPECT_TRUE(in.TextTyped().empty());
  EXPECT_EQ(in.TouchCount(), 0);
  in.PointerDown({2, 2});
  in.BeginFrame();
  EXPECT_NE(in.GetTouch(0).fingerId, finger);  // a new touch
}

}  // namespace
