// The board preview of the play scene.
#include "content/board_preview.h"

#include <algorithm>

#include "board/data.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "services/my_resources.h"
#include "services/settings_store.h"

void BoardPreview::Awake() { ClaimInstance(this); }

void BoardPreview::Start() {
  // The first play scene of a run loads the stored settings itself, so it also works
  // without the loading screen.
  if (!Data::isCreateTogetther) {
    Data::isCreateTogetther = true;
    Data::InitStatic();
    if (Data::isTutorial) Data::idTypeGame = TypeOfGame::GAME_88;
    SettingsStore::SetInt(Data::KEY_ID_TYPE_GAME, static_cast<int>(Data::idTypeGame));
    SettingsStore::Flush();
  }
  Data::Init();
  if (boardSprite && MyResources::instance) {
    const int n = Data::MATRIX_N;
    boardSprite->picture = n == 10 ? MyResources::instance->board1010
                                   : n == 9 ? MyResources::instance->board99 : MyResources::instance->board88;
    // Centred on the cells, with the 0.2 margin the pictures are drawn with.
    const float d = Data::DISTANCE_CELL, span = n * d + 0.4f;
    boardSprite->gameObject->localPosition = {Data::B_LEFT + (n - 1) * d / 2, Data::B_BOT + (n - 1) * d / 2, 1};
    boardSprite->size = {span, span};
  }
  // The cells appear a second after the first frame, as on the real board.
  After(1.0f, [this] { BuildCells(); }, eng::TimeKind::Unscaled);
}

void BoardPreview::BuildCells() {
  const int n = Data::MATRIX_N;
  cells.assign(n, std::vector<Cell*>(n, nullptr));
  if (!cellTemplate) return;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      eng::Object* o = eng::Instantiate(cellTemplate.get(), gameObject);
      o->name = "Cell";
      o->localPosition = Data::MatrixToPos(i, j);
      const float s = Data::scaleBlockTypeGame;
      o->localScale = {s, s, s};
      // Awake has to run once to find the face, so wake it, then empty it.
      o->SetActive(true);
      Cell* c = o->GetComponent<Cell>();
      c->SetActive(false, 0, CellStatus::IN_VISIBLE);
      cells[i][j] = c;
    }
  // A few blocks so the board does not look bare: two nearly full rows and a small stack.
  for (int j = 0; j < n; ++j) {
    if (j != n / 2) cells[0][j]->SetActive(true, j % 6, CellStatus::VISIBLE);
    if (j % 3 != 1) cells[1][j]->SetActive(true, (j + 2) % 6, CellStatus::VISIBLE);
  }
  for (int i = 2; i < 4; ++i) cells[i][n - 1]->SetActive(true, i, CellStatus::VISIBLE);
  cells[2][n - 2]->SetActive(true, 1, CellStatus::VISIBLE);
}

void BoardPreview::Update() {
  eng::Input& in = eng::E().input;
  if (in.TouchCount() == 0 || cells.empty()) return;
  const eng::Touch& t = in.GetTouch(0);
  if (t.phase != eng::TouchPhase::Began || eng::ui::TouchStartedOverUI()) return;
  const BPoint p = Data::PosToMatrix(eng::E().camera.ScreenToWorldPoint(t.position));
  const int n = static_cast<int>(cells.size());
  if (p.x < 0 || p.y < 0 || p.x >= n || p.y >= n) return;
  Cell* c = cells[p.x][p.y];
  ++taps;
  if (c->Status() == CellStatus::IN_VISIBLE)
    c->SetActive(true, 0, CellStatus::VISIBLE);
  else {
    c->EatEffect(c->IdSprite(), 0, p.x, p.y, false);
    c->SetActive(false, 0, CellStatus::IN_VISIBLE);
  }
}

int BoardPreview::FilledCount() const {
  int k = 0;
  for (auto& row : cells)
    for (Cell* c : row)
      if (c->Status() != CellStatus::IN_VISIBLE) ++k;
  return k;
}

bool BoardPreview::FirstEmptyCell(int& i, int& j) const {
  for (size_t a = 0; a < cells.size(); ++a)
    for (size_t b = 0; b < cells[a].size(); ++b)
      if (cells[a][b]->Status() == CellStatus::IN_VISIBLE) {
        i = static_cast<int>(a);
        j = static_cast<int>(b);
        return true;
      }
  return false;
}

void BurstEffect::Start() {
  eng::Object* o = gameObject;
  const eng::Vec3 s = o->localScale;
  o->localScale = s * 0.5f;
  eng::tween::Scale(o, s * 1.5f, 0.45f).SetEase(eng::Ease::OutQuad);
  if (auto* spr = o->GetComponent<eng::Sprite>()) eng::tween::Fade(spr, 0.f, 0.45f).SetEase(eng::Ease::InQuad);
}

void FitCamera::Update() {
  eng::Camera& cam = eng::E().camera;
  const float aspect = static_cast<float>(cam.screenHeight) / static_cast<float>(std::max(1, cam.screenWidth));
  cam.orthographicSize = std::max(6.4f, 3.6f * aspect);
}
