// The draw list from the scene and the software rasterizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/art.h"
#include "engine/engine.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "platform/files.h"

namespace {

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::E().Reset();
    eng::E().camera.screenWidth = 720;
    eng::E().camera.screenHeight = 1280;
    eng::E().camera.background = eng::Color::Bytes(0, 0, 0);
  }
  void TearDown() override { eng::E().Reset(); }
  const uint8_t* Px(const std::vector<uint8_t>& rgba, int x, int y) { return &rgba[(y * 720 + x) * 4]; }
};

eng::Object* Square(const char* name, eng::Vec3 pos, eng::Color c, float size = 1) {
  eng::Object* o = eng::CreateObject(name);
  o->localPosition = pos;
  auto* s = o->AddComponent<eng::Sprite>();
  s->color = c;
  s->size = {size, size};
  return o;
}

TEST_F(RenderTest, SpritesLandWhereTheCameraMapsThemAndNearerZDrawsOnTop) {
  Square("red", {0, 0, 1}, eng::Color(1, 0, 0), 2);
  Square("green", {0, 0, 0}, eng::Color(0, 1, 0), 1);  // nearer
  Square("off", {2, 3, 0}, eng::Color(0, 0, 1), 1);
  eng::E().BuildDrawList();
  std::vector<uint8_t> px;
  eng::Rasterize(eng::E().drawList, px);
  // World (0,0) is pixel (360,640); 100 pixels per unit at 720x1280.
  EXPECT_EQ(Px(px, 360, 640)[1], 255);
  EXPECT_EQ(Px(px, 360, 640)[0], 0);
  EXPECT_EQ(Px(px, 360 + 80, 640)[0], 255);  // inside red only
  EXPECT_EQ(Px(px, 360 + 120, 640)[0], 0);   // outside both
  // (2,3) -> (560, 340)
  EXPECT_EQ(Px(px, 560, 340)[2], 255);
  EXPECT_EQ(Px(px, 560 + 55, 340)[2], 0);
}

TEST_F(RenderTest, HalfTransparentQuadsBlendOnceAcrossTheirDiagonal) {
  Square("white", {0, 0, 1}, eng::Color(1, 1, 1), 3);
  Square("half", {0, 0, 0}, eng::Color(0, 0, 0, 0.5f), 2);
  eng::E().BuildDrawList();
  std::vector<uint8_t> px;
  eng::Rasterize(eng::E().drawList, px);
  // Every pixel of the dark quad, the diagonal seam included, is blended exactly once.
  for (int k = -90; k <= 90; k += 5) {
    const uint8_t* p = Px(px, 360 + k, 640 + k);
    EXPECT_NEAR(p[0], 128, 1) << k;
  }
  EXPECT_EQ(Px(px, 360 + 130, 640)[0], 255);
}

TEST_F(RenderTest, InactiveAndDisabledDrawablesAreSkipped) {
  Square("a", {0, 0, 0}, eng::Color(1, 0, 0))->SetActive(false);
  Square("b", {0, 0, 0}, eng::Color(1, 0, 0))->GetComponent<eng::Sprite>()->enabled = false;
  Square("c", {0, 0, 0}, eng::Color(1, 0, 0, 0));
  eng::E().BuildDrawList();
  EXPECT_TRUE(eng::E().drawList.vertices.empty());
}

TEST_F(RenderTest, TexturedQuadsSampleTheirPicture) {
  auto tex = eng::MakeTexture(2, 1);
  tex->smooth = false;
  const uint8_t left[4] = {255, 0, 0, 255}, right[4] = {0, 0, 255, 255};
  std::copy(left, left + 4, tex->At(0, 0));
  std::copy(right, right + 4, tex->At(1, 0));
  eng::Object* o = Square("t", {0, 0, 0}, eng::Color::White(), 2);
  o->GetComponent<eng::Sprite>()->picture = tex;
  eng::E().BuildDrawList();
  std::vector<uint8_t> px;
  eng::Rasterize(eng::E().drawList, px);
  EXPECT_EQ(Px(px, 300, 640)[0], 255);
  EXPECT_EQ(Px(px, 420, 640)[2], 255);
  // Flipped by a negative scale.
  o->localScale = {-1, 1, 1};
  eng::E().BuildDrawList();
  eng::Rasterize(eng::E().drawList, px);
  EXPECT_EQ(Px(px, 300, 640)[2], 255);
}

TEST_F(RenderTest, TextLabelsDrawGlyphsCentredOnTheirObject) {
  std::string ttf;
  ASSERT_TRUE(plat::files::ReadFile(std::string(PLORVANE_RES_DIR) + "/Fonts/DejaVuSans-Bold.ttf", ttf));
  ASSERT_TRUE(eng::text::LoadFont(std::vector<uint8_t>(ttf.begin(), ttf.end())));
  EXPECT_FALSE(eng::text::LoadFont({1, 2, 3}));
  ASSERT_TRUE(eng::text::LoadFont(std::vector<uint8_t>(ttf.begin(), ttf.end())));
  eng::Object* o = eng::CreateObject("label");
  auto* t = o->AddComponent<eng::TextLabel>();
  t->text = "HH";
  t->fontSize = 1;
  eng::E().BuildDrawList();
  std::vector<uint8_t> px;
  eng::Rasterize(eng::E().drawList, px);
  int lit = 0, minX = 720, maxX = 0;
  for (int y = 560; y < 720; ++y)
    for (int x = 200; x < 520; ++x)
      if (Px(px, x, y)[0] > 128) {
        ++lit;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
  EXPECT_GT(lit, 500);
  EXPECT_NEAR((minX + maxX) / 2.0, 360, 6);  // centred
  const float w1 = eng::text::MeasureLine("HH", 100), w2 = eng::text::MeasureLine("HHHH", 100);
  EXPECT_NEAR(w2, 2 * w1, 1);
  // Unknown and malformed characters still lay out (as a stand-in glyph).
  EXPECT_GT(eng::text::MeasureLine("\xff\xfe", 40), 0);
}

}  // namespace

namespace {
// Every size band's atlas (and every glyph's box and advance) from the font file the game
// ships equals the one from the system's whole font: the smaller file loses no glyph.
std::vector<uint8_t> AtlasAndBoxes(const std::string& ttf, float px, std::vector<eng::GlyphQuad>& quads) {
  EXPECT_TRUE(eng::text::LoadFont(std::vector<uint8_t>(ttf.begin(), ttf.end())));
  quads.clear();
  // One of each kind the game shows; the atlas holds the rest of the baked set.
  eng::text::LayoutLine("Ag9#?\xC3\xA9\xC3\x97\xE2\x80\xA6\xE2\x98\x85\xE2\x86\x90", px, quads);
  if (quads.empty()) return {};
  return quads.front().atlas->rgba;
}
}  // namespace

TEST_F(RenderTest, TheShippedFontDrawsEveryBakedGlyphAsTheWholeFontDoes) {
  std::string shipped, whole;
  ASSERT_TRUE(plat::files::ReadFile(std::string(PLORVANE_RES_DIR) + "/Fonts/DejaVuSans-Bold.ttf", shipped));
  ASSERT_TRUE(plat::files::ReadFile(PLORVANE_SYSTEM_FONT, whole));
  for (float px : {16.f, 40.f, 128.f}) {
    std::vector<eng::GlyphQuad> a, b;
    const std::vector<uint8_t> fromWhole = AtlasAndBoxes(whole, px, a);
    const std::vector<uint8_t> fromShipped = AtlasAndBoxes(shipped, px, b);
    ASSERT_EQ(a.size(), 10u) << px;
    ASSERT_EQ(b.size(), a.size()) << px;
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].x0, b[i].x0) << px << " glyph " << i;
      EXPECT_EQ(a[i].x1, b[i].x1) << px << " glyph " << i;
      EXPECT_EQ(a[i].y0, b[i].y0) << px << " glyph " << i;
      EXPECT_EQ(a[i].s0, b[i].s0) << px << " glyph " << i;
    }
    EXPECT_TRUE(fromWhole == fromShipped) << "the atlas of " << px << " px differs";
  }
  eng::text::LoadFont(std::vector<uint8_t>(shipped.begin(), shipped.end()));
}

namespace {

// A one-channel picture (a font atlas) draws exactly as the RGBA picture of white pixels with
// that alpha, smooth or not, tinted, scaled and turned; and it gives that RGBA for uploads.
TEST(OneChannelTexture, DrawsAsItsWhiteRgbaTwin) {
  auto alpha = eng::MakeAlphaTexture(7, 5, "a");
  auto rgba = eng::MakeTexture(7, 5, "rgba");
  ASSERT_EQ(alpha->channels, 1);
  ASSERT_EQ(alpha->rgba.size(), 35u);
  for (int k = 0; k < 35; ++k) {
    const uint8_t a = static_cast<uint8_t>(k * 37 % 256);
    alpha->rgba[static_cast<size_t>(k)] = a;
    uint8_t* p = &rgba->rgba[static_cast<size_t>(k) * 4];
    p[0] = p[1] = p[2] = 255;
    p[3] = a;
  }
  EXPECT_EQ(alpha->ToRgba(), rgba->rgba);
  EXPECT_EQ(*alpha->At(3, 2), alpha->rgba[2 * 7 + 3]);
  for (bool smooth : {true, false}) {
    alpha->smooth = rgba->smooth = smooth;
    std::vector<uint8_t> a, b;
    for (const auto& [tex, out] : {std::pair{alpha, &a}, std::pair{rgba, &b}}) {
      eng::DrawList list;
      list.Clear(64, 48, eng::Color::Bytes(30, 60, 90));
      const eng::Vec2 c[4] = {{3.3f, 5.1f}, {60.2f, 9.7f}, {55.5f, 44.f}, {1.2f, 40.6f}};
      const eng::Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      list.Quad(tex, c, uv, eng::Color::Bytes(250, 120, 40, 200));
      eng::Rasterize(list, *out);
    }
    EXPECT_EQ(a, b) << "smooth " << smooth;
  }
}

}  // namespace

namespace {

// A list of masks drawn in rows gives Rasterize's pixels to the bit: text of every band and of
// sizes between bands, several lines, turned, tinted translucent, an outline of sixteen copies
// at fractional offsets under the text, and glyphs of one line overlapping one another.
TEST_F(RenderTest, MasksDrawnInRowsGiveTheSamePixelsAsRasterize) {
  std::string ttf;
  ASSERT_TRUE(plat::files::ReadFile(std::string(PLORVANE_RES_DIR) + "/Fonts/DejaVuSans-Bold.ttf", ttf));
  ASSERT_TRUE(eng::text::LoadFont(std::vector<uint8_t>(ttf.begin(), ttf.end())));
  struct Case {
    std::string text;
    float px, angle;
    eng::Color tint;
    bool outline;
  };
  const eng::Color dark(0.22f, 0.11f, 0.04f, 1), gold = eng::Color::Bytes(255, 211, 107);
  const Case cases[] = {
      {"No More Moves!", 96, 0, gold, true},
      {"NEW BEST!", 128, 0, eng::Color::Bytes(255, 226, 122), true},
      {"Day", 34, 0, eng::Color::Bytes(74, 36, 12), true},
      {"+1,250", 72, 0, eng::Color::Bytes(255, 241, 184), true},
      {"7", 30.24f, 0, eng::Color::Bytes(255, 248, 232), true},
      {"two\nlines \xE2\x98\x85", 23, 0, eng::Color(1, 1, 1, 0.5f), false},
      {"Turned Wj", 48, 17.5f, eng::Color(0.2f, 0.8f, 0.4f, 0.8f), true},
      {"ffiWAVATo", 15, -90, gold, false},
  };
  for (const Case& c : cases) {
    const float outline = std::max(2.f, c.px * 0.06f);
    const int w = static_cast<int>(std::ceil(eng::text::MeasureLine(c.text, c.px) + 4 * outline + 4));
    const int h = static_cast<int>(std::ceil(c.px * 2.6f + 4 * outline));
    eng::DrawList list;
    list.Clear(w, h, eng::Color(0, 0, 0, 0));
    if (c.outline)
      for (int k = 0; k < 16; ++k) {
        const float a = 6.2831853f * k / 16;
        eng::text::Draw(list, c.text, w / 2.f + std::cos(a) * outline, h / 2.f + std::sin(a) * outline, c.px,
                        eng::Align::Center, dark, c.angle);
      }
    eng::text::Draw(list, c.text, w / 2.f, h / 2.f, c.px, eng::Align::Center, c.tint, c.angle);
    ASSERT_FALSE(list.batches.empty()) << c.text;
    std::vector<uint8_t> reference, rows = {1, 2, 3};
    eng::Rasterize(list, reference);
    eng::RasterizeMasks(list, rows);
    ASSERT_EQ(rows.size(), reference.size()) << c.text;
    size_t differ = 0, lit = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
      differ += rows[i] != reference[i];
      lit += i % 4 == 3 && reference[i] != 0;
    }
    EXPECT_EQ(differ, 0u) << c.text << " at " << c.px << " px";
    EXPECT_GT(lit, 100u) << c.text << ": the case draws something";
  }
}

// What is not a list of masks (a picture of four channels, a plain quad, a clear that is not
// transparent, a mask that is not smooth) is drawn by Rasterize itself.
TEST_F(RenderTest, ListsThatAreNotMasksAreDrawnAsRasterizeDrawsThem) {
  auto mask = eng::MakeAlphaTexture(9, 6, "mask");
  auto rgba = eng::MakeTexture(9, 6, "rgba");
  for (size_t k = 0; k < mask->rgba.size(); ++k) mask->rgba[k] = static_cast<uint8_t>(k * 53 % 256);
  for (size_t k = 0; k < rgba->rgba.size(); ++k) rgba->rgba[k] = static_cast<uint8_t>(k * 29 % 256);
  auto sharp = eng::MakeAlphaTexture(9, 6, "sharp");
  sharp->rgba = mask->rgba;
  sharp->smooth = false;
  struct Case {
    eng::TexturePtr tex;
    eng::Color clear;
  };
  const eng::Color clear(0, 0, 0, 0);
  const Case cases[] = {{rgba, clear}, {nullptr, clear}, {mask, eng::Color::Bytes(30, 60, 90)}, {sharp, clear},
                        {mask, clear}};
  for (const Case& c : cases) {
    eng::DrawList list;
    list.Clear(40, 30, c.clear);
    const eng::Vec2 p[4] = {{2.3f, 3.1f}, {37.2f, 5.7f}, {33.5f, 28.f}, {1.2f, 26.6f}};
    const eng::Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    list.Quad(mask, p, uv, eng::Color::Bytes(250, 120, 40, 200));
    list.Quad(c.tex, p, uv, eng::Color::Bytes(20, 220, 140, 160));
    std::vector<uint8_t> a, b;
    eng::Rasterize(list, a);
    eng::RasterizeMasks(list, b);
    EXPECT_EQ(a, b) << (c.tex ? c.tex->name : "plain");
  }
}

// A list drawn a band of rows at a time (MaskRows) gives RasterizeMasks' bytes for bands of any
// size, in order or from the bottom up, for lists of masks (outlined text) and for lists that
// are not (rasterised whole, a band's rows taken).
TEST_F(RenderTest, ListsDrawnInBandsOfRowsGiveTheBytesOfOnePass) {
  std::string ttf;
  ASSERT_TRUE(plat::files::ReadFile(std::string(PLORVANE_RES_DIR) + "/Fonts/DejaVuSans-Bold.ttf", ttf));
  ASSERT_TRUE(eng::text::LoadFont(std::vector<uint8_t>(ttf.begin(), ttf.end())));
  auto textList = [](const std::string& text, float px) { return content::art::TextList(text, px, 0xffd36b); };
  auto quads = [] {
    auto rgba = eng::MakeTexture(9, 6, "rgba");
    for (size_t k = 0; k < rgba->rgba.size(); ++k) rgba->rgba[k] = static_cast<uint8_t>(k * 29 % 256);
    eng::DrawList list;
    list.Clear(40, 30, eng::Color::Bytes(30, 60, 90));
    const eng::Vec2 p[4] = {{2.3f, 3.1f}, {37.2f, 5.7f}, {33.5f, 28.f}, {1.2f, 26.6f}};
    const eng::Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    list.Quad(rgba, p, uv, eng::Color::Bytes(20, 220, 140, 160));
    return list;
  };
  struct Case {
    const char* what;
    eng::DrawList list;
  };
  const Case cases[] = {{"No More Moves! at 96 px", textList("No More Moves!", 96)},
                        {"Day at 34 px", textList("Day", 34)},
                        {"+1440 at 72 px", textList("+1440", 72)},
                        {"a quad of four channels over a clear colour", quads()}};
  for (const Case& c : cases) {
    std::vector<uint8_t> whole;
    eng::RasterizeMasks(c.list, whole);
    const eng::MaskRows rows(c.list);
    ASSERT_EQ(rows.Width(), c.list.width) << c.what;
    ASSERT_EQ(rows.Height(), c.list.height) << c.what;
    for (int band : {1, 5, 16, rows.Height(), rows.Height() + 3}) {
      for (bool upwards : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.what << ", bands of " << band << (upwards ? " from the bottom" : ""));
        std::vector<uint8_t> banded = {9, 9};  // not the list's size: the first band sizes and clears it
        const int h = rows.Height();
        if (upwards)
          for (int y = h - band; y > -band; y -= band) rows.Draw(banded, y, y + band);
        else
          for (int y = 0; y < h; y += band) rows.Draw(banded, y, y + band);
        EXPECT_TRUE(banded == whole);
      }
    }
    // A band draws its own rows only.
    std::vector<uint8_t> one;
    const int y0 = rows.Height() / 2;
    rows.Draw(one, y0, y0 + 1);
    const size_t row = static_cast<size_t>(rows.Width()) * 4;
    size_t strays = 0;
    for (size_t i = 0; i < one.size(); ++i) strays += i / row != static_cast<size_t>(y0) && one[i] != 0;
    EXPECT_EQ(strays, 0u) << c.what << ": bytes written outside the band's row";
    EXPECT_TRUE(std::equal(one.begin() + static_cast<std::ptrdiff_t>(row * y0), one.begin() + static_cast<std::ptrdiff_t>(row * (y0 + 1)),
                           whole.begin() + static_cast<std::ptrdiff_t>(row * y0)))
        << c.what;
  }
}

}  // namespace
