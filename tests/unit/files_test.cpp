// File helpers and the preference file, on real files in a fresh temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_preferences.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace {

namespace files = plat::files;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/plorvane-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    plat::Current().log = [this](const std::string& line) { logs.push_back(line); };
  }
  void TearDown() override {
    files::testing::ClearFailure();
    plat::Current().log = nullptr;
    plat::Current().dataWritten = nullptr;
    std::filesystem::remove_all(dir);
  }

  void WriteRaw(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good());
  }
  std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Names in dir, so tests can see that no temporary file was left behind.
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : logs)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  std::string dir;
  std::vector<std::string> logs;
};

TEST_F(FilesTest, WriteThenReadGivesTheSameBytes) {
  const std::string binary("a\0b\r\n\xff end", 10);
  const std::string big(100000, 'x');
  for (const std::string& data : {std::string(), std::string("hello"), binary, big}) {
    const std::string path = dir + "/f.bin";
    std::string error;
    ASSERT_TRUE(files::WriteFileAtomic(path, data, &error)) << error;
    std::string back = "junk";
    ASSERT_TRUE(files::ReadFile(path, back));
    EXPECT_EQ(back, data);
    EXPECT_EQ(Entries(), std::vector<std::string>{"f.bin"});
  }
}

TEST_F(FilesTest, WriteReplacesAnOldFileAndKeepsItsPermissions) {
  const std::string path = dir + "/f.txt";
  WriteRaw(path, "old old old");
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(files::WriteFileAtomic(path, "new", nullptr));
  EXPECT_EQ(ReadRaw(path), "new");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FilesTest, InterruptedWriteKeepsTheOldFileAndTheNextWriteWorks) {
  const std::string path = dir + "/f.txt";
  WriteRaw(path, "the old contents");
  for (size_t cut : {size_t(0), size_t(3), size_t(100)}) {
    files::testing::FailNextWriteAfter(cut);
    std::string error;
    EXPECT_FALSE(files::WriteFileAtomic(path, "new contents!", &error)) << "cut " << cut;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(ReadRaw(path), "the old contents");
    EXPECT_EQ(Entries(), std::vector<std::string>{"f.txt"}) << "the temporary file was left behind";
  }
  ASSERT_TRUE(files::WriteFileAtomic(path, "new contents!", nullptr));
  EXPECT_EQ(ReadRaw(path), "new contents!");
}

TEST_F(FilesTest, InterruptedFirstWriteLeavesNoFile) {
  const std::string path = dir + "/f.txt";
  files::testing::FailNextWriteAfter(2);
  EXPECT_FALSE(files::WriteFileAtomic(path, "abcdef", nullptr));
  EXPECT_FALSE(files::FileExists(path));
  EXPECT_TRUE(Entries().empty());
}

TEST_F(FilesTest, ClearFailureCancelsTheHook) {
  files::testing::FailNextWriteAfter(1);
  files::testing::ClearFailure();
  EXPECT_TRUE(files::WriteFileAtomic(dir + "/f", "abc", nullptr));
}

TEST_F(FilesTest, WriteIntoAMissingOrBlockedFolderFailsNamingThePath) {
  WriteRaw(dir + "/plain", "x");
  for (const std::string& path : {dir + "/missing/f.txt", dir + "/plain/f.txt", std::string()}) {
    std::string error;
    EXPECT_FALSE(files::WriteFileAtomic(path, "data", &error)) << path;
    EXPECT_FALSE(error.empty());
    if (!path.empty()) {
      EXPECT_NE(error.find(path), std::string::npos) << error;
    }
  }
  EXPECT_FALSE(files::WriteFileAtomic(dir + "/missing/f.txt", "data", nullptr));  // no error wanted
}

TEST_F(FilesTest, DataWrittenRunsAfterEachSuccessOnly) {
  int calls = 0;
  plat::Current().dataWritten = [&] { ++calls; };
  ASSERT_TRUE(files::WriteFileAtomic(dir + "/a", "1", nullptr));
  EXPECT_EQ(calls, 1);
  files::testing::FailNextWriteAfter(0);
  EXPECT_FALSE(files::WriteFileAtomic(dir + "/a", "2", nullptr));
  EXPECT_FALSE(files::WriteFileAtomic(dir + "/nope/a", "2", nullptr));
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(files::WriteFileAtomic(dir + "/b", "3", nullptr));
  EXPECT_EQ(calls, 2);
}

TEST_F(FilesTest, ReadFileFailsForMissingFilesAndFolders) {
  std::string out = "keep?";
  EXPECT_FALSE(files::ReadFile(dir + "/missing", out));
  EXPECT_TRUE(out.empty());
  out = "keep?";
  EXPECT_FALSE(files::ReadFile(dir, out));
  EXPECT_TRUE(out.empty());
}

TEST_F(FilesTest, MakeDirsCreatesNestedFoldersAndAcceptsExistingOnes) {
  EXPECT_TRUE(files::MakeDirs(dir + "/a/b/c"));
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/a/b/c"));
  EXPECT_TRUE(files::MakeDirs(dir + "/a/b/c"));
  EXPECT_TRUE(files::MakeDirs(dir + "/x//y/"));
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/x/y"));
  WriteRaw(dir + "/file", "x");
  EXPECT_FALSE(files::MakeDirs(dir + "/file"));
  EXPECT_FALSE(files::MakeDirs(dir + "/file/sub"));
  EXPECT_FALSE(files::MakeDirs(""));
}

TEST_F(FilesTest, FileExistsOnlyForNonFolders) {
  WriteRaw(dir + "/file", "");
  EXPECT_TRUE(files::FileExists(dir + "/file"));
  EXPECT_FALSE(files::FileExists(dir));
  EXPECT_FALSE(files::FileExists(dir + "/missing"));
  EXPECT_FALSE(files::FileExists(""));
}

// --- the preference file

TEST_F(FilesTest, PreferencesRoundTripAwkwardKeysAndValues) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Zumbar2KtName", "Player734"}, {"empty", ""},           {"a=b", "c=d"},     {"back\\slash", "ends in \\"},
      {"lines", "one\ntwo\r\nthree"},  {"unicode", "Zoë ★"}, {"", "empty key"}, {"escapes", "\\n is not a newline"},
  };
  const std::string path = dir + "/prefs.txt";
  {
    plat::FilePreferences p(path);
    for (const auto& [k, v] : cases) p.SetString(k, v);
    p.Save();
  }
  plat::FilePreferences back(path);
  for (const auto& [k, v] : cases) {
    EXPECT_TRUE(back.HasKey(k)) << k;
    EXPECT_EQ(back.GetString(k, "absent"), v) << k;
  }
  EXPECT_FALSE(back.HasKey("other"));
  EXPECT_EQ(back.GetString("other", "absent"), "absent");
  EXPECT_TRUE(logs.empty());
  // Each value is one line in the file, so an editor or a diff can read it.
  const std::string text = ReadRaw(path);
  EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), cases.size());
}

TEST_F(FilesTest, PreferencesSkipBadLinesAndReadTheRest) {
  const std::string path = dir + "/prefs.txt";
  WriteRaw(path, "good=1\r\nno equals sign\nbad=\\q\n\ntrail=\\\nsame=first\nsame=second\nlast=2");
  plat::FilePreferences p(path);
  EXPECT_EQ(p.GetString("good", ""), "1");
  EXPECT_EQ(p.GetString("last", ""), "2");
  EXPECT_EQ(p.GetString("same", ""), "second");
  EXPECT_FALSE(p.HasKey("bad"));
  EXPECT_FALSE(p.HasKey("trail"));
  EXPECT_FALSE(p.HasKey("no equals sign"));
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_TRUE(Logged("line 2 of " + path));
  EXPECT_TRUE(Logged("line 3 of " + path));
  EXPECT_TRUE(Logged("line 5 of " + path));
}

TEST_F(FilesTest, PreferencesSaveFailureWarnsAndALaterSaveWorks) {
  const std::string path = dir + "/later/prefs.txt";
  plat::FilePreferences p(path);
  p.SetString("k", "v");
  p.Save();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find(path), std::string::npos) << logs[0];
  EXPECT_EQ(p.GetString("k", ""), "v");
  ASSERT_TRUE(files::MakeDirs(dir + "/later"));
  p.Save();
  EXPECT_EQ(logs.size(), 1u);
  EXPECT_EQ(plat::FilePreferences(path).GetString("k", ""), "v");
}

TEST_F(FilesTest, PreferencesInterruptedSaveKeepsTheOldFile) {
  const std::string path = dir + "/prefs.txt";
  plat::FilePreferences p(path);
  p.SetString("name", "old");
  p.Save();
  const std::string before = ReadRaw(path);
  p.SetString("name", "a much longer new name");
  files::testing::FailNextWriteAfter(4);
  p.Save();
  EXPECT_EQ(ReadRaw(path), before);
  EXPECT_EQ(plat::FilePreferences(path).GetString("name", ""), "old");
  p.Save();
  EXPECT_EQ(plat::FilePreferences(path).GetString("name", ""), "a much longer new name");
}

}  // namespace
