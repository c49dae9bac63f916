// The continue panel (wooden board, spinning block, honey countdown bar, two answers), the
// rate prompt (three answers), the thrown score numbers and praise words, and the share notice.
#include "content/popups.h"

#include <array>
#include <string>

#include "content/art.h"
#include "content/hud_art.h"
#include "content/screen_art.h"
#include "engine/engine.h"
#include "engine/sprite.h"
#include "screens/rate.h"
#include "screens/save_me.h"
#include "screens/score_and_effect.h"
#include "screens/share.h"

namespace content {

namespace sa = screen_art;

namespace {

// Builds the panels and pop-ups of a game and wires their parts to the screen components that run
// them. Each root is switched off before its component is attached and on again once the fields
// are filled, so the component never wakes up half wired. BuildPlayScreens runs the builders in
// turn, the share notice first. PopupPictureParts draws pictures for them ahead of time, so a size
// or colour changed in a builder must be changed there too.
const eng::Color kWhite = eng::Color::White();
const eng::Color kDim = eng::Color(0.02f, 0.05f, 0.08f, 0.62f);

}  // namespace

SaveMe* BuildSaveMe(eng::Object* canvas) {
  eng::Object* root = eng::CreateObject("SaveMe", canvas);
  root->SetActive(false);
  auto* s = root->AddComponent<SaveMe>();

  // Shadow and frame are each switched off on their own, so switching the root on at the end
  // starts SaveMe without showing the panel.
  eng::Image* shadow = sa::FullScreen("imageShadow", root, kDim, true);
  shadow->gameObject->SetActive(false);
  s->imageShadow = shadow;

  eng::Image* frame = sa::Picture("Frame", root, sa::WoodPlank(600, 690), {0.5f, 0.5f}, {0, 30}, {600, 690}, kWhite, true);
  eng::Object* f = frame->gameObject;
  f->SetActive(false);
  s->Frame = f->GetComponent<eng::RectTransform>();
  sa::Text("title", f, "Continue?", 60, sa::Cream(), {0, 265}, {540, 70});
  sa::Text("about", f, "Watch a video to clear some room", 28, sa::Gold(), {0, 205}, {540, 36});
  sa::Picture("glow", f, sa::Glow(256), {0.5f, 0.5f}, {0, 75}, {300, 300}, kWhite, false);
  eng::Image* cube = sa::Picture("cube", f, art::BlockFace(), {0.5f, 0.5f}, {0, 75}, {150, 150}, kWhite, false);
  cube->gameObject->AddComponent<sa::SquashByTurn>();
  s->cube = cube->gameObject;
  sa::Picture("loadTrack", f, sa::Track(480, 44), {0.5f, 0.5f}, {0, -70}, {480, 44}, kWhite, false);
  // The bar shares the track's centre and is 14 units smaller both ways (466 by 30 in 480 by 44),
  // which leaves a rim of 7 units all round.
  eng::Image* load = sa::Picture("load", f, sa::HoneyPill(466, 30), {0.5f, 0.5f}, {0, -70}, {466, 30}, kWhite, false);
  load->fillMethod = eng::FillMethod::Horizontal;
  // Starts empty; the horizontal fill shows that share of the width, so 0.5 would show 233 of the
  // 466 units.
  load->fillAmount = 0;
  s->load = load;
  // The answers capture s as a plain pointer, so the component must stay on the root for as long
  // as its buttons can be pressed.
  sa::LabelButton("ButtonOK", f, sa::HoneyPill(460, 100), {0, -170}, {460, 100}, "Watch & Continue", 38, sa::Ink(),
                  [s] { s->ButtonOK(); });
  sa::LabelButton("ButtonNoThank", f, sa::TealPill(300, 70), {0, -265}, {300, 70}, "No thanks", 30, sa::Cream(),
                  [s] { s->ButtonNoThank(); });
  root->SetActive(true);
  return s;
}

Rate* BuildRate(eng::Object* canvas) {
  eng::Object* root = eng::CreateObject("Rate", canvas);
  root->SetActive(false);
  auto* r = root->AddComponent<Rate>();

  eng::Image* bg = sa::FullScreen("imgBG", root, kDim, true);
  bg->gameObject->SetActive(false);
  r->imgBG = bg;

  eng::Image* board = sa::Picture("board", root, sa::WoodPlank(600, 600), {0.5f, 0.5f}, {0, 20}, {600, 600}, kWhite, true);
  eng::Object* b = board->gameObject;
  b->SetActive(false);
  r->board = b;
  sa::Text("title", b, "Enjoying Plorvane?", 48, sa::Cream(), {0, 225}, {560, 60});
  sa::Text("about", b, "A rating in the store helps a lot", 28, sa::Gold(), {0, 168}, {560, 36});
  // Five stars centred on the board at x = -160, -80, 0, 80 and 160; at 64 wide they stand 16
  // apart.
  for (int k = 0; k < 5; ++k)
    sa::Picture("star", b, hud_art::RateStar(64), {0.5f, 0.5f}, {-160.f + 80.f * static_cast<float>(k), 90}, {64, 64},
                kWhite, false);
  // The number passed to ClickButton is all that tells Rate which answer was pressed: 0 rate, 1
  // later, 2 never.
  sa::LabelButton("ButtonRate", b, sa::HoneyPill(420, 96), {0, -20}, {420, 96}, "Rate Now", 40, sa::Ink(),
                  [r] { r->ClickButton(0); });
  sa::LabelButton("ButtonLater", b, sa::TealPill(420, 76), {0, -125}, {420, 76}, "Later", 32, sa::Cream(),
                  [r] { r->ClickButton(1); });
  sa::LabelButton("ButtonNever", b, sa::TealPill(420, 76), {0, -215}, {420, 76}, "Never", 32, sa::Cream(),
                  [r] { r->ClickButton(2); });
  root->SetActive(true);
  return r;
}

namespace {
// The score pop-ups' pictures, drawn once per run: text pictures take a moment.
struct ScorePictures {
  // Entry k is the picture of kPoints[k] or kPraise[k], so the array sizes here must follow those
  // tables.
  std::array<eng::TexturePtr, 5> scores;
  std::array<eng::TexturePtr, 4> effects;
};
const std::array<const char*, 5> kPoints = {"+72", "+216", "+432", "+864", "+1440"};
// In the order of the praise sounds: "sound_good", "sound_great", "sound_amazing", "sound_exilent".
const std::array<const char*, 4> kPraise = {"Good!", "Great!", "Amazing!", "Excellent!"};
// Shared by the table and the start-up jobs, so both ask TextPicture for the same pictures.
constexpr float kPointsHeight = 72, kPraiseHeight = 96;
constexpr uint32_t kPointsColour = 0xfff1b8, kPraiseColour = 0xffc94f;
eng::TexturePtr PointsPicture(const char* text) { return art::TextPicture(text, kPointsHeight, kPointsColour); }
eng::TexturePtr PraisePicture(const char* text) { return art::TextPicture(text, kPraiseHeight, kPraiseColour); }
// The local static is filled by the first caller; a second thread arriving meanwhile waits for it,
// and the reference stays good for the rest of the run.
const ScorePictures& ScorePics() {
  static const ScorePictures pics = [] {
    ScorePictures p;
    for (size_t k = 0; k < kPoints.size(); ++k) p.scores[k] = PointsPicture(kPoints[k]);
    for (size_t k = 0; k < kPraise.size(); ++k) {
      p.effects[k] = PraisePicture(kPraise[k]);
      p.effects[k]->name = kPraise[k];
    }
    return p;
  }();
  return pics;
}
}  // namespace

// The jobs drop the pictures they make: their use is that a builder asking later with the same
// arguments finds them made. The lambdas capture text and height by value, since they run after
// the loops have ended.
std::vector<preload::Job> PopupPictureParts() {
  // The score pop-ups' texts a part each (each kept by TextPicture), then their table.
  std::vector<preload::Job> parts;
  for (const char* text : kPoints)
    parts.push_back({[text] { art::TextPicture(text, kPointsHeight, kPointsColour); }, 1,
                     [text] { return art::TextPictureStep(text, kPointsHeight, kPointsColour); }});
  for (const char* text : kPraise)
    parts.push_back({[text] { art::TextPicture(text, kPraiseHeight, kPraiseColour); }, 1,
                     [text] { return art::TextPictureStep(text, kPraiseHeight, kPraiseColour); }});
  // Comes after the texts so that it only has to collect them; run earlier, it would draw all nine
  // in one go, as it has no step function.
  parts.push_back({[] { ScorePics(); }, 1});
  // The two plank heights are those of the continue panel (690) and the rate prompt (600).
  for (int h : {690, 600}) parts.push_back({[h] { sa::WoodPlank(600, h); }, 1, [h] { return sa::WoodPlankStep(600, h); }});
  // Smaller pictures are grouped, each group one job without steps. The temporary vector lives
  // until the loop ends, and its elements are not const, so each function can be moved out.
  for (auto& part : std::vector<std::function<void()>>{
          [] { sa::Glow(256); },
          [] {
            sa::Track(480, 44);
            sa::HoneyPill(466, 30);
            sa::HoneyPill(460, 100);
          },
          [] {
            sa::TealPill(300, 70);
            hud_art::RateStar(64);
            sa::HoneyPill(420, 96);
            sa::TealPill(420, 76);
          }})
    parts.push_back({std::move(part), 1});
  return parts;
}

// Takes no canvas: these are world sprites under a root of their own. If the picture table has not
// been made yet, it is drawn here.
ScoreAndEffect* BuildScoreAndEffect() {
  const ScorePictures& pics = ScorePics();
  eng::Object* root = eng::CreateObject("ScoreAndEffect");
  root->SetActive(false);
  auto* se = root->AddComponent<ScoreAndEffect>();
  se->scores = pics.scores;
  se->effects = pics.effects;
  // Makes the score object first, then the effect; both stay hidden, and their sprites have no
  // picture yet.
  for (bool isEffect : {false, true}) {
    eng::Object* o = eng::CreateObject(isEffect ? "effect" : "score", root);
    auto* sprite = o->AddComponent<eng::Sprite>();
    sprite->sortingOrder = 20;
    o->SetActive(false);
    if (isEffect) {
      se->effect = o;
      se->sprEffect = sprite;
    } else {
      se->score = o;
      se->sprScore = sprite;
    }
  }
  root->SetActive(true);
  return se;
}

// While an instance lives, further calls return it and build no second canvas.
Share* EnsureShare() {
  if (Share::instance) return Share::instance.get();
  eng::Object* root = sa::MakeCanvas("Share", 20);
  root->SetActive(false);
  auto* share = root->AddComponent<Share>();
  eng::Image* box =
      sa::Picture("Notice", root, sa::TealPill(600, 84), {0.5f, 0.f}, {0, 170}, {600, 84}, kWhite, false);
  share->notice = sa::Text("Text", box->gameObject, "", 30, sa::Cream(), {0, 0}, {580, 40});
  // Only the box is hidden; the root goes active, so Share can run while its notice is out of
  // sight.
  box->gameObject->SetActive(false);
  root->SetActive(true);
  return share;
}

// sortOrder places only the canvas with the continue panel and the rate prompt; the score pop-ups
// and the share notice have their own fixed order of 20.
PlayScreens BuildPlayScreens(int sortOrder) {
  EnsureShare();
  eng::Object* canvas = sa::MakeCanvas("PopupCanvas", sortOrder);
  PlayScreens out;
  out.saveMe = BuildSaveMe(canvas);
  out.rate = BuildRate(canvas);
  out.scoreAndEffect = BuildScoreAndEffect();
  return out;
}

}  // namespace content
