// The wooden board, the planks and the text pictures drawn a band of rows at a time come out
// byte for byte as drawn in one pass, whatever the bands' size and order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/art.h"
#include "content/screen_art.h"
#include "engine/text.h"
#include "platform/files.h"

namespace {

namespace art = content::art;

struct BoardCase {
  int side;
  float spacing;
};

// Each board the game plays on (sides 8, 9 and 10 at their cell spacings), and a small one
// whose picture is not a whole number of bands of any size below.
const BoardCase kBoards[] = {{8, 0.83f}, {9, 0.73f}, {10, 0.66f}, {3, 0.37f}};

TEST(BoardArtTest, BandsOfAnySizeGiveTheBytesOfOnePass) {
  for (const BoardCase& b : kBoards) {
    const eng::TexturePtr whole = art::Board(b.side, b.spacing, 0.2f, 128);
    ASSERT_GT(whole->height, 40) << b.side;
    for (int band : {1, 7, 16, 100, whole->height, whole->height + 5}) {
      SCOPED_TRACE(testing::Message() << "side " << b.side << ", bands of " << band << " rows");
      const eng::TexturePtr banded = art::BoardCanvas(b.side, b.spacing, 0.2f, 128);
      ASSERT_EQ(banded->width, whole->width);
      ASSERT_EQ(banded->height, whole->height);
      EXPECT_EQ(banded->name, whole->name);
      EXPECT_EQ(banded->smooth, whole->smooth);
      for (int y = 0; y < banded->height; y += band)
        art::BoardRows(*banded, b.side, b.spacing, 0.2f, 128, y, y + band);
      EXPECT_TRUE(banded->rgba == whole->rgba);
    }
  }
}

TEST(BoardArtTest, BandsDrawnLastFirstOrOverlappingTheEdgesGiveTheSameBytes) {
  const BoardCase b = kBoards[1];
  const eng::TexturePtr whole = art::Board(b.side, b.spacing, 0.2f, 128);
  const eng::TexturePtr banded = art::BoardCanvas(b.side, b.spacing, 0.2f, 128);
  const int h = banded->height;
  // From the bottom up, the first band reaching above the picture and the last below it.
  for (int y = h - 33; y > -33; y -= 33) art::BoardRows(*banded, b.side, b.spacing, 0.2f, 128, y, y + 33);
  EXPECT_TRUE(banded->rgba == whole->rgba);
}

TEST(BoardArtTest, ABandDrawsItsOwnRowsAndNoOthers) {
  const BoardCase b = kBoards[0];
  const eng::TexturePtr whole = art::Board(b.side, b.spacing, 0.2f, 128);
  const eng::TexturePtr band = art::BoardCanvas(b.side, b.spacing, 0.2f, 128);
  const int w = band->width, y0 = band->height / 3, y1 = y0 + 20;
  art::BoardRows(*band, b.side, b.spacing, 0.2f, 128, y0, y1);
  const size_t row = static_cast<size_t>(w) * 4, from = row * static_cast<size_t>(y0), to = row * static_cast<size_t>(y1);
  EXPECT_TRUE(std::equal(band->rgba.begin() + static_cast<std::ptrdiff_t>(from), band->rgba.begin() + static_cast<std::ptrdiff_t>(to),
                         whole->rgba.begin() + static_cast<std::ptrdiff_t>(from)));
  EXPECT_TRUE(std::all_of(band->rgba.begin(), band->rgba.begin() + static_cast<std::ptrdiff_t>(from), [](uint8_t v) { return v == 0; }));
  EXPECT_TRUE(std::all_of(band->rgba.begin() + static_cast<std::ptrdiff_t>(to), band->rgba.end(), [](uint8_t v) { return v == 0; }));
  // The band is the board's middle: it holds wood, not just empty corners.
  EXPECT_TRUE(std::any_of(band->rgba.begin() + static_cast<std::ptrdiff_t>(from), band->rgba.begin() + static_cast<std::ptrdiff_t>(to),
                          [](uint8_t v) { return v != 0; }));
}

// A text picture made in steps is DrawTextPicture's to the byte, whether its steps run to the
// end or TextPicture is asked for it half way (and finishes it); either way it is then handed out
// as made, and a step of a picture already made does nothing more.
TEST(BoardArtTest, TextPicturesMadeInStepsAreTheOnesDrawnInOnePass) {
  std::string ttf;
  ASSERT_TRUE(plat::files::ReadFile(std::string(PLORVANE_RES_DIR) + "/Fonts/DejaVuSans-Bold.ttf", ttf));
  ASSERT_TRUE(eng::text::LoadFont(std::vector<uint8_t>(ttf.begin(), ttf.end())));
  struct Case {
    const char* text;
    float px;
    uint32_t rgb;
    int stepsBeforeAsked;  // -1: every step runs
  };
  const Case cases[] = {{"Steps of GAME", 96, 0xffd36b, -1}, {"Steps Wj", 34, 0x4a240c, -1},
                        {"Asked half way", 96, 0xffe27a, 3}, {"Asked at once", 72, 0xfff1b8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const eng::TexturePtr drawn = art::DrawTextPicture(c.text, c.px, c.rgb);
    float share = 0, last = 0;
    int steps = 0;
    if (c.stepsBeforeAsked < 0) {
      while ((share = art::TextPictureStep(c.text, c.px, c.rgb)) < 1) {
        EXPECT_GT(share, last) << "each step does more";
        last = share;
        ASSERT_LT(++steps, 1000);
      }
      EXPECT_GT(steps, 2) << "a large text takes several steps";
    } else {
      for (int k = 0; k < c.stepsBeforeAsked; ++k) EXPECT_LT(art::TextPictureStep(c.text, c.px, c.rgb), 1.f);
    }
    const eng::TexturePtr made = art::TextPicture(c.text, c.px, c.rgb);
    ASSERT_EQ(made->width, drawn->width);
    ASSERT_EQ(made->height, drawn->height);
    EXPECT_EQ(made->name, drawn->name);
    EXPECT_TRUE(made->rgba == drawn->rgba);
    EXPECT_FLOAT_EQ(art::TextPictureStep(c.text, c.px, c.rgb), 1.f);
    EXPECT_EQ(art::TextPicture(c.text, c.px, c.rgb), made) << "handed out again, not drawn again";
    EXPECT_TRUE(made->rgba == drawn->rgba) << "a step after the end changes nothing";
  }
}

// A plank made in steps (or asked for half way, and finished) has the bytes of one drawn in one
// pass; a plank is kept once per size, so each case is a size no scene uses.
TEST(BoardArtTest, PlanksMadeInStepsAreTheOnesDrawnInOnePass) {
  namespace sa = content::screen_art;
  struct Case {
    int w, h;
    int stepsBeforeAsked;  // -1: every step runs
  };
  const Case cases[] = {{611, 701, -1}, {333, 97, -1}, {613, 455, 4}, {241, 77, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const eng::TexturePtr drawn = sa::DrawWoodPlank(c.w, c.h);
    if (c.stepsBeforeAsked < 0) {
      int steps = 0;
      for (float last = 0, share; (share = sa::WoodPlankStep(c.w, c.h)) < 1; last = share) {
        EXPECT_GT(share, last) << "each step does more";
        ASSERT_LT(++steps, 1000);
      }
      EXPECT_GE(steps, 2);
    } else {
      for (int k = 0; k < c.stepsBeforeAsked; ++k) EXPECT_LT(sa::WoodPlankStep(c.w, c.h), 1.f);
    }
    const eng::TexturePtr made = sa::WoodPlank(c.w, c.h);
    ASSERT_EQ(made->width, drawn->width);
    ASSERT_EQ(made->height, drawn->height);
    EXPECT_EQ(made->name, drawn->name);
    EXPECT_TRUE(made->rgba == drawn->rgba);
    EXPECT_FLOAT_EQ(sa::WoodPlankStep(c.w, c.h), 1.f);
    EXPECT_EQ(sa::WoodPlank(c.w, c.h), made) << "handed out again, not drawn again";
  }
}

}  // namespace
