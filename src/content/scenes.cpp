// What each scene contains and where.
#include "content/scenes.h"

#include "board/data.h"
#include "content/art.h"
#include "content/board_preview.h"
#include "engine/engine.h"
#include "engine/sprite.h"
#include "services/my_resources.h"
#include "services/pools.h"

namespace content {

namespace {

eng::Object* SpriteObject(const std::string& name, eng::Object* parent, const eng::TexturePtr& pic, eng::Vec2 size,
                          eng::Vec3 pos) {
  eng::Object* o = eng::CreateObject(name, parent);
  o->localPosition = pos;
  auto* s = o->AddComponent<eng::Sprite>();
  s->picture = pic;
  s->size = size;
  return o;
}

// Board pictures are made once per run: they take a moment to draw.
struct BoardArt {
  eng::TexturePtr b88, b99, b1010;
};
const BoardArt& Boards() {
  static BoardArt a{art::Board(8, 0.83f, 0.2f, 150), art::Board(9, 0.73f, 0.2f, 150), art::Board(10, 0.66f, 0.2f, 150)};
  return a;
}

void BuildGamePlay() {
  eng::Object* cam = eng::CreateObject("Main Camera");
  cam->AddComponent<FitCamera>();
  eng::E().camera.background = eng::Color::Bytes(14, 28, 41);

  eng::Object* res = eng::CreateObject("MyResources");
  auto* r = res->AddComponent<MyResources>();
  r->spriteNet = art::BlockFace();
  r->spriteEat = art::ClearFace();
  r->board88 = Boards().b88;
  r->board99 = Boards().b99;
  r->board1010 = Boards().b1010;

  SpriteObject("Backdrop", nullptr, art::Backdrop(), {7.2f * 3, 12.8f * 2}, {0, 0, 50});

  eng::Object* title = eng::CreateObject("Title");
  title->localPosition = {0, 5.55f, 0};
  auto* label = title->AddComponent<eng::TextLabel>();
  label->text = "PLORVANE";
  label->fontSize = 0.62f;
  label->color = eng::Color::Bytes(255, 214, 140);

  // The board object sits at the world origin with scale 1, so board and world coordinates agree.
  eng::Object* board = eng::CreateObject("Board");
  auto* preview = board->AddComponent<BoardPreview>();
  // The board picture is centred on the cells of the mode (set when the mode is known).
  eng::Object* back = SpriteObject("BoardBackground", board, nullptr, {0, 0}, {0, 0, 1});
  preview->boardSprite = back->GetComponent<eng::Sprite>();

  eng::Object* tmpl = SpriteObject("CellTemplate", board, art::BlockFace(), {0.8f, 0.8f}, {0, 0, 0});
  tmpl->AddComponent<Cell>();
  tmpl->SetActive(false);
  preview->cellTemplate = tmpl;

  eng::Object* pools = eng::CreateObject("Pools");
  auto* p = pools->AddComponent<Pools>();
  for (const char* type : {"88", "1010"}) {
    eng::Object* fx = SpriteObject(type, pools, art::Sparkle(), {1.3f, 1.3f}, {0, 0, 0});
    fx->GetComponent<eng::Sprite>()->size = type[0] == '1' ? eng::Vec2{1.05f, 1.05f} : eng::Vec2{1.3f, 1.3f};
    fx->AddComponent<BurstEffect>();
    fx->SetActive(false);
    p->templates.emplace_back(fx);
  }
  eng::Object* ends = eng::CreateObject("PoolsBlockEnd");
  auto* pe = ends->AddComponent<PoolsBlockEnd>();
  eng::Object* under = SpriteObject("BlockEndGame", ends, art::EndFace(), {0.8f, 0.8f}, {0, 0, 0});
  under->AddComponent<BlockEndGame>();
  under->SetActive(false);
  pe->blockTemplate = under;
}

}  // namespace

void RegisterScenes() { eng::E().scenes.Register("GamePlay", BuildGamePlay); }

void DescribeState(nlohmann::json& out) {
  out["player"] = Data::namePlayer.value_or("");
  out["mode"] = static_cast<int>(Data::idTypeGame);
  if (BoardPreview* b = BoardPreview::instance.get()) {
    out["taps"] = b->taps;
    out["filled"] = b->FilledCount();
    out["cells"] = b->cells.size();
    int i = 0, j = 0;
    if (b->FirstEmptyCell(i, j)) {
      const eng::Vec2 s = eng::E().camera.WorldToScreenPoint(Data::MatrixToPos(i, j));
      out["cellScreen"] = {s.x, s.y};
    }
  }
}

}  // namespace content
