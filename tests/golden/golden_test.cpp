// Seeded games played by a simple bot through the real scene; the final state of each mode
// hashes to a fixed value, the same on every build, so a change in the rules, the random
// sequence or the timing shows up here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "modes/bomb.h"
#include "modes/time_add.h"
#include "modes/time_count.h"
#include "modes/button_rotate.h"
#include "modes/star.h"
#include "support/scenario.h"

namespace {

using scenario::Game;

// The first tray piece, in slot order, at its first anchor (row by row) where it fits.
bool NextMove(int& slot, int& i, int& j) {
  for (int s = 0; s < 3; ++s) {
    const Block* b = nullptr;
    for (auto& ref : Manager::instance->blocks)
      if (ref && ref->idPosInBot == s) b = ref.get();
    if (!b) continue;
    for (int r = 0; r < Data::MATRIX_N; ++r)
      for (int c = 0; c < Data::MATRIX_N; ++c)
        if (!Cells::instance->IsActiveCell(r, c) && b->CheckAbilitiInMatrixBlock(r, c)) {
          slot = s, i = r, j = c;
          return true;
        }
  }
  return false;
}

std::string State(int moves) {
  std::string s = "moves " + std::to_string(moves) + " score " + std::to_string(Manager::instance->score) + " over " +
                  std::to_string(Data::isGameOver) + " board ";
  for (int i = 0; i < Data::MATRIX_N; ++i)
    for (int j = 0; j < Data::MATRIX_N; ++j) s += Cells::instance->IsActiveCell(i, j) ? '#' : '.';
  s += " tray";
  for (auto& b : Manager::instance->blocks)
    if (b) {
      // Appended piece by piece: GCC 12 at -O3 sees a false overlap in chained temporaries.
      s += ' ';
      s += std::to_string(b->id);
      s += '@';
      s += std::to_string(b->idPosInBot);
    }
  // Bomb Mode: each bomb's cell and countdown (other modes have none, and add nothing).
  if (PoolsBomb::instance)
    for (auto& b : PoolsBomb::instance->listBomb)
      if (b) {
        s += " bomb ";
        s += std::to_string(b->IBomb());
        s += ',';
        s += std::to_string(b->JBomb());
        s += '=';
        s += std::to_string(b->Count());
      }
  // Game Time: the clock's seconds and each bonus-time item's cell and counter.
  if (Data::IsTime() && TimeCount::instance) {
    s += " clock ";
    s += TimeCount::Format(TimeCount::instance->countTimeLeft);
    for (auto& t : PoolAddTime::instance->listAddTime)
      if (t) {
        s += " time ";
        s += std::to_string(t->IAddTime());
        s += ',';
        s += std::to_string(t->JAddTime());
        s += '=';
        s += std::to_string(t->Count());
      }
  }
  // Rotate Mode: the charges, the load and each star's cell (other modes add nothing).
  if (Data::IsRotate() && ButtonRotate::instance) {
    s += " charges ";
    s += std::to_string(Data::countRotate);
    s += " load ";
    s += std::to_string(ButtonRotate::instance->curentLoad);
    for (auto& st : PoolsStar::instance->pooledObjects)
      if (st) {
        s += " star ";
        s += std::to_string(st->IStar());
        s += ',';
        s += std::to_string(st->JStar());
      }
  }
  return s;
}

// Rotate Mode: with a charge, presses the rotate button and turns the tray's pieces, slot by
// slot, a quarter turn per tap, until one of them fits somewhere; false when none does.
bool TurnUntilAPieceFits(Game& game) {
  if (!Data::IsRotate() || Data::countRotate < 1 || !ButtonRotate::instance) return false;
  game.Tap(Game::Screen(ButtonRotate::instance->gameObject->Position()));
  game.Frames(2);
  int slot = 0, i = 0, j = 0;
  for (int s = 0; s < 3; ++s)
    for (int turn = 0; turn < 3; ++turn) {
      Block* b = game.Piece(s);
      if (!b) break;
      game.Tap(Game::Screen(b->trans[0]->Position()));
      game.Seconds(0.4f);
      if (NextMove(slot, i, j)) return true;
    }
  return false;
}

uint64_t Fnv1a(const std::string& s) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
  return h;
}

struct Case {
  int mode;
  uint64_t seed;
  int moves;
  const char* hash;
};

void PrintTo(const Case& c, std::ostream* os) { *os << "mode " << c.mode << " seed " << c.seed; }

class GoldenTest : public ::testing::TestWithParam<Case> {};

TEST_P(GoldenTest, ASeededBotGameEndsInTheSameState) {
  const Case c = GetParam();
  Game game;
  ASSERT_TRUE(game.Start(c.mode, c.seed));
  int played = 0;
  for (; played < c.moves && !Data::isGameOver; ++played) {
    int slot = 0, i = 0, j = 0;
    if (!NextMove(slot, i, j) && !(TurnUntilAPieceFits(game) && NextMove(slot, i, j))) break;
    game.Drag(slot, i, j, 0.7f);
  }
  const std::string state = State(played);
  char hash[32];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(state)));
  EXPECT_EQ(std::string(hash), c.hash) << state;
  // PLORVANE_SHOTS=DIR keeps a picture of each final board (a second later) to look at.
  if (const char* shots = std::getenv("PLORVANE_SHOTS")) {
    game.Seconds(1.0f);
    game.host->SaveScreenshot(std::string(shots) + "/golden-mode" + std::to_string(c.mode) + ".png");
  }
  game.Stop();
}

INSTANTIATE_TEST_SUITE_P(Modes, GoldenTest,
                         ::testing::Values(Case{8, 7, 40, "84b08556f8046b8c"}, Case{10, 7, 40, "33f36f64173ea4d5"},
                                           Case{13, 7, 40, "cb541ccb5595fa95"},
                                           Case{11, 7, 60, "5a5182c8cd64af42"},
                                           // Mid-game, with the clock running and an item on the board.
                                           Case{9, 7, 40, "64aa106a99fe9d15"}, Case{12, 2, 80, "1193d2e3e5d70961"}),
                         [](const ::testing::TestParamInfo<Case>& p) { return "Mode" + std::to_string(p.param.mode); });

}  // namespace
