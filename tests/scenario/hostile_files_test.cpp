// The real program against hostile inputs from outside: a settings file it must not wait on or
// replace, and scripts with odd blank lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "support/loopback.h"

namespace {

struct Outcome {
  int code;
  std::string output;
};

// Runs the program; a run that hangs is ended after a long grace (exit code 124) so that the
// test reports it instead of waiting for ever.
Outcome RunGame(const std::string& args) {
  // Its leaderboard is an address where nothing listens (a server on the default address
  // must not see the tests).
  const std::string cmd = "PLORVANE_LEADERBOARD_URL=http://127.0.0.1:" + std::to_string(loopback::ClosedPort()) +
                          "/ timeout -k 5 120 " + std::string(PLORVANE_BIN) + " " + args + " 2>&1";
  Outcome r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class HostileFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/plorvane-hostile-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

// A FIFO where the settings file should be: the game starts, plays and quits as usual, says
// once which file it could not use, and leaves the FIFO as it was.
TEST_F(HostileFilesTest, ASettingsFifoNeitherHangsTheStartNorIsReplaced) {
  const std::string settings = dir + "/settings.dat";
  ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
  const Outcome r = RunGame("--headless --frames 200 --seed 3 --mode 8 --skip-tutorials --data-dir " + dir);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("cannot read " + settings + " (a FIFO)"), std::string::npos) << r.output;
  size_t lines = 0;
  for (size_t at = r.output.find(settings); at != std::string::npos; at = r.output.find(settings, at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << r.output;
  struct stat st {};
  ASSERT_EQ(::lstat(settings.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(HostileFilesTest, AScriptWithFormFeedVerticalTabAndStrayCarriageReturnLinesRuns) {
  const std::string script = dir + "/s.txt";
  ASSERT_TRUE(plat::files::WriteFileAtomic(script, "\f\n\v\r\n30 back\r\r\n\r\r\n \f\v\t\n40 pause\n41 resume\n\r", nullptr));
  const Outcome r = RunGame("--headless --seed 3 --data-dir " + dir + "/data --script " + script);
  EXPECT_EQ(r.code, 0) << r.output;
}

}  // namespace
