// The leaderboard client lives on one object made by the first scene that needs it; the
// panel is built with each play scene, in the wood-and-honey look of the other pop-ups.
#include "content/leaderboard_objects.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "content/art.h"
#include "content/paint.h"
#include "content/screen_art.h"
#include "engine/engine.h"
#include "engine/list_view.h"
#include "engine/object.h"
#include "leaderboard/data_server.h"
#include "leaderboard/leader_board.h"
#include "services/sound_manager.h"

namespace content {

namespace sa = screen_art;
using namespace paint;

// Makes the leaderboard's client object and builds its panel, whose pictures are drawn in code and
// kept for later calls. BuildLeaderBoard puts the objects together under a switched-off root,
// stores pointers to them in the LeaderBoard component and switches the root on last. Medal and
// Ring keep their pictures in statics behind the picture lock, while the strips and the recess go
// through the banded-picture calls. LeaderBoardPictureParts asks for pictures with the same
// arguments as the builder, so work done at start-up is found again when the panel is built. A
// size or colour changed in one of the two must be changed in the other.
void EnsureDataServer() {
  if (DataServer::instance) return;
  eng::Object* o = eng::CreateObject("DataServer");
  o->AddComponent<DataServer>();
}

namespace {

const eng::Color kWhite = eng::Color::White();
const eng::Color kDim = eng::Color(0.02f, 0.05f, 0.08f, 0.62f);

// Turns its object steadily (the loading indicator's ring).
class Spin : public eng::Copyable<Spin> {
 public:
  float degreesPerSecond = -300;
  // The unscaled step keeps the ring turning at one rate even when game time is slowed or stopped.
  // At -300 degrees a second a full turn takes 1.2 seconds.
  void Update() override { gameObject->localEuler.z += degreesPerSecond * eng::E().clock.unscaledDeltaTime; }
};

// Draws a text picture over t with its middle at (cx, cy).
void Stamp(eng::Texture& t, const eng::TexturePtr& text, int cx, int cy) {
  // Whole-number halves: a text 5 wide at cx = 10 starts at 8 and covers 8 to 12, one 6 wide
  // starts at 7 and covers 7 to 12, so an even size sits half a pixel towards the start.
  const int ox = cx - text->width / 2, oy = cy - text->height / 2;
  for (int y = 0; y < text->height; ++y)
    for (int x = 0; x < text->width; ++x) {
      const int tx = ox + x, ty = oy + y;
      // A text larger than the texture, or close to its edge, is cut off here instead of writing
      // outside the pixels.
      if (tx < 0 || ty < 0 || tx >= t.width || ty >= t.height) continue;
      const uint8_t* p = text->At(x, y);
      // The text's own alpha goes in as the coverage, so its soft edges blend with what is already
      // drawn.
      Put(t, tx, ty, {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f}, p[3] / 255.f);
    }
}

// A medal for place k (0 gold, 1 silver, 2 bronze): a ribbon, a rimmed disc lit from above
// and the place number, n x n pixels.
eng::TexturePtr Medal(int k, int n) {
  // Guards the static map, since start-up work may ask for medals as well as the panel's builder.
  // The lock is held for the whole drawing, and being recursive it lets a helper called below take
  // it again on the same thread.
  const std::lock_guard<std::recursive_mutex> lock(paint::PictureLock());
  static std::map<std::pair<int, int>, eng::TexturePtr> made;
  // A missing key gets a null entry here, and pic is a reference into the map, so the assignment
  // further down is what stores the medal for the next call.
  eng::TexturePtr& pic = made[{k, n}];
  if (pic) return pic;
  // k indexes these three tables unchecked, so callers pass only 0 to 2.
  const std::array<uint32_t, 3> light = {0xffe27a, 0xf2f4f7, 0xf0b27a};
  const std::array<uint32_t, 3> dark = {0xc98a12, 0x8e9aa8, 0x9a5a2a};
  const std::array<uint32_t, 3> ribbon = {0xd9463b, 0x3b7fd9, 0x3bb36a};
  pic = eng::MakeTexture(n, n, "medal" + std::to_string(k + 1));
  // The disc sits below the middle to leave room for the ribbon: with n = 72, r is 25.92 and cy is
  // 41.76, so the disc runs from about y = 16 to y = 68.
  const float r = n * 0.36f, cx = n * 0.5f, cy = n * 0.58f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      // Two ribbon tails above the disc.
      const float tail = std::min(Segment(px, py, cx - n * 0.2f, n * 0.02f, cx - n * 0.05f, cy, n * 0.08f),
                                  Segment(px, py, cx + n * 0.2f, n * 0.02f, cx + n * 0.05f, cy, n * 0.08f));
      // The ribbon goes down before the disc at each pixel, so the disc covers the tails' lower
      // ends, which reach its centre line. The edge fades over two pixels, from distance -1 to 1.
      Put(*pic, x, y, Hex(ribbon[static_cast<size_t>(k)]), Smooth(1, -1, tail));
      const float d = Len(px - cx, py - cy) - r;
      // At the disc's top py - cy is -r, which gives 1 (the light colour); at its middle it gives
      // 0.5 and at its bottom 0 (the dark one).
      const float shade = Clamp01(0.5f - (py - cy) / (2 * r));
      Rgb c = Mix(Hex(dark[static_cast<size_t>(k)]), Hex(light[static_cast<size_t>(k)]), shade);
      // Replaces the gradient in the outermost 6% of n, about 4.3 pixels at n = 72.
      if (d > -n * 0.06f) c = Scale(Hex(dark[static_cast<size_t>(k)]), 0.85f);  // the rim
      Put(*pic, x, y, c, Smooth(1, -1, d));
    }
  // Stamped after the loops, so no disc pixel is drawn over the number. At n = 72 its centre is
  // cut to whole pixels, (36, 41).
  Stamp(*pic, art::TextPicture(std::to_string(k + 1), n * 0.42f, 0xfff8e8), static_cast<int>(cx),
        static_cast<int>(cy));
  return pic;
}

// The loading indicator: a honey ring with a fading tail, n x n pixels.
eng::TexturePtr Ring(int n) {
  const std::lock_guard<std::recursive_mutex> lock(paint::PictureLock());
  static eng::TexturePtr pic;
  if (pic) return pic;
  pic = eng::MakeTexture(n, n, "loadingRing");
  // w is half the ring's thickness: at n = 96 the band is about 13.4 pixels wide and its outer
  // edge lies 43.2 from the centre, inside the 48 available.
  const float c = n * 0.5f, r = n * 0.38f, w = n * 0.07f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float px = x + 0.5f - c, py = y + 0.5f - c;
      // Folds the distance about the centre line of the band, so one test serves both the inner
      // and the outer edge: negative inside the band, zero on either edge.
      const float d = std::fabs(Len(px, py) - r) - w;
      // The value jumps from 1 back to 0 at the ring's left side, where atan2 changes from pi to
      // -pi; that jump is where the bright head meets the faint tail.
      const float a = (std::atan2(py, px) + 3.14159265f) / (2 * 3.14159265f);  // 0..1 round the ring
      // Opacity climbs from 0.15 at the tail to 1 at the head (0.575 halfway), so the tail never
      // vanishes entirely.
      Put(*pic, x, y, Mix(Hex(0xffc94f), Hex(0xfff4de), a), Smooth(1, -1, d) * (0.15f + 0.85f * a));
    }
  return pic;
}

}  // namespace

// A plain rounded strip for a list row, w x h pixels, light or dark.
RowArt RowStripArt(int width, int height, bool light) {
  // The drawing function captures nothing: it takes the size from the texture and the shade from
  // args, so whatever changes the look has to travel in the RowArt itself.
  return {width, height, "rowStrip",
          [](eng::Texture& t, const RowArt& a, int y0, int y1) {
            const int w = t.width, h = t.height;
            const bool lit = a.args[0] != 0;
            const Rgb top = lit ? Hex(0x6b3f22) : Hex(0x4f2c17), bottom = lit ? Hex(0x5a331b) : Hex(0x3f2312);
            // Draws only rows y0 up to but not including y1, clamped to the picture. No row
            // depends on another, so the strip can be drawn in separate bands.
            for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
              for (int x = 0; x < w; ++x) {
                // The box is drawn one pixel in from each side, which leaves room for the outer
                // half of the soft edge. At a height of 92 the corner radius is 27.6.
                const float d = RoundBox(x + 0.5f - w * 0.5f, y + 0.5f - h * 0.5f, w * 0.5f - 1, h * 0.5f - 1, h * 0.3f);
                // The blend is measured against the full height and not the band, so no step in
                // colour shows where two bands meet.
                Rgb c = Mix(top, bottom, static_cast<float>(y) / static_cast<float>(h));
                // The outermost 2.5 pixels become a dark rim in place of the gradient.
                if (d > -2.5f) c = Hex(0x2e190b);
                Put(t, x, y, c, Smooth(1, -1, d) * 0.92f);
              }
          },
          {light ? 1.f : 0.f}};
}
namespace {
// The key carries everything the strip's look depends on, as in "rowStrip 584 92 1" for a light
// one. A new argument to the art belongs here too, or two different strips would share a key.
std::string RowStripKey(int w, int h, bool light) {
  return "rowStrip " + std::to_string(w) + " " + std::to_string(h) + " " + (light ? "1" : "0");
}
}  // namespace
BandedPicture RowStripPicture(int w, int h, bool light) { return {RowStripKey(w, h, light), false, RowStripArt(w, h, light)}; }
// This and RowStripStep both start from RowStripPicture, so the key and art used for stepping are
// the ones used for the finished strip.
eng::TexturePtr RowStrip(int w, int h, bool light) { return Banded(RowStripPicture(w, h, light)); }
float RowStripStep(int w, int h, bool light) { return BandedStep(RowStripPicture(w, h, light)); }

// The recess the list sits in: a dark box with small rounded corners, w x h pixels.
RowArt RecessArt(int width, int height) {
  return {width, height, "listRecess", [](eng::Texture& t, const RowArt&, int y0, int y1) {
            const int w = t.width, h = t.height;
            for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
              for (int x = 0; x < w; ++x) {
                // The corner radius is a fixed 18 pixels here, where a row strip's grows with its
                // height.
                const float d = RoundBox(x + 0.5f - w * 0.5f, y + 0.5f - h * 0.5f, w * 0.5f - 1, h * 0.5f - 1, 18);
                // Darker along the top edge, where the rim casts its shadow.
                const float shadow = Smooth(14, 0, static_cast<float>(y)) * 0.25f;
                // The colour is scaled by 0.75 at the top row and is back to full by row 14. At
                // 0.55 opacity the plank behind still shows through.
                Put(t, x, y, Scale(Hex(0x2a170b), 1 - shadow), Smooth(1, -1, d) * 0.55f);
              }
          }};
}
namespace {
std::string RecessKey(int w, int h) { return "listRecess " + std::to_string(w) + " " + std::to_string(h); }
}  // namespace
BandedPicture RecessPicture(int w, int h) { return {RecessKey(w, h), false, RecessArt(w, h)}; }
eng::TexturePtr Recess(int w, int h) { return Banded(RecessPicture(w, h)); }
float RecessStep(int w, int h) { return BandedStep(RecessPicture(w, h)); }

namespace {

// A copy of the frame's plank over the part of it from one edge down (or up) to a depth:
// drawn over the list, it hides rows scrolled past the list's top or bottom.
void Cover(const std::string& name, eng::Object* frame, const eng::TexturePtr& plank, eng::Vec2 size, bool top,
           float depth) {
  // The copy has the frame's full size and position, so its wood grain falls exactly on the
  // frame's and the cover can't be told from it.
  eng::Image* c = sa::Picture(name, frame, plank, {0.5f, 0.5f}, {0, 0}, size, kWhite, false);
  c->fillMethod = eng::FillMethod::Vertical;
  c->fillOrigin = top ? 1 : 0;
  // Shows only the part needed, as a share of the height: a depth of 310 on a frame of 1040 fills
  // about 0.298.
  c->fillAmount = depth / size.y;
}

eng::UIText* Label(const std::string& name, eng::Object* parent, const std::string& text, float size, eng::Color color,
                   eng::Vec2 pos, eng::Vec2 box, eng::Align align) {
  return sa::Text(name, parent, text, size, color, pos, box, align);
}

// The two row templates of the list: a player row and the load-more row.
void RowTemplates(eng::ListView* list, eng::Object* holder, float width, float height) {
  // The pictures are made at whole pixels. The panel passes 584 x 92, the size the start-up parts
  // draw ahead.
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  eng::Image* player = sa::Picture(ClickAndLoadMoreDemoScript::kRowPlayer, holder, RowStrip(w, h, true),
                                   {0.5f, 1}, {0, 0}, {width, height}, kWhite, false);
  eng::Object* p = player->gameObject;
  p->AddComponent<LeaderBoardItem>();
  // The medal and the place number share one spot, x = -236 for a row 584 wide, so the two would
  // overlap if both were shown.
  sa::Picture("medal", p, Medal(0, 72), {0.5f, 0.5f}, {-width * 0.5f + 56, 0}, {72, 72}, kWhite, false);
  Label("stt", p, "4", 34, sa::Cream(), {-width * 0.5f + 56, 0}, {100, 44}, eng::Align::Center);
  Label("name", p, "", 34, sa::Gold(), {-20, 0}, {width - 320, 44}, eng::Align::Left);
  Label("score", p, "0", 34, sa::Gold(), {width * 0.5f - 110, 0}, {190, 44}, eng::Align::Right);
  list->AddTemplate(ClickAndLoadMoreDemoScript::kRowPlayer, p);

  eng::Image* more = sa::Picture(ClickAndLoadMoreDemoScript::kRowLoadMore, holder, RowStrip(w, h, false),
                                 {0.5f, 1}, {0, 0}, {width, height}, kWhite, false);
  eng::Object* m = more->gameObject;
  m->tag = ClickAndLoadMoreDemoScript::kLoadMoreTag;
  // The button's own caption is left empty because the label added next sits 20 to the right,
  // making room for the waiting ring on the left.
  eng::Button* b = sa::LabelButton("button", m, sa::HoneyPill(360, 70), {0, 0}, {360, 70}, "", 30, sa::Ink(), nullptr);
  Label("text", b->gameObject, "Click to Load More", 30, sa::Ink(), {20, 0}, {320, 40}, eng::Align::Center);
  eng::Image* wait = sa::Picture("wait", b->gameObject, Ring(96), {0.5f, 0.5f}, {-140, 0}, {44, 44}, kWhite, false);
  wait->gameObject->AddComponent<Spin>();
  list->AddTemplate(ClickAndLoadMoreDemoScript::kRowLoadMore, m);
}

}  // namespace

LeaderBoard* BuildLeaderBoard(int sortOrder) {
  eng::Object* canvas = sa::MakeCanvas("LeaderBoardCanvas", sortOrder);
  eng::Object* root = eng::CreateObject("LeaderBoard", canvas);
  // Keeps the components added below from waking while their fields are still null; the root is
  // switched on again at the very end.
  root->SetActive(false);
  auto* lb = root->AddComponent<LeaderBoard>();

  eng::Image* shadow = sa::FullScreen("imageShadow", root, kDim, true);
  shadow->gameObject->SetActive(false);
  lb->imageShadow = shadow;

  // The frame: title, close button, tabs, own line, list and rename field.
  const eng::Vec2 frameSize{660, 1040};
  const eng::TexturePtr plank = sa::WoodPlank(660, 1040);
  eng::Image* frameImage = sa::Picture("Frame", root, plank, {0.5f, 0.5f}, {0, -20}, frameSize, kWhite, true);
  eng::Object* f = frameImage->gameObject;
  lb->Frame = f;

  // The list: a recess, the viewport with its rows, then the plank again over what scrolls out.
  const eng::Vec2 listSize{600, 560};
  const float listY = -70;
  // The recess is 8 units larger than the list on each side, so a rim of it stays visible round
  // the rows.
  sa::Picture("listRecess", f, Recess(616, 576), {0.5f, 0.5f}, {0, listY}, {616, 576}, kWhite, false);
  eng::RectTransform* view = sa::Node("LoopListView", f, {0.5f, 0.5f}, {0, listY}, listSize);
  auto* list = view->gameObject->AddComponent<eng::ListView>();
  // The height must match that of the row templates. With the spacing a row takes 100 units, so
  // the 560 of the viewport show 5.6 rows.
  list->rowHeight = 92;
  list->spacing = 8;
  eng::Object* templates = eng::CreateObject("RowTemplates", f);
  templates->AddComponent<eng::RectTransform>();
  RowTemplates(list, templates, listSize.x - 16, 92);
  // The distance from the frame's top edge to the list's: 520 - (-70 + 280) = 310. The bottom one
  // is 520 + (-70 - 280) = 170, and the 560 between them is the list.
  const float listTop = frameSize.y * 0.5f - (listY + listSize.y * 0.5f);
  const float listBottom = frameSize.y * 0.5f + (listY - listSize.y * 0.5f);
  // The covers have to follow the list to hide its rows, and come before the title, tabs, own line
  // and rename field, which lie in the covered areas and would otherwise be hidden too.
  Cover("coverTop", f, plank, frameSize, true, listTop);
  Cover("coverBottom", f, plank, frameSize, false, listBottom);
  auto* driver = f->AddComponent<ClickAndLoadMoreDemoScript>();
  driver->mLoopListView = list;
  auto* source = f->AddComponent<LeaderBoardDataSource>();
  for (int k = 0; k < 3; ++k) source->spriteObjArray[static_cast<size_t>(k)] = Medal(k, 72);

  // Title with a star on either side, and the close button.
  eng::RectTransform* titleRow = sa::Node("titleRow", f, {0.5f, 0.5f}, {0, 455}, {600, 70});
  lb->title = sa::Text("title", titleRow->gameObject, "Classic 8X8", 44, sa::Cream(), {20, 0}, {300, 60});
  lb->titleTransform = sa::Picture("titleStar", titleRow->gameObject, art::Star(), {0.5f, 0.5f}, {180, 0}, {48, 48},
                                   kWhite, false)->gameObject->GetComponent<eng::RectTransform>();
  lb->titleTransformAll = sa::Picture("titleStarAll", titleRow->gameObject, art::Star(), {0.5f, 0.5f}, {-135, 0},
                                      {48, 48}, kWhite, false)->gameObject->GetComponent<eng::RectTransform>();
  // The click handlers hold this reference in place of the bare pointer and test it before use, so
  // a click that comes after the panel is gone does nothing.
  eng::CompRef<LeaderBoard> self(lb);
  sa::LabelButton("ButtonClose", f, sa::TealPill(76, 76), {272, 462}, {76, 76}, "\xC3\x97", 52, sa::Cream(), [self] {
    if (self) {
      SoundManager::PlaySound("btn", 0.6f);
      self->Hide();
    }
  });

  // Three tabs: day, week and all time.
  lb->tabSprites = {sa::HoneyPill(196, 74), sa::TealPill(196, 74)};
  const std::array<const char*, 3> captions = {"Day", "Week", "All Time"};
  for (size_t t = 0; t < 3; ++t) {
    // Each tab owns two neighbouring slots, the dark caption in the even one and the light in the
    // odd: Week (t = 1) has 2 and 3. The tabs start with the light caption, to go with the teal
    // pill.
    lb->contentSprite[2 * t] = art::TextPicture(captions[t], 34, 0x4a240c);
    lb->contentSprite[2 * t + 1] = art::TextPicture(captions[t], 34, 0xfff4de);
    eng::Image* tab = sa::Picture(std::string("Tab") + captions[t], f, lb->tabSprites[1], {0.5f, 0.5f},
                                  {-206.f + 206.f * static_cast<float>(t), 370}, {196, 74}, kWhite, true);
    const int id = static_cast<int>(t);
    // id is captured by value, so each tab keeps its own number after the loop has moved on.
    tab->gameObject->AddComponent<eng::Button>()->onClick = [self, id] {
      if (self) self->ButtonTabClick(id);
    };
    lb->imgTabButton[t] = tab;
    lb->imageContenButton[t] =
        sa::Picture("caption", tab->gameObject, lb->contentSprite[2 * t + 1], {0.5f, 0.5f}, {0, 2}, {100, 40}, kWhite, false);
  }

  // The player's own line.
  eng::Image* own = sa::Picture("HiScore", f, sa::Track(600, 84), {0.5f, 0.5f}, {0, 280}, {600, 84}, kWhite, false);
  auto* hi = own->gameObject->AddComponent<HiScore>();
  hi->txtStt = Label("txtStt", own->gameObject, "#0", 34, sa::Gold(), {-232, 0}, {120, 44}, eng::Align::Center);
  hi->txtName = Label("txtName", own->gameObject, "", 34, sa::Cream(), {-36, 0}, {270, 44}, eng::Align::Left);
  hi->txtScore = Label("txtScore", own->gameObject, "0", 34, sa::Gold(), {190, 0}, {190, 44}, eng::Align::Right);
  own->gameObject->SetActive(false);
  lb->playerHiScores = hi;

  // The rename field.
  Label("nameCaption", f, "Your name", 30, sa::Gold(), {-215, -415}, {170, 40}, eng::Align::Center);
  eng::Image* field = sa::Picture("InputName", f, sa::Track(400, 74), {0.5f, 0.5f}, {75, -415}, {400, 74}, kWhite, true);
  field->gameObject->AddComponent<eng::InputField>();
  lb->inputField = field->gameObject->GetComponent<eng::InputField>();
  // The typed text and the placeholder fill the same box, so either one appears at the same place
  // in the field.
  lb->inputText = Label("text", field->gameObject, "", 34, sa::Cream(), {0, 0}, {370, 44}, eng::Align::Left);
  lb->placeholder = Label("Placeholder", field->gameObject, "Tap to enter your name", 30,
                          eng::Color::Bytes(255, 244, 222, 120), {0, 0}, {370, 44}, eng::Align::Left);
  Label("hint", f, "2 to 16 letters; Enter or a tap beside the field saves", 22, eng::Color::Bytes(255, 214, 140, 170),
        {0, -468}, {600, 30}, eng::Align::Center);
  // The dimmer, the frame, the loading indicator and the notice box all start switched off, so
  // waking the root shows nothing by itself.
  f->SetActive(false);

  // The loading indicator.
  eng::RectTransform* loading = sa::Node("Loading", root, {0.5f, 0.5f}, {0, 0}, {200, 200});
  eng::Image* ring = sa::Picture("ring", loading->gameObject, Ring(128), {0.5f, 0.5f}, {0, 20}, {128, 128}, kWhite, false);
  ring->gameObject->AddComponent<Spin>();
  sa::Text("label", loading->gameObject, "Loading ...", 32, sa::Cream(), {0, -80}, {300, 40});
  loading->gameObject->SetActive(false);
  lb->loadingObject = loading->gameObject;

  // The notice box.
  eng::Image* noti = sa::Picture("Noti", root, sa::WoodPlank(580, 360), {0.5f, 0.5f}, {0, 0}, {580, 360}, kWhite, true);
  sa::Text("title", noti->gameObject, "Leaderboard", 44, sa::Cream(), {0, 120}, {500, 56});
  lb->notiText = sa::Text("notiText", noti->gameObject, "", 30, sa::Gold(), {0, 20}, {520, 110});
  sa::LabelButton("ButtonCloseNoti", noti->gameObject, sa::HoneyPill(240, 84), {0, -110}, {240, 84}, "OK", 40,
                  sa::Ink(), [self] {
                    if (self) {
                      SoundManager::PlaySound("btn", 0.6f);
                      self->SetVisibleNoti();
                    }
                  });
  noti->gameObject->SetActive(false);
  lb->noti = noti->gameObject;

  // Nothing that LeaderBoard needs wired may be set after this, as its component can wake here.
  root->SetActive(true);
  return lb;
}

// Returns 18 jobs: three large pictures, two row strips, seven groups of small pictures and six
// tab captions.
std::vector<preload::Job> LeaderBoardPictureParts() {
  // Each picture takes its cache's lock itself, only while it looks or draws: the main thread is
  // never held up for a whole part.
  // A few small pictures a part, each a few milliseconds at most in the browser.
  std::vector<std::function<void()>> whole = {[] { Medal(0, 72); },
                                              [] { Medal(1, 72); },
                                              [] { Medal(2, 72); },
                                              [] {
                                                Ring(96);
                                                sa::TealPill(76, 76);
                                              },
                                              [] {
                                                sa::HoneyPill(360, 70);
                                                sa::HoneyPill(196, 74);
                                              },
                                              [] {
                                                sa::TealPill(196, 74);
                                                sa::HoneyPill(240, 84);
                                              },
                                              [] {
                                                sa::Track(600, 84);
                                                sa::Track(400, 74);
                                                art::Star();
                                              }};
  // The panel's plank and the notice's, the list's recess and its rows' strips.
  std::vector<preload::Job> parts = {{[] { sa::WoodPlank(660, 1040); }, 1, [] { return sa::WoodPlankStep(660, 1040); }},
                                     {[] { sa::WoodPlank(580, 360); }, 1, [] { return sa::WoodPlankStep(580, 360); }},
                                     BandedJob(RecessPicture(616, 576))};
  // 584 is the list's width of 600 less the 16 taken off for the row templates.
  for (bool light : {true, false}) parts.push_back(BandedJob(RowStripPicture(584, 92, light)));
  // The functions are moved out, so whole must not be used after this loop.
  for (auto& part : whole) parts.push_back({std::move(part), 1});
  // One job for each caption in each of its two colours, matching the tabs' text, size and
  // colours. The lambdas keep only the caption's pointer, which stays valid because it points to a
  // string literal.
  for (const char* caption : {"Day", "Week", "All Time"})
    for (uint32_t rgb : {0x4a240cu, 0xfff4deu})
      parts.push_back({[caption, rgb] { art::TextPicture(caption, 34, rgb); }, 1,
                        [caption, rgb] { return art::TextPictureStep(caption, 34, rgb); }});
  return parts;
}

}  // namespace content
