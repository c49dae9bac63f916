// What each scene contains and where: the play scene's board, tray, labels, pools and pictures.
#include "content/scenes.h"

#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "board/cells.h"
#include "board/data.h"
#include "board/pools.h"
#include "content/art.h"
#include "content/effects.h"
#include "content/guide_objects.h"
#include "content/hud_art.h"
#include "content/hud_layout.h"
#include "content/kept.h"
#include "content/leaderboard_objects.h"
#include "content/menu_scene.h"
#include "content/objects.h"
#include "content/pieces.h"
#include "content/paint.h"
#include "content/popups.h"
#include "content/preload.h"
#include "content/screen_art.h"
#include "content/sounds.h"
#include "engine/engine.h"
#include "engine/hit.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "leaderboard/leader_board.h"
#include "modes/bomb.h"
#include "modes/button_rotate.h"
#include "modes/star.h"
#include "modes/time_add.h"
#include "modes/time_count.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "play/block.h"
#include "play/manager.h"
#include "screens/game_over.h"
#include "screens/game_play_ui.h"
#include "screens/rate.h"
#include "screens/save_me.h"
#include "screens/score_and_effect.h"
#include "services/ads_controller.h"
#include "services/my_resources.h"
#include "services/settings_store.h"
#include "services/view_helpers.h"

namespace content {

namespace {

// Pictures made once per run; the boards take a tenth of a second each to draw.
struct Pictures {
  // The boards held in memory: where the cache folder outlives the run, only the one of the
  // mode played last (or to be played first); the others are read back from there when a
  // scene needs them. Without such a folder every board drawn is held.
  std::array<eng::TexturePtr, 3> boards;  // sides 8, 9, 10
  // A board the start-up work is drawing a band of rows at a time: its picture so far and the
  // next row to draw. Nothing sees it until its last band is drawn.
  struct Drawing {
    eng::TexturePtr picture;
    int next = 0;
  };
  std::array<Drawing, 3> drawing;
  std::string boardsFolder;               // the cache folder they were held for
  eng::TexturePtr trayShadow, timePanel, timeTrack;
  std::array<eng::TexturePtr, 3> ends;
};
Pictures& Made() {
  static Pictures p;
  return p;
}
// The cache folder outlives the run.
bool BoardsKept() {
  const plat::Services& s = plat::Current();
  return !s.cacheDir.empty() && s.cacheOutlivesRun;
}
// And boards not held are read back from it when asked for.
bool BoardsOnDisk() { return BoardsKept() && !plat::Current().cacheReadOnce; }
size_t BoardIndex(int n) { return n == 8 ? 0 : n == 9 ? 1 : 2; }
const ModeRow& BoardRow(size_t k) {
  return Data::RowOf(k == 0 ? TypeOfGame::GAME_88 : k == 1 ? TypeOfGame::GAME_SUDOKU : TypeOfGame::GAME_1010);
}
// The boards' picture settings: 0.2 world units of frame, 128 pixels a unit.
constexpr float kBoardMargin = 0.2f, kBoardPixels = 128;
// Reads or keeps a board in the cache folder: draw gives it when the folder has none.
eng::TexturePtr KeptBoard(const ModeRow& row, const std::function<eng::TexturePtr()>& draw) {
  return kept::Picture("board " + std::to_string(row.matrixN) + " " + std::to_string(row.distanceCell) + " 0.2 128", draw,
                       "board" + std::to_string(row.matrixN));
}
// Held to look at and to change the boards of Made() (boards, drawing, boardsFolder), not while
// one is drawn (a tenth of a second whole, a band a few milliseconds): a thread that asks for the
// board another one is drawing, whole or a band of, waits for it; other pictures go on.
struct BoardsLock {
  std::mutex lock;
  std::condition_variable changed;
  std::array<bool, 3> busy{};  // a board in a thread's hands, drawn or read outside the lock
};
BoardsLock& Boards() {
  static BoardsLock b;
  return b;
}
// Takes board k into this thread's hands, after any other thread has let it go.
void TakeBoard(std::unique_lock<std::mutex>& guard, size_t k) {
  Boards().changed.wait(guard, [k] { return !Boards().busy[k]; });
  Boards().busy[k] = true;
}
void GiveBoard(size_t k) {
  Boards().busy[k] = false;
  Boards().changed.notify_all();
}
// The pictures of the run's cache folder: a run with another folder (tests boot many in one
// process) starts afresh, so that a board not held is always one kept in the folder of the run.
// Under the boards' lock.
Pictures& BoardsOfThisRun() {
  Pictures& a = Made();
  const std::string folder = BoardsKept() ? plat::Current().cacheDir : "";
  if (folder != a.boardsFolder) {
    a.boards = {};
    a.drawing = {};
    a.boardsFolder = folder;
  }
  return a;
}
// A board ready to be seen: held as BoardPicture says (under the boards' lock).
void Hold(Pictures& a, size_t k, const eng::TexturePtr& t, bool hold) {
  if (!BoardsOnDisk()) {
    a.boards[k] = t;
  } else if (hold) {
    a.boards = {};
    a.boards[k] = t;
  }
}
// The board picture of a side of n cells (8, 9 or 10), drawn to the cell spacing its modes play
// with and kept in the cache folder so that the next start does not draw it again. hold: the
// board of the mode about to be played, which stays in memory in place of any other. A board
// the start-up work has begun in bands is finished here: the same bytes as drawn whole.
eng::TexturePtr BoardPicture(int n, bool hold) {
  const size_t k = BoardIndex(n);
  std::unique_lock<std::mutex> guard(Boards().lock);
  if (Pictures& a = BoardsOfThisRun(); a.boards[k]) return a.boards[k];
  TakeBoard(guard, k);
  Pictures& a = BoardsOfThisRun();
  if (a.boards[k]) {
    GiveBoard(k);
    return a.boards[k];
  }
  Pictures::Drawing d = std::exchange(a.drawing[k], {});
  guard.unlock();
  const ModeRow& row = BoardRow(k);
  eng::TexturePtr t;
  if (d.picture) {
    art::BoardRows(*d.picture, row.matrixN, row.distanceCell, kBoardMargin, kBoardPixels, d.next, d.picture->height);
    t = KeptBoard(row, [&d] { return d.picture; });
  } else {
    t = KeptBoard(row, [&row] { return art::Board(row.matrixN, row.distanceCell, kBoardMargin, kBoardPixels); });
  }
  guard.lock();
  Hold(BoardsOfThisRun(), k, t, hold);
  GiveBoard(k);
  return t;
}
// BoardPicture(n, hold) as the start-up work makes it: read from the cache folder, or drawn a
// band of rows a step; the share of it done.
float BoardPictureStep(int n, bool hold) {
  // Rows a step: one to three milliseconds of a board's per-pixel noise in the browser.
  constexpr int kBand = 8;
  const size_t k = BoardIndex(n);
  std::unique_lock<std::mutex> guard(Boards().lock);
  TakeBoard(guard, k);
  if (BoardsOfThisRun().boards[k]) {
    GiveBoard(k);
    return 1;
  }
  Pictures::Drawing d = std::exchange(BoardsOfThisRun().drawing[k], {});
  guard.unlock();
  const ModeRow& row = BoardRow(k);
  eng::TexturePtr t;
  float share = 1;
  if (!d.picture) {
    t = KeptBoard(row, [] { return eng::TexturePtr(); });
    if (!t) d = {art::BoardCanvas(row.matrixN, row.distanceCell, kBoardMargin, kBoardPixels), 0};
  }
  if (!t) {
    const int h = d.picture->height;
    art::BoardRows(*d.picture, row.matrixN, row.distanceCell, kBoardMargin, kBoardPixels, d.next, d.next + kBand);
    d.next = std::min(h, d.next + kBand);
    share = static_cast<float>(d.next) / static_cast<float>(h);
    if (d.next >= h) t = KeptBoard(row, [&d] { return d.picture; });
  }
  guard.lock();
  Pictures& a = BoardsOfThisRun();
  if (t)
    Hold(a, k, t, hold);
  else
    a.drawing[k] = std::move(d);
  GiveBoard(k);
  return t ? 1 : share;
}
int SideOf(TypeOfGame mode) { return Data::RowOf(mode).matrixN; }
// The play scene's panels: the tray's shadow, and Game Time's clock panel and the track of its bar.
struct PanelOf {
  int w, h;
  uint32_t rgb;
  float alpha;
  const char* name;
  eng::TexturePtr Picture() const { return art::Panel(w, h, rgb, alpha, name); }
  paint::BandedPicture Banded() const { return art::PanelPicture(w, h, rgb, alpha, name); }
};
constexpr PanelOf kTrayShadow{700, 200, 0x0b1622, 0.55f, "tray"};
constexpr PanelOf kTimePanel{360, 56, 0x143049, 0.94f, "timePanel"};
constexpr PanelOf kTimeTrack{232, 31, 0x07121c, 0.9f, "timeTrack"};
void MakeTrayAndEnds() {
  const std::lock_guard<std::recursive_mutex> lock(paint::PictureLock());
  Pictures& a = Made();
  if (a.trayShadow) return;
  a.ends = {art::TextPicture("No More Moves!", 96, 0xffd36b), art::TextPicture("Time Up!", 96, 0xffd36b),
            art::TextPicture("Bomb Exploded!", 96, 0xff8a5c)};
  a.trayShadow = kTrayShadow.Picture();
  a.timePanel = kTimePanel.Picture();
  a.timeTrack = kTimeTrack.Picture();
}
// Every picture of Made() but the boards, drawn here when the start-up work has not drawn it
// yet. Once made they never change, so the references stay good after the lock is let go.
const Pictures& Art() {
  const std::lock_guard<std::recursive_mutex> lock(paint::PictureLock());
  MakeTrayAndEnds();
  return Made();
}

// The play scene's pictures kept for the run by the art functions themselves, a part each.
std::vector<preload::Job> PlayPictureParts() {
  // The larger ones a band a step.
  using Make = eng::TexturePtr (*)();
  using Step = float (*)();
  const std::pair<Make, Step> pictures[] = {
      {art::BlockFace, nullptr},    {art::ClearFace, nullptr},          {art::EndFace, nullptr},      {art::Backdrop, nullptr},
      {art::Sparkle, nullptr},      {art::SuggestMarker, nullptr},      {art::Bomb, nullptr},         {art::Explosion, nullptr},
      {art::Stopwatch, nullptr},    {art::TimeBar, nullptr},            {art::Star, art::StarStep},   {art::RotateMarker, art::RotateMarkerStep},
      {art::RotateWell, art::RotateWellStep}, {art::RotateGauge, nullptr}, {art::RotateFrame, nullptr}, {art::RotateSymbol, nullptr},
      {art::CountBadge, nullptr}};
  std::vector<preload::Job> parts;
  for (const auto& picture : pictures) {
    const Make make = picture.first;
    parts.push_back({[make] { make(); }, 1, picture.second ? std::function<float()>(picture.second) : nullptr});
  }
  return parts;
}

// The menu's entries: a plank and an icon for each mode.
std::vector<preload::Job> MenuPictureParts() {
  std::vector<preload::Job> parts = {{[] { screen_art::WoodPlank(600, 124); }, 1, [] { return screen_art::WoodPlankStep(600, 124); }},
                                     {[] { screen_art::HoneyPill(176, 40); }, 1}};
  for (int mode = static_cast<int>(TypeOfGame::GAME_88); mode <= static_cast<int>(TypeOfGame::GAME_SUDOKU); ++mode)
    parts.push_back({[mode] { hud_art::ModeIcon(mode, 96); }, 1});
  return parts;
}

// The scene the loading screen opens, as it will choose it (the menu counts as Classic 8X8).
TypeOfGame FirstMode() {
  if (Data::isTutorial || Data::idTypeGame == TypeOfGame{0}) return TypeOfGame::GAME_88;
  return Data::PlayedMode(Data::idTypeGame);
}
// The same read from the stored settings, as the loading screen's start reads them into Data:
// the start-up work begins before the loading screen is built. It only looks: a missing key is
// 0 here as there, and writing the defaults stays the loading screen's own doing.
TypeOfGame StoredFirstMode() {
  const bool tutorial = SettingsStore::GetInt(Data::KEY_HELP) < Data::COUNT_HELP_DONE;
  const auto stored = static_cast<TypeOfGame>(SettingsStore::GetInt(Data::KEY_ID_TYPE_GAME));
  if (tutorial || stored == TypeOfGame{0}) return TypeOfGame::GAME_88;
  return Data::PlayedMode(stored);
}

const char* const kTitles[6] = {"Classic 8X8", "Game Time", "Classic 10X10", "Bomb Mode", "Rotate Mode", "Block Sudoku"};
const eng::Color kGold = eng::Color::Bytes(255, 214, 140);

// ---- Game Time
// Bonus-time items sit in front of their cells, as bombs do. The clock panel lies between the
// board and the tray, its stopwatch on the items' fly target; it is built in every mode and
// shown only in Game Time.
void BuildGameTime() {
  const eng::Color ink = eng::Color::Bytes(21, 48, 73);
  eng::Object* items = eng::CreateObject("PoolAddTime");
  items->localPosition = {0, 0, -1};
  auto* pool = items->AddComponent<PoolAddTime>();
  eng::Object* item = SpriteObject("TimeAdd", items, art::Stopwatch(), {0.76f, 0.76f}, {0, 0, 0});
  eng::TextLabel* count = WorldText("Count", item, "+5", 0.3f, {0, -0.035f, -0.01f}, ink);
  count->sortingOrder = 1;
  item->AddComponent<TimeAdd>()->txtCount = count;
  item->SetActive(false);
  pool->addTimeTemplate = item;

  // The panel's own z keeps it under the flying items (z -5) and the rising label (-5.2).
  eng::Object* clockRoot = eng::CreateObject("TimeCount");
  clockRoot->localPosition = {0, -2.72f, 0};
  auto* clock = clockRoot->AddComponent<TimeCount>();
  eng::Object* frame = eng::CreateObject("FrameTime", clockRoot);
  SpriteObject("PanelTime", frame, Art().timePanel, {3.6f, 0.56f}, {0.05f, 0, -4.8f});
  const eng::Vec3 target = TimeAdd::kFlyTarget - clockRoot->localPosition;
  SpriteObject("IconTime", frame, art::Stopwatch(), {0.5f, 0.5f}, {target.x, 0.02f, -4.85f});
  clock->txtTime = WorldText("txtTime", frame, "120", 0.36f, {-0.86f, -0.01f, -4.9f}, eng::Color::Bytes(255, 240, 214));
  // The bar's left end stays at x -0.45 as it shrinks.
  const float barLeft = -0.45f;
  SpriteObject("TrackTime", frame, Art().timeTrack,
               {TimeCount::kBarWidth + 0.08f, TimeCount::kBarHeight + 0.08f}, {barLeft + TimeCount::kBarWidth / 2.f, 0, -4.85f});
  eng::Object* bar = SpriteObject("sprRender", frame, art::TimeBar(), {TimeCount::kBarWidth, TimeCount::kBarHeight},
                                  {barLeft + TimeCount::kBarWidth / 2.f, 0, -4.9f});
  clock->sprRender = bar->GetComponent<eng::Sprite>();
  eng::TextLabel* bonus = WorldText("addTime", frame, "+5", 0.34f, {1.35f, 0.05f, -5.2f}, eng::Color::Bytes(143, 245, 200));
  bonus->gameObject->SetActive(false);
  clock->addTime = bonus;
  clock->frame = frame;
  frame->SetActive(false);
}
// ---- end Game Time

// ---- Rotate Mode: the star pool, and the rotate button with its gauge, symbol and count,
// placed on the point the collected stars fly to (left of the tray, whose slots make room).
eng::Object* BuildRotateMode() {
  eng::Object* stars = eng::CreateObject("PoolsStar");
  auto* pool = stars->AddComponent<PoolsStar>();
  eng::Object* star = SpriteObject("Star", stars, art::Star(), {0.64f, 0.64f}, {0, 0, 0});
  star->localScale = {0, 0, 0};  // grows onto its cell when placed
  star->AddComponent<StarController>();
  star->SetActive(false);
  pool->starTemplate = star;

  // Shown by the controller in Rotate Mode only.
  eng::Object* boardRotate = eng::CreateObject("BoardRotate");
  boardRotate->SetActive(false);
  eng::Object* button = eng::CreateObject("ButtonRotate", boardRotate);
  button->localPosition = {StarController::TARGET.x, StarController::TARGET.y, -1.f};
  button->tag = "buttonRotate";
  button->AddComponent<eng::Collider2D>()->size = {1.12f, 1.12f};
  // The well holds the gauge at 1 unit wide; drawn at 0.9 it fits beside the tray's left slot.
  eng::Object* well = eng::CreateObject("Well", button);
  well->localScale = {0.9f, 0.9f, 0.9f};
  SpriteObject("Back", well, art::RotateWell(), {1.f, 1.f}, {0, 0, 0.02f});
  eng::Object* gauge = SpriteObject("Load", well, art::RotateGauge(), {1.f, 0.f}, {0, 0, 0.01f});
  SpriteObject("Frame", well, art::RotateFrame(), {1.24f, 1.24f}, {0, 0, 0});
  eng::Object* symbol = SpriteObject("Symbol", button, art::RotateSymbol(), {0.74f, 0.74f}, {0, 0, -0.01f});
  eng::Object* badge = SpriteObject("Badge", button, art::CountBadge(), {0.42f, 0.42f}, {0.44f, 0.44f, -0.02f});
  eng::TextLabel* count = WorldText("Count", badge, "0", 0.3f, {0, -0.01f, -0.01f}, eng::Color::White());
  count->sortingOrder = 1;
  WorldText("Caption", button, "ROTATE", 0.2f, {0, -0.7f, 0}, kGold);
  auto* b = button->AddComponent<ButtonRotate>();
  b->txtCountRotate = count;
  b->yinyangAnimation = symbol;
  b->yinyangLoad = gauge->GetComponent<eng::Sprite>();
  return boardRotate;
}
// ---- end of Rotate Mode

void BuildGamePlay() {
  eng::E().camera.background = eng::Color::Bytes(14, 28, 41);
  eng::Object* cam = eng::CreateObject("Main Camera");
  cam->AddComponent<CCamera>(false, 720.f, 720.f, 1280.f, 2560.f);  // 7.2 units wide, at least 12.8 high

  eng::Object* res = eng::CreateObject("MyResources");
  auto* r = res->AddComponent<MyResources>();
  r->spriteNet = art::BlockFace();
  r->spriteEat = art::ClearFace();
  // The scene's own board is held; the 8x8 one is the picture the board starts with.
  const int side = SideOf(FirstMode());
  r->board88 = BoardPicture(8, side == 8);
  if (side == 9) r->board99 = BoardPicture(9, true);
  if (side == 10) r->board1010 = BoardPicture(10, true);
  r->loadBoard = [](int n) { return BoardPicture(n, true); };
  r->endsName.assign(Art().ends.begin(), Art().ends.end());

  SpriteObject("Backdrop", nullptr, art::Backdrop(), {7.2f * 3, 12.8f * 2}, {0, 0, 50});

  // Pools come first: the board and the pieces ask them for objects from their first frame.
  eng::Object* pools = eng::CreateObject("Pools");
  auto* p = pools->AddComponent<Pools>();
  for (const char* type : {"88", "1010"}) {
    eng::Object* fx = SpriteObject(type, pools, art::Sparkle(), {1.3f, 1.3f}, {0, 0, 0});
    if (type[0] == '1') fx->GetComponent<eng::Sprite>()->size = {1.05f, 1.05f};
    fx->AddComponent<BurstEffect>();
    fx->SetActive(false);
    p->templates.emplace_back(fx);
  }
  eng::Object* explosive = SpriteObject("Explosive", pools, art::Explosion(), {1.6f, 1.6f}, {0, 0, 0});
  explosive->AddComponent<BurstEffect>();
  explosive->SetActive(false);
  p->templates.emplace_back(explosive);
  eng::Object* suggest = SpriteObject("Suggest", pools, art::SuggestMarker(), {0.86f, 0.86f}, {0, 0, 0});
  suggest->AddComponent<PulseEffect>();
  suggest->SetActive(false);
  p->templates.emplace_back(suggest);

  eng::Object* shadows = eng::CreateObject("PoolsCellShadown");
  auto* ps = shadows->AddComponent<PoolsCellShadown>();
  eng::Object* shadow = SpriteObject("CellShadown", shadows, art::BlockFace(), {0.8f, 0.8f}, {0, 0, 0});
  shadow->AddComponent<CellShadown>();
  shadow->SetActive(false);
  ps->shadowTemplate = shadow;

  // Bombs sit in front of their cells (the cell under one is dimmed a little).
  eng::Object* bombs = eng::CreateObject("PoolsBomb");
  bombs->localPosition = {0, 0, -1};
  auto* pb = bombs->AddComponent<PoolsBomb>();
  eng::Object* bomb = SpriteObject("Bomb", bombs, art::Bomb(), {0.74f, 0.74f}, {0, 0, 0});
  eng::TextLabel* count = WorldText("Count", bomb, "10", 0.34f, {-0.02f, -0.05f, -0.01f}, eng::Color::White());
  count->sortingOrder = 1;
  bomb->AddComponent<Bomb>()->txtCount = count;
  bomb->SetActive(false);
  pb->bombTemplate = bomb;

  // ---- Game Time: the bonus-time items' pool and the clock panel.
  BuildGameTime();
  // ---- end Game Time

  eng::Object* ends = eng::CreateObject("PoolsBlockEnd");
  auto* pe = ends->AddComponent<PoolsBlockEnd>();
  eng::Object* under = SpriteObject("BlockEndGame", ends, art::EndFace(), {0.8f, 0.8f}, {0, 0, 0});
  under->AddComponent<BlockEndGame>();
  under->SetActive(false);
  pe->blockTemplate = under;

  // The heads-up bar with the pause panel's buttons, and the game-over panel.
  const HudObjects hud = BuildHud(nullptr);
  if (GameOver* over = BuildGameOver(nullptr, 4))
    if (auto* fit = over->gameObject->GetComponentInChildren<FitUnderBar>()) fit->barBottom = hud.botTopBar;
  eng::Object* topBoard = eng::CreateObject("topBoardGame");
  topBoard->localPosition = {0, 4.74f, 0};

  // The board: cells at the world origin (board and world coordinates agree), the wooden
  // picture in a frame that slides in from above to world y 2.4.
  eng::Object* cellsRoot = eng::CreateObject("Cells");
  auto* cells = cellsRoot->AddComponent<Cells>();
  eng::Object* cellTemplate = SpriteObject("Cell", cellsRoot, art::BlockFace(), {0.8f, 0.8f}, {0, 0, 0});
  cellTemplate->AddComponent<Cell>();
  cellTemplate->SetActive(false);
  cells->cellTemplate = cellTemplate;

  eng::Object* frame = eng::CreateObject("Board");
  frame->localPosition = {0, 2.4f + 10, 0};
  eng::Object* back = SpriteObject("BoardBackground", frame, r->board88, {0, 0}, {0, 0, 1});
  auto* backSprite = back->GetComponent<eng::Sprite>();
  backSprite->sortingOrder = -1;

  // The tray: slides in from below to world y -4.1.
  eng::Object* tray = eng::CreateObject("Bot");
  tray->localPosition = {0, -4.1f - 6, 0};
  eng::Object* trayShadow = SpriteObject("ShadownBot", tray, Art().trayShadow, {7.0f, 2.0f}, {0, 0.24f, 1});

  eng::Object* templates = eng::CreateObject("PieceTemplates");
  templates->SetActive(false);
  pieces::PieceArt pieceArt{art::BlockFace(), art::RotateMarker(), art::Star()};
  std::vector<Block*> catalogue = pieces::CreatePieceTemplates(templates, pieceArt);

  // The end label, shown over the board when the game ends.
  eng::Object* end = SpriteObject("TxtEnd", nullptr, Art().ends[0], {5.6f, 1.0f}, {0, 1.2f, -6});
  end->SetActive(false);

  // One title per mode between the bar and the board.
  std::vector<eng::ObjRef> titles;
  for (const char* t : kTitles) {
    eng::TextLabel* title = WorldText(std::string("Title ") + t, nullptr, t, 0.36f, {0, 4.92f, -0.2f}, kGold);
    title->gameObject->SetActive(false);
    titles.emplace_back(title->gameObject);
  }

  // The black fade over everything.
  eng::Object* canvasObject = eng::CreateObject("Canvas");
  canvasObject->AddComponent<eng::Canvas>()->sortOrder = 10;
  eng::Object* black = eng::CreateObject("BlackOut", canvasObject);
  black->AddComponent<eng::RectTransform>()->Stretch();
  auto* blackImage = black->AddComponent<eng::Image>();
  blackImage->color = eng::Color(0, 0, 0, 1);
  blackImage->raycastTarget = false;

  eng::Object* boardRotate = BuildRotateMode();

  BuildPlayScreens();
  BuildLeaderBoard();

  // The controller last: its start-up relies on the board's timer starting first.
  eng::Object* managerObject = eng::CreateObject("Manager");
  auto* m = managerObject->AddComponent<Manager>();
  m->cameraMain = &eng::E().camera;
  m->board = frame;
  m->bot = tray;
  m->shadownBot = trayShadow;
  m->boardRotate = boardRotate;
  m->sprBGBoardGame = backSprite;
  m->spriteEnd = end->GetComponent<eng::Sprite>();
  m->blackOut = blackImage;
  m->listTitle = titles;
  m->topBoardGame = topBoard;
  m->botTopBar = hud.botTopBar;
  m->buttonPause = hud.buttonPause;
  for (Block* b : catalogue) m->pieceTemplates.emplace_back(b->gameObject);
  // The board picture and its place follow the mode once the controller has chosen it.
  managerObject->AddComponent<FitBoardPicture>()->sprite = backSprite;
  // The tutorials' hand, text and overlay.
  BuildGuide(m, hud.buttonPause->localPosition.x, hud.ui && hud.ui->btMenu ? hud.ui->btMenu->localPosition.x : kMenuButtonX);
}

}  // namespace

void StartSoundWork() {
  if (!preload::NextInFrames()) {
    preload::StartBeside([] { MusicBackground(); });
    return;
  }
  // In the frames: a little a step, the tunes first (the loading screen starts the music; the
  // sound objects made meanwhile do not wait for the clips). The weight is the clips' usual time
  // made anew in the browser, as the pictures' weights are.
  MakeSoundsInSteps();
  preload::StartBeside({nullptr, 14, MakeSoundsStep});
}

void StartPreload() {
  // A headless first frame waits for the bar's first few percent: first come two short jobs that
  // a second start reads from the cache folder at once (a first start's tutorial guide, the
  // menu's small pictures). Then the atlas of the loading screen's title (which the main thread,
  // building that screen meanwhile, bakes itself if it gets there first), the font's other
  // atlases, what the first scene needs (its small pictures, its mode's board), and the rest in
  // the order a player meets it. The weights are each job's usual time in hundredths of a second,
  // drawn anew (a board is about a tenth), so the bar moves as the work does.
  const TypeOfGame first = StoredFirstMode();
  std::vector<preload::Job> jobs;
  // Lists of pictures go as a job each (or a few small ones together), and the large pictures
  // in steps: where the work runs in the frames (the browser), no frame then holds a whole list
  // or a whole large picture. On a worker thread a job in steps runs its steps one after another.
  auto parts = [&jobs](std::vector<preload::Job> list, float weight) {
    for (preload::Job& part : list) {
      part.weight = weight / static_cast<float>(list.size());
      jobs.push_back(std::move(part));
    }
  };
  parts(GuidePictureParts(), 1.8f);
  parts(MenuPictureParts(), 1.3f);
  jobs.push_back({[] { eng::text::BakeAtlas(kTitlePixels); }, 0.5f});
  // The font's other atlases, one a job.
  std::vector<preload::Job> atlases;
  for (int size : eng::text::AtlasSizes()) atlases.push_back({[size] { eng::text::BakeAtlas(static_cast<float>(size)); }, 1});
  parts(std::move(atlases), 0.5f);
  parts(PlayPictureParts(), 2.5f);
  jobs.push_back({[first] { BoardPicture(SideOf(first), true); }, 11, [first] { return BoardPictureStep(SideOf(first), true); }});
  auto text = [](const char* line, uint32_t rgb) {
    return preload::Job{[line, rgb] { art::TextPicture(line, 96, rgb); }, 1, [line, rgb] { return art::TextPictureStep(line, 96, rgb); }};
  };
  // The end texts first (each kept by TextPicture), and the panels (each kept by Panel), then the
  // play scene's table of them.
  auto panel = [](PanelOf p) { return paint::BandedJob(p.Banded()); };
  parts({text("No More Moves!", 0xffd36b), text("Time Up!", 0xffd36b), text("Bomb Exploded!", 0xff8a5c), panel(kTrayShadow),
         panel(kTimePanel), panel(kTimeTrack), {MakeTrayAndEnds, 1}},
        3);
  parts(HudPictureParts(), 18);
  parts(PopupPictureParts(), 13);
  parts(LeaderBoardPictureParts(), 10);
  // The other boards are drawn for the cache folder (a mode chosen later reads its board there).
  for (int side : {8, 9, 10})
    if (side != SideOf(first)) jobs.push_back({[side] { BoardPicture(side, false); }, 11, [side] { return BoardPictureStep(side, false); }});
  preload::Start(std::move(jobs));
}

void StopPreload() { preload::Stop(); }

// ---- Adverts: the controller and its back end, made once and kept across scenes.
namespace {
void BuildAdverts() {
  if (AdsController::instance) return;
  eng::Object* ads = eng::CreateObject("AdsController");
  eng::DontDestroyOnLoad(ads);
  auto* controller = ads->AddComponent<AdsController>();
  // The banner shows in the play scene only, under its tray: the tray's panel (2 units high
  // at world y -4.1 + 0.24) reaches down to y -4.86.
  if (controller->adverts) controller->adverts->SetBannerCeiling(-4.1f + 0.24f - 1.0f);
}
}  // namespace
// ---- end of Adverts

void RegisterScenes() {
  BuildAdverts();
  // The menu and the play scene report the best score as they start: the client comes first.
  eng::E().scenes.Register("GamePlay", [] {
    EnsureDataServer();
    BuildGamePlay();
  });
  eng::E().scenes.Register(kLoadingScene, [] { BuildLoadingScene(); });
  eng::E().scenes.Register(kMenuScene, [] {
    EnsureDataServer();
    BuildMenuScene();
  });
}

namespace {
using plat::json::Value;

// A screen point (pixels) as [x, y].
Value Point(float x, float y) { return Value::Array({x, y}); }

// The leaderboard panel: what it shows, and where to tap its parts (screen pixels).
void DescribeLeaderBoard(Value& out) {
  LeaderBoard* lb = LeaderBoard::instance.get();
  if (!lb) return;
  auto at = [](const eng::Object* o) {
    const eng::Rect r = eng::ui::ScreenRect(o);
    return Point(r.x + r.width / 2, r.y + r.height / 2);
  };
  Value l;
  l["frame"] = lb->FrameShown();
  l["loading"] = lb->loadingObject && lb->loadingObject->ActiveSelf();
  l["notice"] = lb->NotiShown() && lb->notiText ? lb->notiText->text : "";
  l["tab"] = Data::TYPE_RANK;
  l["rows"] = LeaderBoardDataSource::instance ? LeaderBoardDataSource::instance->TotalItemCount() : 0;
  if (lb->playerHiScores && lb->playerHiScores->txtName) {
    l["ownName"] = lb->playerHiScores->txtName->text;
    l["ownPlace"] = lb->playerHiScores->txtStt ? lb->playerHiScores->txtStt->text : "";
  }
  if (lb->inputField) {
    l["field"] = lb->inputField->text;
    l["typing"] = lb->inputField->focused;
    l["fieldAt"] = at(lb->inputField->gameObject);
  }
  Value tabs = Value::Array();
  for (const auto& t : lb->imgTabButton) tabs.Push(t ? at(t->gameObject) : Value());
  l["tabsAt"] = std::move(tabs);
  if (GamePlayUI* hud = GamePlayUI::instance.get(); hud && hud->btRank) {
    const eng::Vec2 p = eng::E().camera.WorldToScreenPoint(hud->btRank->Position());
    l["rankButtonAt"] = Point(p.x, p.y);
  }
  out["leaderboard"] = std::move(l);
}
}  // namespace

void DescribeState(Value& out) {
  out["player"] = Data::namePlayer.value_or("");
  out["mode"] = static_cast<int>(Data::idTypeGame);
  out["popup"] = Data::idPopup;
  DescribeLeaderBoard(out);
  Manager* m = Manager::instance.get();
  Cells* cells = Cells::instance.get();
  if (!m || !cells) return;
  out["score"] = m->score;
  out["gameOver"] = Data::isGameOver;
  int filled = 0;
  std::string board;
  for (size_t i = 0; i < cells->cells.size(); ++i)
    for (size_t j = 0; j < cells->cells[i].size(); ++j) {
      const bool on = cells->cells[i][j] && cells->IsActiveCell(static_cast<int>(i), static_cast<int>(j));
      filled += on;
      board += on ? '#' : '.';
    }
  out["filled"] = filled;
  out["board"] = board;
  // ---- Adverts: the continue offer and its buttons (screen pixels), the video awaited, and
  // the game-over panel (opened after the game over's interstitial, if one shows).
  if (SaveMe::instance) {
    out["offer"] = SaveMe::instance->isActive;
    for (auto [name, button] : {std::pair{"offerAccept", "ButtonOK"}, std::pair{"offerDecline", "ButtonNoThank"}})
      if (eng::Object* o = eng::FindObject(button)) {
        const eng::Rect r = eng::ui::ScreenRect(o);
        out[name] = Point(r.x + r.width / 2, r.y + r.height / 2);
      }
  }
  out["videoAwaited"] = Data::isViewVideo;
  out["gameOverPanel"] = GameOver::instance && GameOver::instance->IsActive();
  // ---- end Adverts
  // ---- Game Time: the seconds left on the clock.
  if (Data::IsTime() && TimeCount::instance) out["clock"] = TimeCount::instance->countTimeLeft;
  // ---- end Game Time
  // For each tray piece, a drag that places it: from the piece to a finger point where its
  // anchor lands on the first cell where it fits (screen pixels).
  Value tray = Value::Array();
  const eng::Camera& cam = eng::E().camera;
  for (auto& ref : m->blocks) {
    Block* b = ref.get();
    if (!b) continue;
    Value piece;
    piece["id"] = b->id;
    piece["slot"] = b->idPosInBot;
    const eng::Vec2 at = cam.WorldToScreenPoint(b->gameObject->Position());
    piece["screen"] = Point(at.x, at.y);
    if (auto drop = DropPoint(*b)) piece["drop"] = Point(drop->x, drop->y);
    piece["turn"] = b->zRotation;
    piece["armed"] = b->RotateMarkerShown();
    tray.Push(std::move(piece));
  }
  out["tray"] = std::move(tray);
  // The tutorials: their counters, whether one runs, the guide's hand and text, and where the
  // first tutorial's pause and menu buttons are (screen pixels).
  {
    Value tut;
    tut["running"] = Data::isTutorial;
    tut["help"] = Value::Array({Data::countHelp, Data::countHelpTime, Data::countHelpBomb, Data::countHelpRotate, Data::countHelpSudoku});
    tut["hand"] = m->guid_hand && m->guid_hand->ActiveInHierarchy();
    eng::TextLabel* text = m->textGuild.get();
    tut["text"] = text && text->gameObject->ActiveInHierarchy() ? Value(text->text) : Value();
    if (m->buttonPause) {
      const eng::Vec2 at = cam.WorldToScreenPoint(m->buttonPause->Position());
      tut["pause"] = Point(at.x, at.y);
    }
    if (GamePlayUI::instance && GamePlayUI::instance->btMenu) {
      const eng::Vec2 at = cam.WorldToScreenPoint(GamePlayUI::instance->btMenu->Position());
      tut["menu"] = Point(at.x, at.y);
    }
    out["tutorial"] = std::move(tut);
  }
  // Rotate Mode: the charges, the load, the stars on the board and where to press the button.
  if (Data::IsRotate() && ButtonRotate::instance) {
    Value rotate;
    rotate["charges"] = Data::countRotate;
    rotate["load"] = ButtonRotate::instance->curentLoad;
    rotate["stars"] = PoolsStar::instance ? PoolsStar::instance->pooledObjects.size() : 0;
    const eng::Vec2 at = cam.WorldToScreenPoint(ButtonRotate::instance->gameObject->Position());
    rotate["button"] = Point(at.x, at.y);
    out["rotate"] = std::move(rotate);
  }
}

std::optional<eng::Vec2> DropPoint(const Block& b) {
  Cells* cells = Cells::instance.get();
  if (!cells || b.trans.empty() || !b.trans[0]) return std::nullopt;
  const int n = Data::MATRIX_N;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      if (!b.CheckAbilitiInMatrixBlock(i, j)) continue;
      // Held, the piece sits 2.6 above the finger at scale 1.11, turned as it is in the tray;
      // its anchor square keeps its (turned) offset from the piece's origin.
      const eng::Vec3 l = b.trans[0]->localPosition;
      const float a = b.zRotation * 3.14159265f / 180.f, c = std::cos(a), s = std::sin(a);
      const eng::Vec3 local{l.x * c - l.y * s, l.x * s + l.y * c, 0};
      const eng::Vec3 cell = Data::MatrixToPos(i, j);
      const eng::Vec3 finger{cell.x - local.x * Data::SCALE_MOVE, cell.y - local.y * Data::SCALE_MOVE - Block::LIFT, 0};
      return eng::E().camera.WorldToScreenPoint(finger);
    }
  return std::nullopt;
}

}  // namespace content
