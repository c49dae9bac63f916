// The browser build's in-memory file tree: paths, folders, whole-file replaces, missing files,
// read-only resources, stale temporaries and records put back as they were stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_tree.h"

namespace {

using plat::FileTree;
using plat::files::ReadOutcome;

// Folds a read into one string for the tables below: "=" and the contents, or "!" and the reason.
// An empty file gives "=", so it can't be confused with a failure.
std::string ReadOrWhy(const FileTree& tree, const std::string& path) {
  std::string out, why;
  const ReadOutcome got = tree.Read(path, out, &why);
  return got == ReadOutcome::Read ? "=" + out : "!" + why;
}

TEST(FileTreeTest, NormalPaths) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"/", "/"},
      {"/data", "/data"},
      {"/data/", "/data"},
      {"//data//settings.dat", "/data/settings.dat"},
      {"/data/./a/../settings.dat", "/data/settings.dat"},
      {"/../..", "/"},
      {"/a/b/..", "/a"},
      {"data/x", "/data/x"},
      {".", "/"},
      {"/a/.../b", "/a/.../b"},
  };
  // Each path comes out rooted, with repeated slashes and dot steps resolved:
  // "/data/./a/../settings.dat" drops the "." and lets ".." cancel "a". A ".." at the root stays
  // there, "..." is an ordinary name, and an empty path stays empty instead of turning into "/".
  for (const auto& [path, normal] : cases) EXPECT_EQ(FileTree::Normal(path), normal) << path;
  EXPECT_EQ(FileTree::Parent("/a/b"), "/a");
  EXPECT_EQ(FileTree::Parent("/a"), "/");
  // The root has no parent and answers with an empty string, so a walk upwards by Parent comes to
  // an end.
  EXPECT_EQ(FileTree::Parent("/"), "");
}

TEST(FileTreeTest, WritesReplaceWholeFilesAndKeepTheirMode) {
  FileTree tree;
  // The folder has to be there first, since Replace makes no parents; the last argument is the
  // time the new nodes are stamped with.
  ASSERT_TRUE(tree.MakeDirs("/data", 10));
  std::string error, written;
  ASSERT_TRUE(tree.Replace("/data//settings.dat", {"one ", "two"}, 20, &error, &written)) << error;
  // The caller gets the normal path back, not the spelling it passed, so it can be used as the key
  // of the file that changed.
  EXPECT_EQ(written, "/data/settings.dat");
  EXPECT_EQ(ReadOrWhy(tree, "/data/settings.dat"), "=one two");
  const FileTree::Node* node = tree.Find("/data/settings.dat");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->mode, FileTree::kFileMode);
  EXPECT_EQ(node->modified, 20);

  // A shorter file replaces a longer one whole; a mode put there before is kept.
  FileTree::Node stored;
  // Put stores the record's own mode, unlike Replace, which gives a new file kFileMode. That lets
  // the next Replace show that it carries over the mode it finds.
  stored.data = "old";
  stored.mode = 0100644;
  ASSERT_TRUE(tree.Put("/data/settings.dat", stored));
  ASSERT_TRUE(tree.Replace("/data/settings.dat", {"x"}, 30, &error));
  EXPECT_EQ(ReadOrWhy(tree, "/data/settings.dat"), "=x");
  // The node is looked up afresh after the write, so nothing here depends on the earlier pointer
  // outliving a Put or a Replace.
  EXPECT_EQ(tree.Find("/data/settings.dat")->mode, 0100644u);
  EXPECT_EQ(tree.Find("/data/settings.dat")->modified, 30);
  // An empty file is a file.
  ASSERT_TRUE(tree.Replace("/data/empty", {}, 40, &error));
  EXPECT_EQ(ReadOrWhy(tree, "/data/empty"), "=");
}

TEST(FileTreeTest, RefusedWritesChangeNothing) {
  FileTree tree;
  ASSERT_TRUE(tree.MakeDirs("/data/folder", 0));
  ASSERT_TRUE(tree.Replace("/data/file", {"kept"}, 0, nullptr));
  // Adding the resource also makes /res and /res/Fonts, and these are read-only too: the table
  // below expects a new file in /res to be refused as well as a write over the font.
  ASSERT_TRUE(tree.AddFixed("/res/Fonts/a.ttf", "font"));
  struct Case {
    std::string path;
    std::string error;  // a part of the message
  };
  // The reasons differ by what stands in the way: an absent folder is "No such file or directory",
  // a file used as a folder is "Not a directory", and a folder as the target has a message of its
  // own.
  const std::vector<Case> cases = {
      {"", "no file name given"},
      {"/data/folder", "will not write over /data/folder: it is a folder"},
      {"/missing/x", "cannot create a temporary file in /missing to write /missing/x: No such file or directory"},
      {"/data/missing/deeper/x", "No such file or directory"},
      {"/data/file/x", "Not a directory"},
      {"/res/Fonts/a.ttf", "Read-only file system"},
      {"/res/new.json", "Read-only file system"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(tree.Replace(c.path, {"new"}, 1, &error)) << c.path;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
  }
  EXPECT_EQ(ReadOrWhy(tree, "/data/file"), "=kept");
  EXPECT_EQ(ReadOrWhy(tree, "/res/Fonts/a.ttf"), "=font");
  EXPECT_EQ(tree.Find("/data/folder")->folder, true);
  // Names lists direct children in sorted order. The absence of "missing" shows that a refused
  // write leaves no half-made parents behind.
  EXPECT_EQ(tree.Names("/data"), (std::vector<std::string>{"file", "folder"}));
  EXPECT_EQ(tree.Names("/res"), (std::vector<std::string>{"Fonts"}));

  // A cut write (a full disk, a test's limit) leaves the old file whole.
  std::string error;
  // The last argument limits the bytes written. The two pieces make 8 bytes, so a limit of 5 cuts
  // inside "text" and the write is dropped whole, while a limit of 8 below is just enough.
  EXPECT_FALSE(tree.Replace("/data/file", {"new ", "text"}, 1, &error, nullptr, 5));
  EXPECT_NE(error.find("interrupted after 5 bytes"), std::string::npos) << error;
  EXPECT_EQ(ReadOrWhy(tree, "/data/file"), "=kept");
  EXPECT_TRUE(tree.Replace("/data/file", {"new ", "text"}, 1, &error, nullptr, 8));
  EXPECT_EQ(ReadOrWhy(tree, "/data/file"), "=new text");
}

TEST(FileTreeTest, ReadsSayWhatIsThere) {
  FileTree tree;
  ASSERT_TRUE(tree.MakeDirs("/data/sub", 0));
  ASSERT_TRUE(tree.Replace("/data/a.json", {"{}"}, 0, nullptr));
  // Paths are made normal before the lookup, so "/data/./sub/../a.json" finds the same file. A
  // missing folder reads as a missing file, but a path that goes on below a file is an error of
  // its own.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/data/a.json", "={}"},
      {"/data/./sub/../a.json", "={}"},
      {"/data/b.json", "!no such file"},
      {"/nowhere/b.json", "!no such file"},
      {"/data/sub", "!a folder"},
      {"/", "!a folder"},
      {"/data/a.json/x", "!Not a directory"},
      {"", "!no file name given"},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(ReadOrWhy(tree, path), want) << path;
  // A failed read must empty the output, or a caller that ignores the outcome would go on with the
  // text of an earlier read. The null pointer says that no reason is wanted.
  std::string out = "left over";
  EXPECT_EQ(tree.Read("/data/b.json", out, nullptr), ReadOutcome::Missing);
  EXPECT_EQ(out, "");
  EXPECT_EQ(tree.Read("/data/sub", out, nullptr), ReadOutcome::NotRegular);
  EXPECT_EQ(tree.Read("/data/a.json/x", out, nullptr), ReadOutcome::Unreadable);
}

TEST(FileTreeTest, MakeDirsMakesEachMissingFolderOnce) {
  FileTree tree;
  std::vector<std::string> made;
  EXPECT_TRUE(tree.MakeDirs("/tmp/cache", 5, &made));
  // The folders come outermost first, so a caller that stores them in this order has each parent
  // in place before its child.
  EXPECT_EQ(made, (std::vector<std::string>{"/tmp", "/tmp/cache"}));
  // The list is emptied between calls so that the next checks see what the second call reports,
  // whether MakeDirs clears the list or adds to it.
  made.clear();
  EXPECT_TRUE(tree.MakeDirs("/tmp//cache/", 6, &made));
  EXPECT_TRUE(made.empty());
  EXPECT_TRUE(tree.MakeDirs("/", 6, &made));
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(tree.Find("/tmp/cache")->mode, FileTree::kFolderMode);
  // Still 5, not the 6 of the second call: a folder that was already there is accepted without
  // being stamped again.
  EXPECT_EQ(tree.Find("/tmp/cache")->modified, 5);

  ASSERT_TRUE(tree.Replace("/tmp/file", {"x"}, 0, nullptr));
  // A file in the way fails the call, both as the last name and in the middle of the path, and
  // nothing is reported as made.
  EXPECT_FALSE(tree.MakeDirs("/tmp/file", 7, &made));
  EXPECT_FALSE(tree.MakeDirs("/tmp/file/below", 7, &made));
  EXPECT_FALSE(tree.MakeDirs("", 7, &made));
  EXPECT_TRUE(made.empty());
  ASSERT_TRUE(tree.AddFixed("/res/a", "x"));
  EXPECT_FALSE(tree.MakeDirs("/res/new", 7, &made));
  // Asking for an existing read-only folder succeeds because nothing has to be made in it; a new
  // folder inside it was refused just above.
  EXPECT_TRUE(tree.MakeDirs("/res", 7, &made));
  EXPECT_TRUE(made.empty());
}

TEST(FileTreeTest, ResourcesAreReadOnlyAndShareTheirFolders) {
  FileTree tree;
  // The length of 6 counts the two leading control bytes; without it the constructor would stop at
  // the first zero and the font would be empty.
  const std::string font = std::string("\0\1font", 6);
  ASSERT_TRUE(tree.AddFixed("/res/Fonts/DejaVuSans-Bold.ttf", font));
  ASSERT_TRUE(tree.AddFixed("/res/Help/help_start_0.json", "{\"score\": 0}"));
  ASSERT_TRUE(tree.AddFixed("/res/Help/help_start_1.json", "{}"));
  // A second resource at the same path is refused and the first keeps its contents, as the read of
  // "{}" below shows. Nor can a resource act as a folder for another.
  EXPECT_FALSE(tree.AddFixed("/res/Help/help_start_1.json", "again"));
  EXPECT_FALSE(tree.AddFixed("/res/Help/help_start_0.json/x", "below a file"));
  EXPECT_EQ(ReadOrWhy(tree, "/res/Fonts/DejaVuSans-Bold.ttf"), "=" + font);
  EXPECT_EQ(ReadOrWhy(tree, "/res/Help/help_start_0.json"), "={\"score\": 0}");
  EXPECT_EQ(ReadOrWhy(tree, "/res/Help/help_start_1.json"), "={}");
  EXPECT_EQ(tree.Names("/res"), (std::vector<std::string>{"Fonts", "Help"}));
  EXPECT_EQ(tree.Names("/res/Help"), (std::vector<std::string>{"help_start_0.json", "help_start_1.json"}));
  EXPECT_FALSE(tree.Remove("/res/Help/help_start_1.json"));
  EXPECT_NE(tree.Find("/res/Help/help_start_1.json"), nullptr);
  FileTree::Node node;
  node.data = "x";
  node.mode = FileTree::kFileMode;
  // Put is refused both over a resource and beside one, so a stored record can't shadow or extend
  // the read-only folders.
  EXPECT_FALSE(tree.Put("/res/Help/help_start_1.json", node));
  EXPECT_FALSE(tree.Put("/res/Help/other.json", node));
  EXPECT_EQ(ReadOrWhy(tree, "/res/Help/help_start_1.json"), "={}");
}

TEST(FileTreeTest, PutRestoresStoredRecordsWithTheirParents) {
  FileTree tree;
  FileTree::Node file;
  file.data = "saved";
  file.mode = 0100600;
  // The time keeps its fraction. A half is exact in a double of this size, which is why the plain
  // comparison below is sound.
  file.modified = 1700000000.5;
  // Records in key order put a folder before what is inside it; a file whose folder record is
  // missing still gets its folder.
  ASSERT_TRUE(tree.Put("/data/deep/inner/game.json", file));
  // This record comes after the file inside it, so /data/deep already exists as a made-up parent.
  // Putting it must take over the stored time and leave the contents of the folder as they are.
  FileTree::Node folder;
  folder.folder = true;
  folder.mode = 040755;
  folder.modified = 1600000000;
  ASSERT_TRUE(tree.Put("/data/deep", folder));
  EXPECT_EQ(tree.Find("/data/deep")->modified, 1600000000);
  EXPECT_EQ(ReadOrWhy(tree, "/data/deep/inner/game.json"), "=saved");
  EXPECT_EQ(tree.Find("/data/deep/inner/game.json")->modified, 1700000000.5);
  EXPECT_TRUE(tree.Find("/data/deep/inner")->folder);
  // A file record where a folder is, or the other way round, is refused.
  EXPECT_FALSE(tree.Put("/data/deep", file));
  EXPECT_FALSE(tree.Put("/data/deep/inner/game.json", folder));
  EXPECT_FALSE(tree.Put("/data/deep/inner/game.json/x", file));
  // The root takes no record, not even a folder's, although a folder is what it is.
  EXPECT_FALSE(tree.Put("/", folder));
  EXPECT_TRUE(tree.Find("/data/deep")->folder);
}

TEST(FileTreeTest, RemovesOnlyStaleTemporariesBesideTheFile) {
  FileTree tree;
  // The ending "folder" has six letters, so the name alone would match a temporary; it stays
  // because it is a folder.
  ASSERT_TRUE(tree.MakeDirs("/data/.settings.dat.tmp-folder", 0));
  const std::vector<std::pair<std::string, double>> files = {
      {"/data/settings.dat", 0},
      {"/data/.settings.dat.tmp-abc123", 0},     // stale
      {"/data/.settings.dat.tmp-XYZ789", 95},    // too young
      {"/data/.settings.dat.tmp-ab_123", 0},     // not six letters or digits
      {"/data/.settings.dat.tmp-abc1234", 0},    // seven
      {"/data/.other.dat.tmp-abc123", 0},        // another file's
      {"/data/sub/.settings.dat.tmp-abc123", 0},  // another folder
  };
  // Replace makes no parents, so this folder has to exist before the loop reaches the file inside
  // it.
  ASSERT_TRUE(tree.MakeDirs("/data/sub", 0));
  for (const auto& [path, at] : files) ASSERT_TRUE(tree.Replace(path, {"x"}, at, nullptr)) << path;
  std::vector<std::string> removed;
  // The arguments are the least age and the present time. Files stamped 0 are 100 old and pass the
  // limit of 10, while the one stamped 95 is 5 old and stays. One name passes both tests of name
  // and age.
  EXPECT_EQ(tree.RemoveStaleTemporaries("/data/settings.dat", 10, 100, &removed), 1);
  EXPECT_EQ(removed, (std::vector<std::string>{"/data/.settings.dat.tmp-abc123"}));
  EXPECT_EQ(tree.Names("/data"), (std::vector<std::string>{".other.dat.tmp-abc123", ".settings.dat.tmp-XYZ789",
                                                            ".settings.dat.tmp-ab_123", ".settings.dat.tmp-abc1234",
                                                            ".settings.dat.tmp-folder", "settings.dat", "sub"}));
  EXPECT_EQ(tree.RemoveStaleTemporaries("", 0, 100), 0);
  EXPECT_EQ(tree.RemoveStaleTemporaries("/data/settings.dat", 0, 100), 1);  // the young one, now old enough
}

TEST(FileTreeTest, RemoveTakesFilesOnly) {
  FileTree tree;
  ASSERT_TRUE(tree.MakeDirs("/data/sub", 0));
  ASSERT_TRUE(tree.Replace("/data/a", {"x"}, 0, nullptr));
  // The folder is empty, so the refusal comes from its being a folder and not from anything inside
  // it.
  EXPECT_FALSE(tree.Remove("/data/sub"));
  EXPECT_FALSE(tree.Remove("/data/missing"));
  EXPECT_FALSE(tree.Remove(""));
  EXPECT_TRUE(tree.Remove("/data//a"));
  EXPECT_EQ(tree.Find("/data/a"), nullptr);
  EXPECT_EQ(tree.Names("/data"), std::vector<std::string>{"sub"});
  // An absent folder gives an empty list, the same as an empty folder, so Names can't be used to
  // ask whether a folder exists.
  EXPECT_TRUE(tree.Names("/data/missing").empty());
}

}  // namespace
