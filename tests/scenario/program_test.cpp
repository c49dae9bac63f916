// The real program, run as a player or a tool would: headless runs, scripts, errors, files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "platform/curl/curl_http.h"
#include "platform/files.h"
#include "support/loopback.h"

namespace {

struct Outcome {
  int code;
  std::string output;
};

// Runs the program; its leaderboard is the server at leaderboard, or an address where nothing
// listens (a server on the default address must not see the tests).
Outcome RunProgram(const std::string& args, std::string leaderboard = "") {
  if (leaderboard.empty()) leaderboard = "http://127.0.0.1:" + std::to_string(loopback::ClosedPort()) + "/";
  const std::string cmd =
      "PLORVANE_LEADERBOARD_URL='" + leaderboard + "' " + std::string(PLORVANE_BIN) + " " + args + " 2>&1";
  Outcome r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string TempDir() {
  char tmpl[] = "/tmp/plorvane-prog-XXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? d : "";
}

TEST(ProgramTest, BadOptionsPrintOneLineAndTheUsageWithCode2) {
  for (const char* args : {"--nope", "--size 12", "--frames", "--headless --screenshot x.bmp"}) {
    Outcome r = RunProgram(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_NE(r.output.find("plorvane: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("usage: plorvane"), std::string::npos) << r.output;
  }
}

TEST(ProgramTest, ABadScriptLineStopsTheRunBeforeItStarts) {
  const std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(plat::files::WriteFileAtomic(dir + "/s.txt", "# ok\n5 down 10 10\n6 wiggle 1 1\n", nullptr));
  Outcome r = RunProgram("--headless --data-dir " + dir + "/data --script " + dir + "/s.txt");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("line 3"), std::string::npos) << r.output;
  // Nothing ran: no settings were written.
  EXPECT_FALSE(plat::files::FileExists(dir + "/data/settings.dat"));
}

TEST(ProgramTest, AHeadlessRunWritesItsScreenshotAndSettingsIntoTheDataFolder) {
  const std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  // A first start: the loading screen, then Classic 8X8 because the first tutorial is unfinished.
  Outcome r = RunProgram("--headless --frames 240 --seed 5 --data-dir " + dir + " --screenshot " + dir + "/shot.png");
  ASSERT_EQ(r.code, 0) << r.output;
  std::string png;
  ASSERT_TRUE(plat::files::ReadFile(dir + "/shot.png", png));
  ASSERT_GT(png.size(), 1000u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  std::string settings;
  ASSERT_TRUE(plat::files::ReadFile(dir + "/settings.dat", settings));
  EXPECT_NE(settings.find("Zumbar2KtIDTypeGame : 8 : System.Int32"), std::string::npos) << settings;
  std::string prefs;
  ASSERT_TRUE(plat::files::ReadFile(dir + "/preferences.txt", prefs));
  EXPECT_NE(prefs.find("Player"), std::string::npos);
}

TEST(ProgramTest, AScriptedGameEndsWithItsMovesSavedInTheSettingsFile) {
  const std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  // After the loading screen (2 s with its fade) and the deal, two drags from the tray's left
  // and middle slots up onto the board; the run ends as a closed window does, which saves the
  // game in progress.
  ASSERT_TRUE(plat::files::WriteFileAtomic(dir + "/moves.txt",
                                           "300 down 140 1026\n310 move 150 800\n312 move 170 650\n320 up 170 650\n"
                                           "370 down 360 1026\n380 move 360 800\n382 move 360 750\n390 up 360 750\n",
                                           nullptr));
  Outcome r = RunProgram("--headless --frames 450 --seed 4 --mode 8 --skip-tutorials --data-dir " + dir + " --script " + dir +
                         "/moves.txt --screenshot " + dir + "/after.png");
  ASSERT_EQ(r.code, 0) << r.output;
  std::string settings;
  ASSERT_TRUE(plat::files::ReadFile(dir + "/settings.dat", settings));
  const auto at = settings.find("Zumbar2KtData0808 : ");
  ASSERT_NE(at, std::string::npos) << settings;
  // One point per square on an empty board: the saved score equals the saved cells.
  const std::string game = settings.substr(at);
  const auto scoreAt = game.find("\"score\"\\: ");
  ASSERT_NE(scoreAt, std::string::npos);
  const int score = std::atoi(game.c_str() + scoreAt + 10);
  int cells = 0;
  for (size_t p = game.find("\"i\"\\:"); p != std::string::npos; p = game.find("\"i\"\\:", p + 1)) ++cells;
  EXPECT_GE(score, 2);
  EXPECT_EQ(cells, score);
  EXPECT_NE(settings.find("Zumbar2KtBest0808"), std::string::npos);
  EXPECT_TRUE(plat::files::FileExists(dir + "/after.png"));
}

}  // namespace

namespace {

// The board pictures are kept in the cache folder: a second start reads them instead of
// drawing them, a damaged or foreign file is drawn again and replaced, and the pictures read
// back are the pictures drawn.
TEST(ProgramTest, BoardPicturesAreKeptForTheNextStartAndRedrawnWhenDamaged) {
  const std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  const std::string play = "--headless --frames 260 --seed 3 --mode 8 --skip-tutorials --data-dir " + dir;
  ASSERT_EQ(RunProgram(play + " --screenshot " + dir + "/drawn.png").code, 0);
  std::string kept;
  for (const char* n : {"board8", "board9", "board10"})
    ASSERT_TRUE(plat::files::ReadFile(dir + "/cache/" + n + ".picture", kept)) << n;
  ASSERT_TRUE(plat::files::ReadFile(dir + "/cache/board8.picture", kept));
  ASSERT_GT(kept.size(), 1000u);
  // Read back, the same picture as drawn.
  ASSERT_EQ(RunProgram(play + " --screenshot " + dir + "/read.png").code, 0);
  std::string drawn, read;
  ASSERT_TRUE(plat::files::ReadFile(dir + "/drawn.png", drawn));
  ASSERT_TRUE(plat::files::ReadFile(dir + "/read.png", read));
  EXPECT_TRUE(drawn == read) << "the kept board differs from the drawn one";
  // A cut-short file and one kept by another build are drawn again and kept anew.
  ASSERT_TRUE(plat::files::WriteFileAtomic(dir + "/cache/board8.picture", kept.substr(0, kept.size() / 2), nullptr));
  std::string foreign = kept;
  foreign.replace(0, foreign.find('\n'), "901 901 Jan  1 2000 00:00:00");
  ASSERT_TRUE(plat::files::WriteFileAtomic(dir + "/cache/board9.picture", foreign, nullptr));
  ASSERT_EQ(RunProgram(play + " --screenshot " + dir + "/again.png").code, 0);
  std::string again, board8, board9;
  ASSERT_TRUE(plat::files::ReadFile(dir + "/again.png", again));
  EXPECT_TRUE(again == drawn);
  ASSERT_TRUE(plat::files::ReadFile(dir + "/cache/board8.picture", board8));
  EXPECT_EQ(board8, kept);
  ASSERT_TRUE(plat::files::ReadFile(dir + "/cache/board9.picture", board9));
  EXPECT_NE(board9, foreign);
}

// A scripted player opens the leaderboard from the pause panel, types a name with "FRAME text"
// and taps beside the field: the real server knows them by that name.
TEST(ProgramTest, AScriptTypesANameIntoTheLeaderboardAndTheServerGetsIt) {
  loopback::Server server;
  ASSERT_GT(server.port, 0) << server.announced;
  const std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  // At 720x1280: the back key opens the pause panel, its rank button is at (395, 50), the name
  // field at (435, 1075), the panel's title at (360, 205). The panel shows once the server's
  // reply is in, which a headless run does not wait for; its still frames take a tenth of a
  // millisecond or so, so the name is typed 2,000 frames later, when even a slow reply is in.
  ASSERT_TRUE(plat::files::WriteFileAtomic(dir + "/rename.txt",
                                           "300 back\n400 down 395 50\n404 up 395 50\n"
                                           "2400 down 435 1075\n2404 up 435 1075\n"
                                           "2410 text Zo\xC3\xAB & Co =#1\n"
                                           "2420 down 360 205\n2424 up 360 205\n",
                                           nullptr));
  Outcome r = RunProgram("--headless --frames 2600 --seed 1 --skip-tutorials --mode 8 --data-dir " + dir +
                             "/data --script " + dir + "/rename.txt --screenshot " + dir + "/shot.png",
                         server.Url());
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("leaderboard: renamed to Zo\xC3\xAB & Co =#1"), std::string::npos) << r.output;
  std::string prefs;
  ASSERT_TRUE(plat::files::ReadFile(dir + "/data/preferences.txt", prefs));
  EXPECT_NE(prefs.find("Zo\xC3\xAB & Co =#1"), std::string::npos) << prefs;
  plat::curl::CurlHttp http;
  std::optional<plat::HttpReply> got;
  http.Get(server.Url() + "get_more_rank?ime=x&name_game=Zumbar2Kt0808&take=50&page=0&type=2", 10,
           [&](const plat::HttpReply& reply) { got = reply; });
  ASSERT_TRUE(loopback::PollUntil(http, [&] { return got.has_value(); }));
  ASSERT_TRUE(got->Ok()) << got->error;
  EXPECT_NE(got->body.find("\"player_name\":\"Zo\xC3\xAB & Co =#1\""), std::string::npos) << got->body;
}

}  // namespace

namespace {

struct LoggedFrame {
  double at = 0;  // ms since the program began
  bool presented = false;
  std::string scene;
};

std::vector<LoggedFrame> ReadFrameLog(const std::string& path) {
  std::vector<LoggedFrame> out;
  std::string text;
  if (!plat::files::ReadFile(path, text)) return out;
  size_t at = 0;
  while (at < text.size()) {
    size_t eol = text.find('\n', at);
    if (eol == std::string::npos) eol = text.size();
    long long n = 0;
    double when = 0, took = 0;
    int presented = 0;
    char scene[64] = {};
    if (std::sscanf(text.substr(at, eol - at).c_str(), "%lld %lf %lf %d %63s", &n, &when, &took, &presented, scene) == 5)
      out.push_back({when, presented != 0, scene});
    at = eol + 1;
  }
  return out;
}

// A window left alone on the play scene presents nothing and sleeps between its frames
// (its music plays on from what was written ahead) instead of stepping 60 a second; a headless run
// steps every frame as before. Run on SDL's dummy video driver: a real window and loop.
TEST(ProgramTest, AStillWindowSleepsBetweenFramesAndAHeadlessRunDoesNot) {
  const std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  const std::string common = "--frames 360 --mode 8 --skip-tutorials --size 450x800 --data-dir " + dir;
  const std::string env = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PLORVANE_FRAME_LOG=" + dir;
  ASSERT_EQ(RunProgram("--headless " + common + " >/dev/null; " + env + "/window.log " + PLORVANE_BIN + " " + common).code,
            0);
  const std::vector<LoggedFrame> window = ReadFrameLog(dir + "/window.log");
  ASSERT_EQ(window.size(), 360u);
  EXPECT_EQ(window.back().scene, "GamePlay");
  // After the play scene's entrance it is still: nothing is presented in the last frames,
  // which come at most 40 a second (ten, with nothing due).
  const size_t tail = 40;
  for (size_t k = window.size() - tail; k < window.size(); ++k) EXPECT_FALSE(window[k].presented) << k;
  const double perFrame = (window.back().at - window[window.size() - 1 - tail].at) / static_cast<double>(tail);
  EXPECT_GT(perFrame, 25.0) << "a still window stepped " << 1000.0 / perFrame << " frames a second";
  EXPECT_LT(perFrame, 101.0) << "game time must keep up with real time";

  ASSERT_EQ(RunProgram("--headless " + common + " >/dev/null; " + env + "/headless.log " + PLORVANE_BIN + " --headless " +
                       common)
                .code,
            0);
  const std::vector<LoggedFrame> headless = ReadFrameLog(dir + "/headless.log");
  ASSERT_EQ(headless.size(), 360u);
  // Frames of 1/60 s come as fast as they are made, still or not.
  EXPECT_LT((headless.back().at - headless[headless.size() - 60].at) / 59, 16.0);
}

}  // namespace
