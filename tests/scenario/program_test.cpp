// The real program, run as a player or a tool would: headless runs, scripts, errors, files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "platform/files.h"

namespace {

struct Outcome {
  int code;
  std::string output;
};

Outcome RunProgram(const std::string& args) {
  const std::string cmd = std::string(PLORVANE_BIN) + " " + args + " 2>&1";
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
  Outcome r = RunProgram("--headless --frames 90 --seed 5 --data-dir " + dir + " --screenshot " + dir + "/shot.png");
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

}  // namespace
