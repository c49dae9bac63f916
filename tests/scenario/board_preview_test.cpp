// The play scene as it stands: the mode's board and cells, toggled by taps end to end.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/app.h"
#include "board/data.h"
#include "content/board_preview.h"
#include "engine/engine.h"
#include "platform/file_preferences.h"
#include "platform/files.h"
#include "platform/headless/headless_host.h"
#include "services/settings_store.h"

namespace {

class BoardPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::E().Reset();
    Data::ResetAll();
    char tmpl[] = "/tmp/plorvane-scene-XXXXXX";
    dir = mkdtemp(tmpl);
    prefs = std::make_unique<plat::FilePreferences>(dir + "/preferences.txt");
    plat::Services& s = plat::Current();
    s = plat::Services();
    s.preferences = prefs.get();
    s.dataDir = dir;
    s.cacheDir = dir + "/cache";
    s.resourceDir = PLORVANE_RES_DIR;
    host.CaptureLog(s);
    SettingsStore::Reset();
  }
  void TearDown() override {
    eng::E().Reset();
    SettingsStore::Reset();
    plat::Current() = plat::Services();
  }
  void Frames(int n) {
    for (int k = 0; k < n; ++k) ASSERT_TRUE(app::Frame(host));
  }
  std::string dir;
  std::unique_ptr<plat::FilePreferences> prefs;
  plat::HeadlessHost host{720, 1280};
};

TEST_F(BoardPreviewTest, CellsAppearAfterASecondAndATapTogglesTheCellUnderTheFinger) {
  app::Options o;
  o.headless = true;
  o.seed = 3;
  std::string error;
  ASSERT_TRUE(app::Boot(o, host, error)) << error;
  Frames(30);
  BoardPreview* b = BoardPreview::instance.get();
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->cells.empty());  // not yet: the board waits a second
  Frames(40);
  ASSERT_EQ(b->cells.size(), 8u);  // a first start plays Classic 8X8
  EXPECT_EQ(Data::idTypeGame, TypeOfGame::GAME_88);

  const int before = b->FilledCount();
  int i = 0, j = 0;
  ASSERT_TRUE(b->FirstEmptyCell(i, j));
  // World (x, y) is pixel (360 + 100x, 640 - 100y) at this size.
  const eng::Vec3 w = Data::MatrixToPos(i, j);
  const float px = 360 + 100 * w.x, py = 640 - 100 * w.y;
  const int64_t f = host.Frame();
  host.Script({{f + 1, plat::HeadlessHost::Event::Kind::Down, px, py}, {f + 3, plat::HeadlessHost::Event::Kind::Up, px, py}});
  Frames(5);
  EXPECT_EQ(b->FilledCount(), before + 1);
  EXPECT_EQ(b->cells[i][j]->Status(), CellStatus::VISIBLE);
  EXPECT_EQ(b->taps, 1);

  // The filled cell shows a block: warm, opaque pixels at its centre.
  std::vector<uint8_t> rgba = host.Pixels();
  const uint8_t* p = &rgba[(static_cast<size_t>(py) * 720 + static_cast<size_t>(px)) * 4];
  EXPECT_GT(p[0], 200);
  EXPECT_GT(p[0], p[2] + 80);

  // A second tap empties it again; a tap off the board changes nothing.
  const int64_t g = host.Frame();
  host.Script({{g + 1, plat::HeadlessHost::Event::Kind::Down, px, py},
               {g + 2, plat::HeadlessHost::Event::Kind::Up, px, py},
               {g + 4, plat::HeadlessHost::Event::Kind::Down, 360, 1250},
               {g + 5, plat::HeadlessHost::Event::Kind::Up, 360, 1250}});
  Frames(8);
  EXPECT_EQ(b->FilledCount(), before);
  EXPECT_EQ(b->taps, 2);
  EXPECT_TRUE(host.log.empty()) << host.log.front();
}

TEST_F(BoardPreviewTest, EveryModeBuildsItsOwnBoardSize) {
  for (auto [mode, n] : {std::pair{10, 10}, std::pair{13, 9}, std::pair{11, 8}}) {
    eng::E().Reset();
    Data::ResetAll();
    SettingsStore::Reset();
    SettingsStore::Configure(dir + "/settings.dat");
    // A player who finished the first tutorial and last played this mode.
    SettingsStore::SetInt("Zumbar2KtHelp", 6);
    SettingsStore::SetInt("Zumbar2KtIDTypeGame", mode);
    SettingsStore::Flush();
    SettingsStore::Reset();
    app::Options o;
    std::string error;
    ASSERT_TRUE(app::Boot(o, host, error)) << error;
    Frames(70);
    ASSERT_NE(BoardPreview::instance.get(), nullptr);
    EXPECT_EQ(BoardPreview::instance->cells.size(), static_cast<size_t>(n)) << mode;
  }
}

}  // namespace

namespace {

TEST_F(BoardPreviewTest, ADamagedSettingsFileIsReportedInTheLogAndTheRestStillLoads) {
  ASSERT_TRUE(plat::files::WriteFileAtomic(dir + "/settings.dat",
                                           "Zumbar2KtHelp : 6 : System.Int32 ; Zumbar2KtIDTypeGame : 10 : System.Int32"
                                           " ; Zumbar2KtSound : 1 : System.Nibble ; Zumbar2KtBest1010 : 440 : System.Int32",
                                           nullptr));
  app::Options o;
  std::string error;
  ASSERT_TRUE(app::Boot(o, host, error)) << error;
  Frames(70);
  ASSERT_NE(BoardPreview::instance.get(), nullptr);
  EXPECT_EQ(BoardPreview::instance->cells.size(), 10u);  // the last mode still loaded
  ASSERT_FALSE(host.log.empty());
  EXPECT_NE(host.log.front().find("Unsupported type: System.Nibble"), std::string::npos) << host.log.front();
  // The best score that was there is still there after the start-up flush.
  std::string text;
  ASSERT_TRUE(plat::files::ReadFile(dir + "/settings.dat", text));
  EXPECT_NE(text.find("Zumbar2KtBest1010 : 440 : System.Int32"), std::string::npos) << text;
}

}  // namespace
