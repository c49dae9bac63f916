// plat::files in the browser: the program's in-memory tree (the page has no file system of the
// C library's), whose watched folders report each change to be stored.
#include "platform/web/web_files.h"

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/platform.h"

namespace plat::web {

namespace {

// One folder's subscriber: Changed compares a path with prefix and, on a match below it, calls
// changed.
struct Watch {
  std::string prefix;  // the folder's normal path and a slash
  FileChanged changed;
};

// A function-local static is built on first use, so a folder can be watched before this file's own
// globals would have been set up.
std::vector<Watch>& Watches() {
  static std::vector<Watch> watches;
  return watches;
}

// Wall-clock seconds since 1970, shared by writes, new folders and the age test for temporaries,
// which must all use one clock.
double Now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::vector<OutsideFiles>& Outside() {
  static std::vector<OutsideFiles> outside;
  return outside;
}

// The keeper of path's file outside the tree, or null.
const OutsideFiles* OutsideOf(const std::string& normal) {
  for (const OutsideFiles& o : Outside()) {
    // The character after the folder must be a slash, so with folder "/cache" the path
    // "/cacheother/a.picture" is passed over.
    if (normal.size() <= o.folder.size() || normal.compare(0, o.folder.size(), o.folder) != 0 || normal[o.folder.size()] != '/')
      continue;
    // A name needs at least one character before its suffix and must lie directly in the folder:
    // "/cache/a.picture" matches, while "/cache/.picture" and "/cache/sub/a.picture" stay in the
    // tree.
    for (const std::string& suffix : o.suffixes)
      if (normal.size() > o.folder.size() + 1 + suffix.size() &&
          normal.compare(normal.size() - suffix.size(), suffix.size(), suffix) == 0 &&
          normal.find('/', o.folder.size() + 1) == std::string::npos)
        return &o;
  }
  return nullptr;
}

// Call this after the tree has changed, since the node passed on is looked up here. A callback
// must not add a watch, which could move the vector during the loop.
void Changed(const std::string& normal, bool durable) {
  for (const Watch& w : Watches())
    if (normal.compare(0, w.prefix.size(), w.prefix) == 0 && normal.size() > w.prefix.size())
      w.changed(normal, Files().Find(normal), durable);
}

}  // namespace

FileTree& Files() {
  static FileTree tree;
  return tree;
}

void KeepOutside(OutsideFiles files) {
  // Normalised once here because OutsideOf compares plain characters.
  files.folder = FileTree::Normal(files.folder);
  if (files.folder.empty() || files.folder == "/") return;
  Outside().push_back(std::move(files));
}

void AddResources(const std::string& folder) {
  for (size_t i = 0; i < kResourceCount; ++i)
    Files().AddFixed(folder + "/" + kResources[i].path,
                     std::string_view(reinterpret_cast<const char*>(kResources[i].data), kResources[i].size));
}

void WatchFolder(const std::string& folder, FileChanged changed) {
  std::string prefix = FileTree::Normal(folder);
  if (prefix.empty()) return;
  // The closing slash keeps a watch on "/data" from matching "/database"; the root already ends in
  // one.
  if (prefix != "/") prefix += '/';
  Watches().push_back({std::move(prefix), std::move(changed)});
}

}  // namespace plat::web

namespace plat::files {

namespace {

std::optional<size_t> g_failAfter;  // the test hook's byte budget for the next write

// Every write comes through here. A file with an outside keeper goes to its put alone, with no
// watcher or dataWritten call and durable unused; others go into the tree and are then reported.
bool Replace(const std::string& path, std::initializer_list<std::string_view> pieces, bool durable, std::string* error) {
  size_t limit = SIZE_MAX;
  if (g_failAfter) {
    limit = *g_failAfter;
    // The budget is spent by the next write whatever its outcome, so later ones run without a
    // limit.
    g_failAfter.reset();
  }
  if (!web::Outside().empty()) {
    const std::string normal = FileTree::Normal(path);
    if (const web::OutsideFiles* o = web::OutsideOf(normal)) {
      size_t size = 0;
      for (std::string_view piece : pieces) size += piece.size();
      // A budget of 10 lets 10 bytes through and stops 11, before put is called, so nothing is
      // stored.
      const bool cut = size > limit;
      if (cut || !o->put(normal, pieces)) {
        if (error) *error = cut ? "cut short (test)" : "not stored";
        return false;
      }
      return true;
    }
  }
  std::string written;
  if (!web::Files().Replace(path, pieces, web::Now(), error, &written, limit)) return false;
  // Reached only after a successful replace; the watchers hear of it before dataWritten does.
  web::Changed(written, durable);
  if (const auto& callback = plat::Current().dataWritten) callback();
  return true;
}

}  // namespace

ReadOutcome ReadRegularFile(const std::string& path, std::string& out, std::string* why) {
  if (!web::Outside().empty()) {
    const std::string normal = FileTree::Normal(path);
    if (const web::OutsideFiles* o = web::OutsideOf(normal)) {
      // The cache folder's take drops the page's copy, so a second read of the same file reports
      // Missing.
      if (o->take(normal, out)) return ReadOutcome::Read;
      if (why) *why = "no such file";
      return ReadOutcome::Missing;
    }
  }
  return web::Files().Read(path, out, why);
}

bool ReadFile(const std::string& path, std::string& out) { return ReadRegularFile(path, out, nullptr) == ReadOutcome::Read; }

// The tree has no links: every path is where its writes land.
bool ResolveLinks(const std::string& path, std::string& target, std::string*) {
  target = path;
  return true;
}

bool WriteFileAtomic(const std::string& path, const std::string& data, std::string* error) {
  return Replace(path, {std::string_view(data)}, true, error);
}

bool WriteFileAtomic(const std::string& path, std::initializer_list<std::string_view> pieces, std::string* error) {
  return Replace(path, pieces, true, error);
}

bool WriteFileAtomicUnsynced(const std::string& path, std::initializer_list<std::string_view> pieces, std::string* error) {
  return Replace(path, pieces, false, error);
}

int RemoveStaleTemporaries(const std::string& path, double minAgeSeconds) {
  std::vector<std::string> removed;
  const int count = web::Files().RemoveStaleTemporaries(path, minAgeSeconds, web::Now(), &removed);
  for (const std::string& normal : removed) web::Changed(normal, true);
  return count;
}

bool MakeDirs(const std::string& path) {
  std::vector<std::string> made;
  const bool ok = web::Files().MakeDirs(path, web::Now(), &made);
  // Runs even when ok is false, so folders made before a failure are still reported.
  for (const std::string& normal : made) web::Changed(normal, true);
  return ok;
}

// An empty path and a folder both count as no file.
bool FileExists(const std::string& path) {
  const FileTree::Node* node = path.empty() ? nullptr : web::Files().Find(path);
  return node && !node->folder;
}

namespace testing {

void FailNextWriteAfter(size_t bytes) { g_failAfter = bytes; }

// Drops an unspent budget so that it cannot cut a later, unrelated write.
void ClearFailure() { g_failAfter.reset(); }

}  // namespace testing

}  // namespace plat::files
