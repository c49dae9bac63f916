// Where the heads-up bar's and the game-over panel's parts sit, their pictures and bindings.
#include "content/hud_layout.h"

#include <cmath>
#include <mutex>
#include <string>
#include <tuple>

#include "content/art.h"
#include "content/objects.h"
#include "content/effects.h"
#include "content/hud_art.h"
#include "engine/engine.h"
#include "engine/hit.h"
#include "engine/sprite.h"
#include "screens/game_over.h"
#include "screens/game_play_ui.h"
#include "services/view_helpers.h"

namespace content {

namespace {

using hud_art::Face;
using hud_art::Icon;

const eng::Color kGold = eng::Color::Bytes(255, 214, 140);
const eng::Color kCream = eng::Color::Bytes(255, 244, 222);

// --- world pieces of the bar

// A round bar button the controller finds by its tag.
eng::Object* BarButton(const std::string& tag, eng::Object* parent, const eng::TexturePtr& face, float x, float scale,
                       float size = 1.0f) {
  eng::Object* b = SpriteObject(tag, parent, face, {size, size}, {x, -0.5f, -0.4f});
  b->tag = tag;
  b->localScale = {scale, scale, scale};
  b->AddComponent<eng::Collider2D>()->radius = size / 2;
  return b;
}

// A label group: a plaque with a caption above its number.
eng::TextLabel* LabelGroup(const std::string& name, eng::Object* bar, const std::string& caption, float x,
                           eng::Object** group) {
  eng::Object* g = eng::CreateObject(name, bar);
  g->localPosition = {x, -0.47f, -0.4f};
  SpriteObject("Plaque", g, hud_art::Plaque(200, 84), {2.0f, 0.84f}, {0, 0, 0});
  WorldText("Caption", g, caption, 0.22f, {0, 0.2f, -0.05f}, kGold);
  *group = g;
  return WorldText(name == "labelScore" ? "txtScore" : "txtBest", g, "0", 0.42f, {0, -0.12f, -0.05f}, kCream);
}

// --- canvas pieces of the panel

}  // namespace

// --- the light's pictures along the flash's path over the cup (130 units wide; the flash is
// 120), drawn once per run

namespace {
constexpr int kSheenFrames = 14;
eng::TexturePtr DrawSheenFrame(int k) {
  constexpr float kCup = 130.f;
  const float f = static_cast<float>(k) / (kSheenFrames - 1);
  const eng::Vec2 at = GameOver::FLASH_START + (GameOver::FLASH_END - GameOver::FLASH_START) * f;
  return hud_art::CupSheen(128, {at.x / kCup, at.y / kCup}, 60.f / kCup);
}
// The frames the start-up work has made so far, one a step, until SheenFrames takes them.
struct SheenWork {
  std::mutex lock;
  std::vector<eng::TexturePtr> made;
  bool taken = false;
};
SheenWork& Sheen() {
  static SheenWork work;
  return work;
}
}  // namespace

const std::vector<eng::TexturePtr>& SheenFrames() {
  static const std::vector<eng::TexturePtr> frames = [] {
    SheenWork& work = Sheen();
    const std::lock_guard<std::mutex> guard(work.lock);
    std::vector<eng::TexturePtr> out = std::move(work.made);
    while (out.size() < static_cast<size_t>(kSheenFrames)) out.push_back(DrawSheenFrame(static_cast<int>(out.size())));
    work.taken = true;
    return out;
  }();
  return frames;
}

float SheenFramesStep() {
  SheenWork& work = Sheen();
  const std::lock_guard<std::mutex> guard(work.lock);
  if (work.taken || work.made.size() >= static_cast<size_t>(kSheenFrames)) return 1;
  work.made.push_back(DrawSheenFrame(static_cast<int>(work.made.size())));
  return static_cast<float>(work.made.size()) / kSheenFrames;
}

namespace {

eng::RectTransform* Node(const std::string& name, eng::Object* parent, eng::Vec2 pos, eng::Vec2 size) {
  eng::Object* o = eng::CreateObject(name, parent);
  auto* rt = o->AddComponent<eng::RectTransform>();
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

eng::Image* Picture(const std::string& name, eng::Object* parent, const eng::TexturePtr& pic, eng::Vec2 pos,
                    eng::Vec2 size, bool raycast = false) {
  eng::RectTransform* rt = Node(name, parent, pos, size);
  auto* img = rt->gameObject->AddComponent<eng::Image>();
  img->picture = pic;
  img->raycastTarget = raycast;
  return img;
}

// A picture of a line of text at a height in canvas units, keeping its aspect.
eng::Image* TextImage(const std::string& name, eng::Object* parent, const std::string& text, uint32_t rgb,
                      eng::Vec2 pos, float height) {
  eng::TexturePtr pic = art::TextPicture(text, 96, rgb);
  const float w = height * static_cast<float>(pic->width) / static_cast<float>(pic->height);
  return Picture(name, parent, pic, pos, {w, height});
}

eng::UIText* Text(const std::string& name, eng::Object* parent, const std::string& text, float fontSize,
                  eng::Color color, eng::Vec2 pos, eng::Vec2 size, eng::Align align = eng::Align::Center) {
  eng::RectTransform* rt = Node(name, parent, pos, size);
  auto* t = rt->gameObject->AddComponent<eng::UIText>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->align = align;
  return t;
}

// A round panel button calling fn, with the press sound and pulse of every panel button.
void PanelButton(const std::string& name, eng::Object* parent, Icon icon, Face face, eng::Vec2 pos, float size,
                 std::function<void()> fn) {
  eng::Image* img = Picture(name, parent, hud_art::Button(icon, face, 192), pos, {size, size}, true);
  auto* button = img->gameObject->AddComponent<eng::Button>();
  button->onClick = std::move(fn);
  img->gameObject->AddComponent<ButtonClickEffect>()->BindTo(button);
}

// The sparks' colours, one per burst.
const eng::Color kSparkColours[FireworkShow::kBursts] = {eng::Color::Bytes(255, 211, 107), eng::Color::Bytes(255, 138, 92),
                                                         eng::Color::Bytes(140, 232, 220)};
// The bursts' centres in the panel's units.
const eng::Vec2 kBurstAt[FireworkShow::kBursts] = {{-160.f, 330.f}, {175.f, 260.f}, {-205.f, 40.f}};

}  // namespace

HudObjects BuildHud(eng::Object* parent) {
  HudObjects out;
  // The bar waits above every screen (the tallest shows 8 units above the centre).
  eng::Object* bar = eng::CreateObject("TopBar", parent);
  bar->localPosition = {0, 10.5f, 2};
  auto* hud = bar->AddComponent<GamePlayUI>();
  out.ui = hud;

  hud->bg = SpriteObject("bg", bar, hud_art::Bar(), {7.2f, 2.0f}, {0, 0, -0.3f});
  eng::Object* deco = eng::CreateObject("deco", bar);
  SpriteObject("Ornament", deco, hud_art::CornerDeco(96), {0.72f, 0.72f}, {0.36f, -0.36f, 0});
  deco->localPosition = {-3.6f, 0, -0.3f};
  hud->deco = deco;

  eng::Object* best = nullptr;
  eng::Object* score = nullptr;
  hud->txtBest = LabelGroup("labelHighScore", bar, "BEST", -1.28f, &best);
  hud->txtScore = LabelGroup("labelScore", bar, "SCORE", 1.29f, &score);
  hud->labelHighScore = best;
  hud->labelScore = score;

  out.buttonPause = BarButton("ButtonSetting", bar, hud_art::Button(Icon::Gear, Face::Honey, 160), kPauseButtonX, 1.f,
                               0.87f);
  eng::Object* music = BarButton("ButtonMusic", bar, hud_art::Button(Icon::SoundOn, Face::Honey, 160), -2.05f, 0.f);
  hud->btMusic = music;
  hud->sprSound = music->GetComponent<eng::Sprite>();
  hud->sprsSound = {hud_art::Button(Icon::SoundOff, Face::Honey, 160), hud_art::Button(Icon::SoundOn, Face::Honey, 160)};
  hud->btReplay = BarButton("ButtonReplay", bar, hud_art::Button(Icon::Replay, Face::Honey, 160), -0.85f, 0.f);
  hud->btRank = BarButton("ButtonRank", bar, hud_art::Button(Icon::Rank, Face::Honey, 160), 0.35f, 0.f);
  hud->btMenu = BarButton("ButtonMenu", bar, hud_art::Button(Icon::Home, Face::Honey, 160), kMenuButtonX, 0.f);

  out.botTopBar = eng::CreateObject("botTopBar", bar);
  out.botTopBar->localPosition = {0, -1.0f, 0};
  return out;
}

std::vector<preload::Job> HudPictureParts() {
  // The larger pictures a band a step, the smaller a part each: a few milliseconds at most in the
  // browser.
  using paint::BandedJob;
  std::vector<preload::Job> parts = {BandedJob(hud_art::PlaquePicture(200, 84)), BandedJob(hud_art::BarPicture()),
                                     BandedJob(hud_art::CornerDecoPicture(96))};
  for (Icon icon : {Icon::Gear, Icon::SoundOn, Icon::SoundOff, Icon::Replay, Icon::Rank, Icon::Home})
    parts.push_back(BandedJob(hud_art::ButtonPicture(icon, Face::Honey, 160)));
  parts.push_back(BandedJob(hud_art::PanelFramePicture(496, 688)));
  parts.push_back({[] { art::TextPicture("GAME OVER", 96, 0xffd36b); }, 1, [] { return art::TextPictureStep("GAME OVER", 96, 0xffd36b); }});
  parts.push_back(BandedJob(hud_art::CupPicture(256)));
  parts.push_back({[] { SheenFrames(); }, 1, SheenFramesStep});
  for (Icon icon : {Icon::Home, Icon::Rank, Icon::Star, Icon::Share}) parts.push_back(BandedJob(hud_art::ButtonPicture(icon, Face::Teal, 192)));
  parts.push_back(BandedJob(hud_art::ButtonPicture(Icon::Replay, Face::Honey, 192)));
  parts.push_back(BandedJob(hud_art::GlowPicture(192)));
  parts.push_back(BandedJob(hud_art::SparkPicture(64)));
  parts.push_back(BandedJob(hud_art::PlaquePicture(220, 52)));
  parts.push_back({[] { art::TextPicture("NEW BEST!", 96, 0xffe27a); }, 1, [] { return art::TextPictureStep("NEW BEST!", 96, 0xffe27a); }});
  return parts;
}

GameOver* BuildGameOver(eng::Object* parent, int sortOrder) {
  eng::Object* root = eng::CreateObject("GameOver", parent);
  root->AddComponent<eng::Canvas>()->sortOrder = sortOrder;
  auto* go = root->AddComponent<GameOver>();
  eng::CompRef<GameOver> self(go);

  eng::Image* backdrop = Picture("Backdrop", root, nullptr, {0, 0}, {0, 0}, true);
  backdrop->gameObject->GetComponent<eng::RectTransform>()->Stretch();
  backdrop->color = eng::Color(0.02f, 0.05f, 0.08f, 0.62f);
  backdrop->enabled = false;
  go->image = backdrop;

  // The panel shrinks on squat screens so that its new-best ribbon stays clear of the bar.
  eng::RectTransform* fit = Node("Fit", root, {0, 0}, {0, 0});
  fit->Stretch();
  fit->gameObject->AddComponent<FitUnderBar>();
  eng::RectTransform* frame = Node("Frame", fit->gameObject, {0, 0}, {620, 860});
  go->frame = frame->gameObject;
  eng::Object* f = frame->gameObject;
  Picture("FrameArt", f, hud_art::PanelFrame(496, 688), {0, 0}, {620, 860});
  TextImage("Title", f, "GAME OVER", 0xffd36b, {0, 352}, 78);
  Text("ScoreCaption", f, "SCORE", 40, kGold, {0, 266}, {400, 50});
  go->txtScore = Text("txtScore", f, "0", 124, kCream, {0, 180}, {560, 130});
  Picture("Divider", f, nullptr, {0, 96}, {440, 4})->color = eng::Color::Bytes(255, 201, 79, 110);

  // The best row: its layout origin lies 138 units above the row so that the label's two
  // places (-115, -138) and (-69, -138) are its own.
  eng::RectTransform* row = Node("BestRow", f, {0, 128}, {0, 0});
  eng::RectTransform* cupSlot = Node("CupSlot", row->gameObject, {-205, -138}, {130, 130});
  go->cupIcon = Picture("cupIcon", cupSlot->gameObject, hud_art::Cup(256), {0, 0}, {130, 130})
                    ->gameObject->GetComponent<eng::RectTransform>();
  // The flash element sweeps as the panel moves it but draws nothing itself: the light is seen
  // only on the cup's gold, through the sheen pictures laid over the cup.
  eng::Image* flash = Picture("flash", cupSlot->gameObject, nullptr, GameOver::FLASH_START, {120, 120});
  flash->color = eng::Color(1, 1, 1, 0);
  flash->gameObject->SetActive(false);
  go->flash = flash->gameObject->GetComponent<eng::RectTransform>();
  eng::Image* sheen = Picture("sheen", go->cupIcon->gameObject, nullptr, {0, 0}, {0, 0});
  sheen->gameObject->GetComponent<eng::RectTransform>()->Stretch();
  sheen->gameObject->SetActive(false);
  auto* light = cupSlot->gameObject->AddComponent<CupSheen>();
  light->flash = go->flash;
  light->sheen = sheen;
  light->from = GameOver::FLASH_START;
  light->to = GameOver::FLASH_END;
  light->frames = SheenFrames();

  eng::RectTransform* label = Node("labelBest", row->gameObject, {-115, -138}, {300, 120});
  label->pivot = {0, 0.5f};
  // Both lines start at the group's left edge, where its anchored position puts it.
  for (auto [name, text, size, y] : {std::tuple{"Caption", "BEST", 38.f, 30.f}, std::tuple{"txtHighScore", "0", 70.f, -22.f}}) {
    eng::UIText* line = Text(name, label->gameObject, text, size, size > 50 ? kCream : kGold, {0, y}, {300, size + 8},
                             eng::Align::Left);
    auto* rt = line->gameObject->GetComponent<eng::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0.5f};
    rt->pivot = {0, 0.5f};
    if (size > 50) go->txtHighScore = line;
  }
  go->labelBest = label;

  // The buttons pop in as one group once the best has rolled up.
  eng::RectTransform* buttons = Node("resumeButton", f, {0, -190}, {600, 320});
  eng::Object* b = buttons->gameObject;
  PanelButton("Home", b, Icon::Home, Face::Teal, {-190, 0}, 124, [self] {
    if (self) self->HomeButton();
  });
  PanelButton("Replay", b, Icon::Replay, Face::Honey, {0, 0}, 168, [self] {
    if (self) self->ReSetButton();
  });
  PanelButton("Rank", b, Icon::Rank, Face::Teal, {190, 0}, 124, [self] {
    if (self) self->RankButton();
  });
  PanelButton("Rate", b, Icon::Star, Face::Teal, {-78, -144}, 100, [self] {
    if (self) self->RateButton();
  });
  PanelButton("Share", b, Icon::Share, Face::Teal, {78, -144}, 100, [self] {
    if (self) self->ShareButton();
  });
  b->localScale = {0, 0, 0};
  go->resumeButton = buttons;

  // The new-best presentation, drawn over the rest of the panel.
  eng::Image* dim = Picture("blackOut", f, nullptr, {0, 0}, {6000, 6000});
  auto* dimRect = dim->gameObject->GetComponent<eng::RectTransform>();
  dimRect->anchorMin = {0, 0};
  dimRect->anchorMax = {1, 1};
  dim->color = eng::Color::Bytes(0, 0, 0, 205);
  dim->gameObject->SetActive(false);
  go->blackOut = dim;

  eng::RectTransform* bigCup = Node("cupIconAnimation", f, {-205, -10}, {130, 130});
  Picture("Glow", bigCup->gameObject, hud_art::Glow(192), {0, 0}, {300, 300});
  Picture("Cup", bigCup->gameObject, hud_art::Cup(256), {0, 0}, {130, 130});
  bigCup->gameObject->SetActive(false);
  go->cupIconAnimation = bigCup;

  eng::RectTransform* fw = Node("fireWork", f, {0, 0}, {620, 860});
  auto* show = fw->gameObject->AddComponent<FireworkShow>();
  const eng::TexturePtr spark = hud_art::Spark(64);
  for (int k = 0; k < FireworkShow::kPerBurst * FireworkShow::kBursts; ++k) {
    eng::Image* s = Picture("Spark", fw->gameObject, spark, {0, 0}, {46, 46});
    s->gameObject->SetActive(false);
    show->sparks.push_back({s->gameObject->GetComponent<eng::RectTransform>(), s});
  }
  fw->gameObject->SetActive(false);
  go->fireWork = fw->gameObject;

  eng::RectTransform* ribbon = Node("newBestLabel", f, {0, 448}, {440, 104});
  Picture("Plaque", ribbon->gameObject, hud_art::Plaque(220, 52), {0, 0}, {440, 104});
  TextImage("Text", ribbon->gameObject, "NEW BEST!", 0xffe27a, {0, 0}, 84);
  ribbon->gameObject->SetActive(false);
  go->newBestLabel = ribbon->gameObject;

  f->SetActive(false);
  return go;
}

void FireworkShow::Update() {
  const int64_t frame = eng::E().clock.frameCount;
  if (frame != lastFrame_ + 1) t_ = 0;  // shown again: a new show
  lastFrame_ = frame;
  t_ += eng::E().clock.unscaledDeltaTime;
  for (size_t k = 0; k < sparks.size(); ++k) {
    const Spark& s = sparks[k];
    if (!s.rect || !s.image) continue;
    const int burst = static_cast<int>(k) / kPerBurst, i = static_cast<int>(k) % kPerBurst;
    const float age = t_ - burst * kGap;
    const bool alive = age >= 0 && age < kLife && burst < kBursts;
    s.rect->gameObject->SetActive(alive);
    if (!alive) continue;
    // Evenly spread directions with a per-spark speed; the sparks slow down and fall.
    const float angle = 6.2831853f * (static_cast<float>(i) + 0.35f * burst) / kPerBurst;
    const float speed = 200.f + 70.f * static_cast<float>((i * 7 + burst * 3) % 5) / 4.f;
    const float travel = speed * (1.f - std::exp(-3.f * age));
    const eng::Vec2 at = kBurstAt[burst];
    s.rect->anchoredPosition = {at.x + std::cos(angle) * travel, at.y + std::sin(angle) * travel - 60.f * age * age};
    const float life = age / kLife;
    const float size = 1.f - 0.5f * life;
    s.rect->gameObject->localScale = {size, size, 1};
    s.image->color = kSparkColours[burst].WithAlpha(1.f - life * life);
  }
}

}  // namespace content
