// The loading screen (title, spinning block, bar, percentage) and the menu (six wooden
// entries with names, best and saved scores, the played-last tag).
#include "content/menu_scene.h"

#include "services/view_helpers.h"

#include <algorithm>
#include <array>

#include "board/data.h"
#include "content/art.h"
#include "content/hud_art.h"
#include "content/effects.h"
#include "content/popups.h"
#include "content/preload.h"
#include "content/screen_art.h"
#include "engine/engine.h"
#include "platform/platform.h"
#include "screens/loading.h"
#include "screens/menu.h"

namespace content {

namespace sa = screen_art;

namespace {

// Builds the object trees of the loading screen and the menu. Both builders make a canvas, give it
// the shared camera and backdrop, add their pictures from back to front and hand pointers to the
// moving parts to a controller component, which they return. The black sheet goes in last so that
// it covers everything: clear and switched off on the loading screen, opaque on the menu. The
// menu's component is kept asleep until its fields are filled.
const eng::Color kWhite = eng::Color::White();

// The game's name as a picture, height canvas units tall.
eng::Image* Title(eng::Object* parent, eng::Vec2 anchor, eng::Vec2 pos, float height) {
  // Drawn on the first call and kept for the run, so the loading screen and the menu share one
  // picture at different heights.
  static eng::TexturePtr pic = art::TextPicture("Plorvane", kTitlePixels, 0xffc94f);
  // Keeps the picture's proportions: one of 400 x 100 pixels at height 150 would be 600 wide.
  const float w = height * static_cast<float>(pic->width) / static_cast<float>(pic->height);
  return sa::Picture("title", parent, pic, anchor, pos, {w, height}, kWhite, false);
}

eng::Object* Backdrop(eng::Object* canvas) {
  eng::E().camera.background = eng::Color::Bytes(14, 28, 41);
  // Every scene fits the camera the same way as the play scene.
  eng::CreateObject("Main Camera")->AddComponent<CCamera>(false, 720.f, 720.f, 1280.f, 2560.f);
  eng::Image* back = sa::FullScreen("Backdrop", canvas, kWhite, false);
  // The white tint given above leaves the picture's colours unchanged.
  back->picture = art::Backdrop();
  return back->gameObject;
}

}  // namespace

LoadingController* BuildLoadingScene() {
  EnsureShare();
  eng::Object* canvas = sa::MakeCanvas("Canvas", 0);
  Backdrop(canvas);

  eng::Object* root = eng::CreateObject("LoadingController", canvas);
  auto* lc = root->AddComponent<LoadingController>();

  eng::Image* title = Title(canvas, {0.5f, 0.5f}, {0, 300}, 150);
  // At zero scale nothing of the title shows until something scales it up.
  title->gameObject->localScale = {0, 0, 1};
  lc->title = title->gameObject;

  // The glow, the sparkle and the block share one centre and shrink from 460 to 340 to 170, so
  // each must be added after the larger one behind it.
  lc->lightParticle = sa::Picture("lightParticle", canvas, sa::Glow(256), {0.5f, 0.5f}, {0, 20}, {460, 460}, kWhite, false)
                          ->gameObject;
  lc->particle =
      sa::Picture("particle", canvas, art::Sparkle(), {0.5f, 0.5f}, {0, 20}, {340, 340}, kWhite, false)->gameObject;
  eng::Image* cube = sa::Picture("cube", canvas, art::BlockFace(), {0.5f, 0.5f}, {0, 20}, {170, 170}, kWhite, false);
  cube->gameObject->AddComponent<sa::SquashByTurn>();
  lc->cube = cube->gameObject;

  sa::Text("Caption", canvas, "LOADING", 30, sa::Gold(), {0, -205}, {520, 40});
  sa::Picture("barTrack", canvas, sa::Track(540, 48), {0.5f, 0.5f}, {0, -260}, {540, 48}, kWhite, false);
  // The bar is 16 units smaller than its track both ways, which leaves a margin of 8 all round.
  eng::Image* bar = sa::Picture("barLoading", canvas, sa::HoneyPill(524, 32), {0.5f, 0.5f}, {0, -260}, {524, 32}, kWhite,
                                false);
  // Filling uncovers the pill from one side instead of stretching it, so its rounded end keeps its
  // shape.
  bar->fillMethod = eng::FillMethod::Horizontal;
  bar->fillAmount = 0;
  lc->barLoading = bar;
  lc->txtPercent = sa::Text("txtPercent", canvas, "0%", 48, sa::Cream(), {0, -330}, {300, 60});
  // The function itself is handed over, not its result, so the controller can ask for the current
  // progress whenever it needs it.
  lc->workProgress = preload::Progress;
  // Set only in a deterministic run; otherwise the field keeps its default.
  if (plat::Current().deterministic) lc->waitForWork = preload::WaitFor;

  eng::Image* black = sa::FullScreen("blackIn", canvas, eng::Color(0, 0, 0, 0), true);
  black->gameObject->SetActive(false);
  lc->blackIn = black;
  return lc;
}

Menu* BuildMenuScene() {
  eng::Object* canvas = sa::MakeCanvas("Canvas", 0);
  Backdrop(canvas);
  Title(canvas, {0.5f, 1.f}, {0, -95}, 112);

  // Awake fills the texts, so the component wakes once its fields are wired.
  eng::Object* root = eng::CreateObject("Menu", canvas);
  root->SetActive(false);
  auto* menu = root->AddComponent<Menu>();

  // Screen order: the five entries of the tables, then Game Time.
  const std::array<const char*, 5> names = {"Classic 8X8", "Classic 10X10", "Block Sudoku", "Bomb Mode", "Rotate Mode"};
  const eng::Vec2 size{600, 124};
  for (int i = 0; i < 6; ++i) {
    // The entries stand at 300, 162, 24 and so on down to -390. The step of 138 leaves a gap of 14
    // between planks 124 high.
    const float y = 300.f - 138.f * static_cast<float>(i);
    // Entries wait off screen, alternately left and right, until they slide in.
    const float startX = i % 2 == 0 ? -800.f : 800.f;
    const bool isTime = i == 5;
    // Game Time is not in the table, so the test also keeps i = 5 from reading past its five
    // entries. The component is still asleep here, so the table must be filled from construction
    // and not by Awake.
    const int mode = isTime ? static_cast<int>(TypeOfGame::GAME_TIME) : static_cast<int>(menu->typeOfGames[i]);
    eng::Image* plank = sa::Picture(isTime ? "buttonTime" : "button" + std::to_string(i), canvas,
                                    sa::WoodPlank(600, 124), {0.5f, 0.5f}, {startX, y}, size, kWhite, true);
    eng::Object* b = plank->gameObject;
    // mode is copied for each button, while menu is a bare pointer, so the component has to live
    // as long as the buttons.
    b->AddComponent<eng::Button>()->onClick = [menu, mode] { menu->GotoGame(mode); };
    sa::Picture("icon", b, hud_art::ModeIcon(mode, 96), {0.5f, 0.5f}, {-245, 0}, {80, 80}, kWhite, false);
    sa::Text("name", b, isTime ? "Game Time" : names[i], 40, sa::Cream(), {-40, 16}, {330, 48}, eng::Align::Left);
    auto* rt = b->GetComponent<eng::RectTransform>();
    // Game Time keeps a best and a saved game as the others do, and shows them the same way.
    eng::UIText* score = sa::Text("textScore", b, "Score: 0", 26, sa::Gold(), {-40, -28}, {330, 32}, eng::Align::Left);
    sa::Text("captionBest", b, "BEST", 22, sa::Gold(), {205, 24}, {120, 28}, eng::Align::Right);
    eng::UIText* best = sa::Text("textBest", b, "0", 40, sa::Cream(), {175, -14}, {180, 48}, eng::Align::Right);
    // At y = 62, half the plank's height, the tag straddles the plank's top edge.
    eng::Image* mark = sa::Picture("recentlyPlayed", b, sa::HoneyPill(176, 40), {0.5f, 0.5f}, {-170, 62}, {176, 40},
                                   kWhite, false);
    sa::Text("Label", mark->gameObject, "PLAYED LAST", 20, sa::Ink(), {0, 0}, {176, 40});
    mark->gameObject->SetActive(false);
    auto* markRect = mark->gameObject->GetComponent<eng::RectTransform>();
    // Game Time has fields of its own, and the continue keeps index 5 away from the arrays filled
    // below.
    if (isTime) {
      menu->buttonTime = rt;
      menu->textScoreTime = score;
      menu->textBestTime = best;
      menu->recentlyPlayedTime = markRect;
      continue;
    }
    menu->button[i] = rt;
    menu->textsScore[i] = score;
    menu->textsBest[i] = best;
    menu->recentlyPlayeds[i] = markRect;
  }

  // Opaque from the start, so the menu opens black and stays so until the sheet is faded or
  // hidden.
  menu->blackIn = sa::FullScreen("blackIn", canvas, eng::Color(0, 0, 0, 1), true);
  root->SetActive(true);
  return menu;
}

}  // namespace content
