// File helpers and the preference file, on real files in a fresh temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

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
#include "support/awkward_files.h"

namespace {

namespace files = plat::files;

// Gives each test a folder of its own and collects the log lines. The callbacks in plat::Current()
// and the write failure hook are shared by the whole process, so what a test sets there has to be
// undone before the next one runs.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's in place, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/plorvane-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    plat::Current().log = [this](const std::string& line) { logs.push_back(line); };
  }
  void TearDown() override {
    // A failure that was armed but not used up would otherwise strike the first write of the next
    // test.
    files::testing::ClearFailure();
    // The log callback holds this fixture's address and dataWritten may hold a test's locals by
    // reference; both are gone after the test.
    plat::Current().log = nullptr;
    plat::Current().dataWritten = nullptr;
    // remove_all deletes symbolic links without following them, so links in the folder don't lead
    // the cleanup outside it.
    std::filesystem::remove_all(dir);
  }

  // Writes with a plain stream, so the starting state doesn't rest on the functions under test. A
  // failed assertion here leaves this helper and not the calling test.
  void WriteRaw(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good());
  }
  // A missing file gives an empty string, just as an empty file does; where that matters, the test
  // has to look at Entries() or FileExists as well.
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
    // A directory is listed in no fixed order, so the names are sorted to compare with a
    // written-out list. Names with a leading dot are included, as the temporaries have one.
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
  // The count of 10 takes in the zero byte. The space after \xff ends the escape: without it the
  // "e" of "end" would be read as another hex digit.
  const std::string binary("a\0b\r\n\xff end", 10);
  const std::string big(100000, 'x');
  for (const std::string& data : {std::string(), std::string("hello"), binary, big}) {
    const std::string path = dir + "/f.bin";
    std::string error;
    ASSERT_TRUE(files::WriteFileAtomic(path, data, &error)) << error;
    // The old text shows that ReadFile replaces what is in the string and does not add to it,
    // which matters most for the empty file.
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
  // The mask drops the file type bits. The new contents arrive by way of a temporary file, so the
  // old permissions survive only if the writer carries them over.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FilesTest, InterruptedWriteKeepsTheOldFileAndTheNextWriteWorks) {
  const std::string path = dir + "/f.txt";
  WriteRaw(path, "the old contents");
  // The text has 13 bytes: the cuts fall before the first, after the third and beyond the last.
  // Even with a cut at 100 the write must fail, so a failure after the data is complete keeps the
  // old file too.
  for (size_t cut : {size_t(0), size_t(3), size_t(100)}) {
    // The hook serves one write, so it is armed again in each pass, and the write after the loop
    // succeeds without a call to ClearFailure.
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

TEST_F(FilesTest, PiecesAreWrittenOneAfterAnother) {
  const std::string binary("\0\xff\n", 3), big(70000, 'p');
  struct Case {
    // The list and its views own no text: they point at literals and at binary and big, which have
    // to live as long as the cases do.
    std::initializer_list<std::string_view> pieces;
    std::string whole;
  };
  // No pieces and nothing but empty pieces both make an empty file, and an empty piece between
  // others adds nothing. The zero byte in binary has to pass through, so a piece is taken by its
  // length.
  const Case cases[] = {
      {{}, ""},
      {{"", ""}, ""},
      {{"head\n", binary, big}, "head\n" + binary + big},
      {{big, "", "tail"}, big + "tail"},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/f.bin";
    std::string error;
    ASSERT_TRUE(files::WriteFileAtomic(path, c.pieces, &error)) << error;
    EXPECT_EQ(ReadRaw(path), c.whole);
    EXPECT_EQ(Entries(), std::vector<std::string>{"f.bin"});
  }
}

TEST_F(FilesTest, AWriteInPiecesCutAnywhereKeepsTheOldFile) {
  const std::string path = dir + "/f.txt";
  WriteRaw(path, "the old contents");
  // Cuts inside the first piece, at the boundary, inside the second, and past the end.
  for (size_t cut : {size_t(0), size_t(2), size_t(4), size_t(6), size_t(50)}) {
    files::testing::FailNextWriteAfter(cut);
    std::string error;
    EXPECT_FALSE(files::WriteFileAtomic(path, {"head", "body"}, &error)) << "cut " << cut;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(ReadRaw(path), "the old contents");
    EXPECT_EQ(Entries(), std::vector<std::string>{"f.txt"}) << "the temporary file was left behind";
  }
  // The last armed failure was used up in the loop. The eight bytes now go through, with nothing
  // put between the two pieces.
  ASSERT_TRUE(files::WriteFileAtomic(path, {"head", "body"}, nullptr));
  EXPECT_EQ(ReadRaw(path), "headbody");
}

// The cache's write leaves the disk to catch up in its own time; to the files it writes it does
// what the durable write does: a whole replacement or, on failure, the old file and no other.
TEST_F(FilesTest, TheUnsyncedWriteReplacesAndFailsAsTheDurableOneDoes) {
  using Write = bool (*)(const std::string&, std::initializer_list<std::string_view>, std::string*);
  // WriteFileAtomic is also called with a single string in other tests; the Write type picks the
  // form that takes pieces.
  const std::pair<const char*, Write> writers[] = {{"durable", files::WriteFileAtomic}, {"unsynced", files::WriteFileAtomicUnsynced}};
  for (const auto& [kind, write] : writers) {
    SCOPED_TRACE(kind);
    const std::string path = dir + "/f.bin", big(200000, 'b');
    WriteRaw(path, "the old contents");
    ::chmod(path.c_str(), 0640);
    // With "head" in front, a cut at 4 falls on the boundary between the pieces and one at 100
    // falls inside big.
    for (size_t cut : {size_t(0), size_t(4), size_t(100)}) {
      files::testing::FailNextWriteAfter(cut);
      EXPECT_FALSE(write(path, {"head", big}, nullptr)) << "cut " << cut;
      EXPECT_EQ(ReadRaw(path), "the old contents");
      EXPECT_EQ(Entries(), std::vector<std::string>{"f.bin"}) << "the temporary file was left behind";
    }
    int written = 0;
    // Set after the failing writes so that it counts the good one alone. It refers to a local of
    // this pass, so it is cleared below before that local goes out of scope.
    plat::Current().dataWritten = [&] { ++written; };
    ASSERT_TRUE(write(path, {"head", big}, nullptr));
    EXPECT_EQ(ReadRaw(path), "head" + big);
    EXPECT_EQ(written, 1);
    plat::Current().dataWritten = nullptr;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Through a link the file it leads to is replaced and the link stays; a folder is never
    // written over.
    const std::string target = dir + "/target.bin", link = dir + "/link.bin";
    WriteRaw(target, "old");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(write(link, {"new"}, nullptr));
    EXPECT_EQ(ReadRaw(target), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    ASSERT_TRUE(std::filesystem::create_directory(dir + "/folder"));
    std::string error;
    EXPECT_FALSE(write(dir + "/folder", {"x"}, &error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
    // The second writer goes through the same steps in the same folder, and symlink and
    // create_directory would fail on names left from the first.
    std::filesystem::remove(link);
    std::filesystem::remove(target);
    std::filesystem::remove(dir + "/folder");
    std::filesystem::remove(path);
  }
}

TEST_F(FilesTest, InterruptedFirstWriteLeavesNoFile) {
  const std::string path = dir + "/f.txt";
  // With no earlier file to fall back on, two of the six bytes are written and then both the
  // temporary and the target must be absent.
  files::testing::FailNextWriteAfter(2);
  EXPECT_FALSE(files::WriteFileAtomic(path, "abcdef", nullptr));
  EXPECT_FALSE(files::FileExists(path));
  EXPECT_TRUE(Entries().empty());
}

TEST_F(FilesTest, ClearFailureCancelsTheHook) {
  files::testing::FailNextWriteAfter(1);
  files::testing::ClearFailure();
  // An armed cut after 1 byte would fail this three-byte write, so its success shows that the hook
  // is gone.
  EXPECT_TRUE(files::WriteFileAtomic(dir + "/f", "abc", nullptr));
}

TEST_F(FilesTest, WriteIntoAMissingOrBlockedFolderFailsNamingThePath) {
  WriteRaw(dir + "/plain", "x");
  // Three kinds of bad path: the folder is absent, a plain file stands where the folder should be,
  // and the path is empty. The last still needs a message, but there is no path to look for in it.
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
  // The hook was used up by the write before, so this one fails for its missing folder alone.
  // Neither kind of failure may run the callback.
  EXPECT_FALSE(files::WriteFileAtomic(dir + "/nope/a", "2", nullptr));
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(files::WriteFileAtomic(dir + "/b", "3", nullptr));
  EXPECT_EQ(calls, 2);
}

TEST_F(FilesTest, ReadFileFailsForMissingFilesAndFolders) {
  std::string out = "keep?";
  EXPECT_FALSE(files::ReadFile(dir + "/missing", out));
  // ReadFile empties its output on failure as well, so old text can't pass for the contents of a
  // file that did not read.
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
  // An existing name is accepted if it is a folder; a file with that name is a failure, and so is
  // a path that runs through it.
  EXPECT_FALSE(files::MakeDirs(dir + "/file"));
  EXPECT_FALSE(files::MakeDirs(dir + "/file/sub"));
  EXPECT_FALSE(files::MakeDirs(""));
}

TEST_F(FilesTest, FileExistsOnlyForNonFolders) {
  // Empty on purpose: existence does not depend on there being anything to read.
  WriteRaw(dir + "/file", "");
  EXPECT_TRUE(files::FileExists(dir + "/file"));
  EXPECT_FALSE(files::FileExists(dir));
  EXPECT_FALSE(files::FileExists(dir + "/missing"));
  EXPECT_FALSE(files::FileExists(""));
}

// --- awkward things where a file should be

std::string Link(const std::string& to, const std::string& at) {
  // symlink does not look at its target, which lets the tests make dangling links and loops. A
  // relative target counts from the folder the link is in. EXPECT is used because ASSERT can't be
  // in a function that returns a value.
  EXPECT_EQ(::symlink(to.c_str(), at.c_str()), 0) << at;
  return at;
}

std::string LinkTarget(const std::string& link) {
  char buffer[4096];
  // readlink gives the link's own text without following it and adds no closing zero, so the
  // string is built from the returned length.
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  return n < 0 ? "(not a link)" : std::string(buffer, static_cast<size_t>(n));
}

bool IsFifo(const std::string& path) {
  struct stat st {};
  // lstat looks at the name itself; with stat, a link leading to a FIFO would pass for one.
  return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST_F(FilesTest, ReadRegularFileTellsWhatItFound) {
  using O = files::ReadOutcome;
  WriteRaw(dir + "/plain", "contents");
  ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
  ASSERT_TRUE(files::MakeDirs(dir + "/folder"));
  Link("plain", dir + "/to-plain");
  Link(dir + "/to-plain", dir + "/to-to-plain");
  Link("nothing", dir + "/dangling");
  Link("loop-b", dir + "/loop-a");
  Link("loop-a", dir + "/loop-b");
  Link("self", dir + "/self");
  Link("fifo", dir + "/to-fifo");
  struct Case {
    std::string name;
    O outcome;
    std::string text;
  };
  // A link is judged by where it ends: a dangling one is Missing like an absent file, and one that
  // leads to a FIFO is NotRegular. A loop has an outcome of its own, and a path below a plain file
  // is Unreadable, not Missing.
  const std::vector<Case> cases = {
      {"plain", O::Read, "contents"},        {"to-plain", O::Read, "contents"}, {"to-to-plain", O::Read, "contents"},
      {"missing", O::Missing, ""},           {"dangling", O::Missing, ""},      {"folder", O::NotRegular, ""},
      {"fifo", O::NotRegular, ""},           {"to-fifo", O::NotRegular, ""},    {"loop-a", O::LinkLoop, ""},
      {"self", O::LinkLoop, ""},             {"plain/below", O::Unreadable, ""},
  };
  // Opening a FIFO to read normally waits until a writer comes, which would hang the test. The
  // guard is asked after the loop whether it had to free such a wait.
  awkward::FifoGuard guard(dir + "/fifo");
  for (const Case& c : cases) {
    std::string out = "junk", why;
    EXPECT_EQ(files::ReadRegularFile(dir + "/" + c.name, out, &why), c.outcome) << c.name << ": " << why;
    EXPECT_EQ(out, c.text) << c.name;
    if (c.outcome != O::Read) {
      EXPECT_FALSE(why.empty()) << c.name;
    }
  }
  EXPECT_FALSE(guard.Freed()) << "a read waited on the FIFO";
  std::string out, why;
  files::ReadRegularFile(dir + "/fifo", out, &why);
  EXPECT_EQ(why, "a FIFO");
  files::ReadRegularFile(dir + "/folder", out, &why);
  EXPECT_EQ(why, "a folder");
}

TEST_F(FilesTest, ReadRegularFileReportsAFileWithoutReadPermission) {
  const std::string path = dir + "/locked";
  WriteRaw(path, "secret");
  ASSERT_EQ(::chmod(path.c_str(), 0000), 0);
  // Answers 0 or 1 instead of using EXPECT, because it may run inside AsUnprivilegedUser, whose
  // result is then compared with 0 and kNoSwitch.
  auto read = [&] {
    std::string out = "junk", why;
    const files::ReadOutcome outcome = files::ReadRegularFile(path, out, &why);
    return outcome == files::ReadOutcome::Unreadable && why == "no read permission" && out.empty() ? 0 : 1;
  };
  if (!awkward::PermissionsDoNotStopReads(dir)) {
    EXPECT_EQ(read(), 0);
    return;
  }
  // Root reads it anyway: read as an unprivileged user instead.
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  // mkdtemp makes the folder open to its owner alone, so without the chmod above the other user
  // would be stopped at the folder and not at the file whose permission is being tested.
  const int result = awkward::AsUnprivilegedUser(read);
  if (result == awkward::kNoSwitch) GTEST_SKIP() << "root here cannot become an unprivileged user to test a permission";
  EXPECT_EQ(result, 0);
}

TEST_F(FilesTest, ReadRegularFileReportsAFileWhoseReadFails) {
  const std::string failing = awkward::FileThatFailsToRead();
  if (failing.empty()) GTEST_SKIP() << "no file here opens and then fails to read";
  // The same file is read directly and through a link, since following a link must not change how
  // a failing read is reported. Here the file opens and the error comes later, so text gathered by
  // then has to be dropped.
  for (const std::string& path : {failing, Link(failing, dir + "/link")}) {
    std::string out = "junk", why;
    EXPECT_EQ(files::ReadRegularFile(path, out, &why), files::ReadOutcome::Unreadable) << path;
    EXPECT_NE(why.find("read failed"), std::string::npos) << why;
    EXPECT_TRUE(out.empty());
  }
}

// A file kept elsewhere behind a link (a synced folder): the write replaces the file the link
// leads to, in that file's folder, and the link stays a link with the same text.
TEST_F(FilesTest, WriteThroughASymbolicLinkReplacesTheFileItLeadsTo) {
  ASSERT_TRUE(files::MakeDirs(dir + "/synced/deeper"));
  ASSERT_TRUE(files::MakeDirs(dir + "/data"));
  struct Case {
    std::string linkText;  // as the link holds it
    std::string target;    // the file it leads to
    // Each entry is "place:text", split at the first colon. For the hop case that makes a link
    // synced/hop holding "deeper/d.dat", which counts from synced and so leads to
    // synced/deeper/d.dat.
    std::vector<std::string> chain;  // further links the chain passes, made before the write
    bool targetExists;
  };
  const std::vector<Case> cases = {
      {dir + "/synced/a.dat", dir + "/synced/a.dat", {}, true},
      {"../synced/b.dat", dir + "/synced/b.dat", {}, true},
      {"../synced/deeper/../c.dat", dir + "/synced/c.dat", {}, true},
      {dir + "/synced/hop", dir + "/synced/deeper/d.dat", {dir + "/synced/hop:deeper/d.dat"}, true},
      {dir + "/synced/new.dat", dir + "/synced/new.dat", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linkText);
    const std::string link = dir + "/data/settings.dat";
    // Removes the link of the pass before, not the file it led to; in the first pass there is
    // nothing to remove, and that is no error.
    std::filesystem::remove(link);
    for (const std::string& hop : c.chain) Link(hop.substr(hop.find(':') + 1), hop.substr(0, hop.find(':')));
    if (c.targetExists) {
      WriteRaw(c.target, "old");
      ::chmod(c.target.c_str(), 0640);
    }
    Link(c.linkText, link);
    std::string error;
    ASSERT_TRUE(files::WriteFileAtomic(link, "new state", &error)) << error;
    // The text is compared as written, so a relative link must not come back as an absolute one,
    // even though it leads to the same file.
    EXPECT_EQ(LinkTarget(link), c.linkText);
    EXPECT_EQ(ReadRaw(c.target), "new state");
    std::string back;
    EXPECT_EQ(files::ReadRegularFile(link, back, nullptr), files::ReadOutcome::Read);
    EXPECT_EQ(back, "new state");
    struct stat st {};
    ASSERT_EQ(::stat(c.target.c_str(), &st), 0);
    // A target that the write created had no earlier mode to keep, so the mode is checked just for
    // the ones made above.
    if (c.targetExists) {
      EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
    // No temporary file is left in either folder.
    for (const std::string& folder : {dir + "/data", dir + "/synced", dir + "/synced/deeper"})
      for (const auto& e : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    for (const std::string& hop : c.chain) std::filesystem::remove(hop.substr(0, hop.find(':')));
  }
}

// Renaming a temporary file onto a FIFO would quietly replace it, so the writer has to look at
// what the path leads to before it swaps anything in.
TEST_F(FilesTest, WriteNeverReplacesWhatIsNotARegularFile) {
  ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
  ASSERT_TRUE(files::MakeDirs(dir + "/folder"));
  Link("fifo", dir + "/to-fifo");
  Link("loop-b", dir + "/loop-a");
  Link("loop-a", dir + "/loop-b");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"fifo", "a FIFO"}, {"to-fifo", "a FIFO"}, {"folder", "a folder"}, {"loop-a", "loop"}};
  for (const auto& [name, mention] : cases) {
    std::string error;
    EXPECT_FALSE(files::WriteFileAtomic(dir + "/" + name, "data", &error)) << name;
    // The message names the path the caller gave, link or not, since that is the name the caller
    // knows.
    EXPECT_NE(error.find(dir + "/" + name), std::string::npos) << error;
    EXPECT_NE(error.find(mention), std::string::npos) << error;
  }
  EXPECT_TRUE(IsFifo(dir + "/fifo"));
  EXPECT_EQ(LinkTarget(dir + "/to-fifo"), "fifo");
  EXPECT_EQ(LinkTarget(dir + "/loop-a"), "loop-b");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/folder"));
  // An empty folder and the exact list below show that no temporary was left inside the folder or
  // beside it.
  EXPECT_TRUE(std::filesystem::is_empty(dir + "/folder"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"fifo", "folder", "loop-a", "loop-b", "to-fifo"}));
}

// Sets the modification time of path to secondsAgo before now.
void Age(const std::string& path, int secondsAgo) {
  struct timeval now {};
  ::gettimeofday(&now, nullptr);
  // The first entry is the access time and the second the modification time; both get the same
  // whole second.
  struct timeval times[2] = {{now.tv_sec - secondsAgo, 0}, {now.tv_sec - secondsAgo, 0}};
  // lutimes changes a link itself where utimes would change its target. The aged link below would
  // otherwise stay young and be spared for its age, proving nothing about links.
  ASSERT_EQ(::lutimes(path.c_str(), times), 0) << path;
}

TEST_F(FilesTest, StaleTemporariesOfOurOwnNamingAreRemovedAndNothingElse) {
  const std::string path = dir + "/settings.dat";
  WriteRaw(path, "kept");
  struct Case {
    std::string name;
    int age;
    bool removed;
  };
  // The limit used below is 60 seconds, so 61 is old enough and 5 is not. The other names are an
  // hour old but break the pattern: an ending that is not exactly six letters or digits, another
  // file's name, or a missing or doubled dot in front.
  const std::vector<Case> cases = {
      {".settings.dat.tmp-AbC123", 3600, true},   {".settings.dat.tmp-zzzzzz", 61, true},
      {".settings.dat.tmp-a1B2c3", 5, false},     // a save in progress elsewhere, perhaps
      {".settings.dat.tmp-AbC12", 3600, false},   {".settings.dat.tmp-AbC1234", 3600, false},
      {".settings.dat.tmp-AbC 12", 3600, false},  {".settings.dat.tmp-AbC.12", 3600, false},
      {".other.dat.tmp-AbC123", 3600, false},     {"settings.dat.tmp-AbC123", 3600, false},
      {".settings.dat.tmp-", 3600, false},        {"..settings.dat.tmp-AbC123", 3600, false},
  };
  for (const Case& c : cases) {
    WriteRaw(dir + "/" + c.name, "partial");
    Age(dir + "/" + c.name, c.age);
  }
  // Things of our naming that are not plain files: a folder, a FIFO, a link (to a file that
  // must survive).
  ASSERT_TRUE(files::MakeDirs(dir + "/.settings.dat.tmp-Folder"));
  ASSERT_EQ(::mkfifo((dir + "/.settings.dat.tmp-FIFO00").c_str(), 0600), 0);
  WriteRaw(dir + "/precious", "precious");
  Link("precious", dir + "/.settings.dat.tmp-Link00");
  for (const char* odd : {"/.settings.dat.tmp-Folder", "/.settings.dat.tmp-FIFO00", "/.settings.dat.tmp-Link00", "/precious"})
    Age(dir + odd, 3600);

  int expected = 0;
  // A true adds 1, so this comes to 2. The folder, the FIFO and the link are not in cases, so
  // removing one of them would make the count too high.
  for (const Case& c : cases) expected += c.removed;
  EXPECT_EQ(files::RemoveStaleTemporaries(path, 60), expected);
  for (const Case& c : cases)
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(dir + "/" + c.name)), !c.removed) << c.name;
  EXPECT_EQ(ReadRaw(path), "kept");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/.settings.dat.tmp-Folder"));
  EXPECT_TRUE(IsFifo(dir + "/.settings.dat.tmp-FIFO00"));
  EXPECT_EQ(LinkTarget(dir + "/.settings.dat.tmp-Link00"), "precious");
  // precious was aged along with the link, so a removal that followed the link would find it old
  // enough and show up here.
  EXPECT_EQ(ReadRaw(dir + "/precious"), "precious");
  EXPECT_EQ(files::RemoveStaleTemporaries(path, 60), 0);
}

TEST_F(FilesTest, StaleTemporariesBesideTheFileALinkLeadsToAreRemovedToo) {
  ASSERT_TRUE(files::MakeDirs(dir + "/synced"));
  ASSERT_TRUE(files::MakeDirs(dir + "/data"));
  WriteRaw(dir + "/synced/mine.dat", "kept");
  const std::string link = Link("../synced/mine.dat", dir + "/data/settings.dat");
  // The first is named after the target and lies in its folder, the second after the link in the
  // link's folder, and both go. The third has the link's name in the target's folder, which
  // neither place gives to its temporaries, so it stays and the count is 2.
  for (const std::string& temp : {dir + "/synced/.mine.dat.tmp-Xy12Zq", dir + "/data/.settings.dat.tmp-Xy12Zq",
                                  dir + "/synced/.settings.dat.tmp-Xy12Zq"}) {
    WriteRaw(temp, "partial");
    Age(temp, 600);
  }
  EXPECT_EQ(files::RemoveStaleTemporaries(link, 60), 2);
  EXPECT_FALSE(std::filesystem::exists(dir + "/synced/.mine.dat.tmp-Xy12Zq"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/data/.settings.dat.tmp-Xy12Zq"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/synced/.settings.dat.tmp-Xy12Zq"));  // not named after either
  EXPECT_EQ(ReadRaw(link), "kept");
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
  // A second object reads the file afresh, so the values compared come from the disk and not from
  // the memory of the one that saved them.
  plat::FilePreferences back(path);
  for (const auto& [k, v] : cases) {
    // HasKey is needed beside GetString: "empty" holds an empty value, and a key that is there
    // must be told from one that is not.
    EXPECT_TRUE(back.HasKey(k)) << k;
    EXPECT_EQ(back.GetString(k, "absent"), v) << k;
  }
  EXPECT_FALSE(back.HasKey("other"));
  EXPECT_EQ(back.GetString("other", "absent"), "absent");
  // The first object was opened before the file existed, so this also shows that a missing
  // preference file is no cause for a warning.
  EXPECT_TRUE(logs.empty());
  // Each value is one line in the file, so an editor or a diff can read it.
  const std::string text = ReadRaw(path);
  // The value "one\ntwo\r\nthree" has two line feeds of its own; the count matches the number of
  // cases only if these are stored escaped.
  EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), cases.size());
}

TEST_F(FilesTest, APreferenceFileThatIsAFifoIsNeitherWaitedOnNorReplaced) {
  const std::string path = dir + "/prefs.txt";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  awkward::FifoGuard guard(path);
  {
    // The constructor reads the file, so a wait would happen right here, and the guard is asked
    // before Save gets a chance to add one of its own.
    plat::FilePreferences p(path);
    EXPECT_FALSE(guard.Freed()) << "the preferences waited on the FIFO";
    EXPECT_TRUE(Logged("cannot read " + path));
    p.SetString("Zumbar2KtName", "Player734");
    p.Save();
  }
  // Looked at after p is gone, so the check covers whatever happens at its end as well as the
  // Save.
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was written over";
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
  // The single warning comes from the Save: opening a path whose folder is absent logs nothing.
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find(path), std::string::npos) << logs[0];
  // A failed save does not drop the value from memory, which is what lets the second Save write it
  // without another SetString.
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
  // Memory and disk differ at this point: p holds the longer name while a fresh object still reads
  // the old one.
  EXPECT_EQ(plat::FilePreferences(path).GetString("name", ""), "old");
  // The cut was used up by the failed save, so the same object can now write what it still holds.
  p.Save();
  EXPECT_EQ(plat::FilePreferences(path).GetString("name", ""), "a much longer new name");
}

}  // namespace
