// The in-memory file tree: one map from normal paths to folders and files.
#include "platform/file_tree.h"

#include <algorithm>
#include <utility>

namespace plat {

namespace {

// Every folder and file is an entry of one sorted map, nodes_, keyed by its full normal path, so a
// folder's contents are found by key prefix and there are no child lists. Paths from callers go
// through Normal first, and At then looks up the exact key. Replace and MakeDirs ask Blocked
// whether a new entry may go in, while Put builds on MakeDirs and AddFixed has its own rules.
// Together they keep one invariant: the parent of each entry is itself in the map as a folder,
// which is why Remove takes files only.
std::string NameOf(const std::string& normal) { return normal.substr(normal.find_last_of('/') + 1); }

// Six is the length of the XXXXXX that mkstemp fills in. The explicit ranges keep the test
// independent of the locale.
bool IsTemporarySuffix(std::string_view s) {
  return s.size() == 6 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

}  // namespace

FileTree::FileTree() {
  Node root;
  root.folder = true;
  root.mode = kFolderMode;
  // The root is the one key that ends in a slash. It is never removed, so Blocked's climb always
  // ends at an existing folder.
  nodes_.emplace("/", std::move(root));
}

// Collects the parts as views into path, then joins them: "a//b/./../c" gives a and b, drops b at
// "..", adds c and returns "/a/c". A ".." with nothing before it is ignored, so no path leads
// above the root.
std::string FileTree::Normal(std::string_view path) {
  if (path.empty()) return {};
  std::vector<std::string_view> parts;
  size_t pos = 0;
  // With a trailing slash pos equals the size once, which yields an empty part that is skipped;
  // after the last part pos is one past the size and the loop ends.
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = end + 1;
  }
  if (parts.empty()) return "/";
  std::string out;
  for (std::string_view part : parts) {
    out += '/';
    out += part;
  }
  return out;
}

std::string FileTree::Parent(const std::string& normal) {
  if (normal.size() <= 1) return {};
  const size_t slash = normal.find_last_of('/');
  return slash == 0 ? "/" : normal.substr(0, slash);
}

FileTree::Node* FileTree::At(const std::string& normal) {
  auto it = nodes_.find(normal);
  return it == nodes_.end() ? nullptr : &it->second;
}

const FileTree::Node* FileTree::At(const std::string& normal) const {
  auto it = nodes_.find(normal);
  return it == nodes_.end() ? nullptr : &it->second;
}

const FileTree::Node* FileTree::Find(std::string_view path) const {
  const std::string normal = Normal(path);
  return normal.empty() ? nullptr : At(normal);
}

std::string FileTree::Blocked(const std::string& normal) const {
  // The nearest part of the path that exists decides, as a lookup on a disk would.
  for (std::string folder = Parent(normal); !folder.empty(); folder = Parent(folder)) {
    const Node* node = At(folder);
    if (!node) continue;
    if (!node->folder) return "Not a directory";
    // The first folder found lies higher than the direct parent, so the parent itself is missing:
    // for "/a/b/c" with only "/a" there, the climb stops at "/a".
    if (folder != Parent(normal)) return "No such file or directory";
    if (node->readOnly) return "Read-only file system";
    return {};
  }
  return "No such file or directory";
}

files::ReadOutcome FileTree::Read(std::string_view path, std::string& out, std::string* why) const {
  out.clear();
  auto refuse = [&](files::ReadOutcome outcome, const char* reason) {
    if (why) *why = reason;
    return outcome;
  };
  const std::string normal = Normal(path);
  if (normal.empty()) return refuse(files::ReadOutcome::Missing, "no file name given");
  const Node* node = At(normal);
  if (!node) {
    // Blocked's text serves as a code here, so the two strings must stay identical.
    if (Blocked(normal) == "Not a directory") return refuse(files::ReadOutcome::Unreadable, "Not a directory");
    return refuse(files::ReadOutcome::Missing, "no such file");
  }
  if (node->folder) return refuse(files::ReadOutcome::NotRegular, "a folder");
  out.assign(node->Bytes());
  return files::ReadOutcome::Read;
}

bool FileTree::Replace(std::string_view path, std::initializer_list<std::string_view> pieces, double now,
                       std::string* error, std::string* written, size_t limit) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (path.empty()) return fail("no file name given");
  const std::string shown(path);
  const std::string normal = Normal(path);
  Node* old = At(normal);
  if (old && old->folder) return fail("will not write over " + shown + ": it is a folder, not a regular file");
  // A read-only file lies in a read-only folder, where no temporary file can be made.
  if (!old || old->readOnly) {
    if (const std::string why = Blocked(normal); !why.empty())
      return fail("cannot create a temporary file in " + Parent(normal) + " to write " + shown + ": " + why);
    // A read-only file can also lie in a writable folder, as when AddFixed puts one directly under
    // "/". Blocked then has no objection and the refusal comes from here.
    if (old) return fail("cannot replace " + shown + ": Read-only file system");
  }
  size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  // A limit equal to the size still succeeds: 5 bytes pass with a limit of 5 and fail with 4,
  // before the tree is touched.
  if (limit < size)
    return fail("cannot write " + shown + ": write interrupted after " + std::to_string(limit) + " bytes (test)");
  // The pieces are joined in a separate string first, so they may even be views of the old file's
  // own bytes.
  std::string data;
  data.reserve(size);
  for (std::string_view piece : pieces) data.append(piece);
  if (old) {
    old->data = std::move(data);
    old->modified = now;
  } else {
    Node node;
    node.data = std::move(data);
    node.modified = now;
    node.mode = kFileMode;
    nodes_.emplace(normal, std::move(node));
  }
  if (written) *written = normal;
  return true;
}

bool FileTree::MakeDirs(std::string_view path, double now, std::vector<std::string>* made) {
  const std::string normal = Normal(path);
  if (normal.empty()) return false;
  // Takes each prefix from the top down, "/a" and then "/a/b", so Blocked finds the parent made
  // one turn earlier.
  for (size_t pos = 1; pos <= normal.size(); ++pos) {
    if (pos != normal.size() && normal[pos] != '/') continue;
    const std::string prefix = normal.substr(0, pos);
    if (const Node* node = At(prefix)) {
      if (!node->folder) return false;
      continue;
    }
    // Only a missing folder needs a writable parent; existing read-only ones are passed through.
    // Once one folder is made nothing below it can exist or refuse, so a false return leaves the
    // tree unchanged.
    if (!Blocked(prefix).empty()) return false;
    Node folder;
    folder.folder = true;
    folder.modified = now;
    folder.mode = kFolderMode;
    nodes_.emplace(prefix, std::move(folder));
    if (made) made->push_back(prefix);
  }
  return true;
}

bool FileTree::Remove(std::string_view path) {
  const std::string normal = Normal(path);
  const Node* node = normal.empty() ? nullptr : At(normal);
  if (!node || node->folder || node->readOnly) return false;
  nodes_.erase(normal);
  return true;
}

int FileTree::RemoveStaleTemporaries(std::string_view path, double minAgeSeconds, double now,
                                     std::vector<std::string>* removed) {
  const std::string normal = Normal(path);
  if (normal.size() <= 1) return 0;
  const std::string folder = Parent(normal);
  const std::string prefix = "." + NameOf(normal) + ".tmp-";
  int count = 0;
  // Names returns copies, so Remove can erase from the map during this loop.
  for (const std::string& name : Names(folder)) {
    if (name.compare(0, prefix.size(), prefix) != 0 || !IsTemporarySuffix(std::string_view(name).substr(prefix.size())))
      continue;
    // The root is written as "" here, since "//name" would match no key.
    const std::string full = (folder == "/" ? "" : folder) + "/" + name;
    const Node* node = At(full);
    if (!node || node->folder || now - node->modified < minAgeSeconds) continue;
    if (!Remove(full)) continue;
    ++count;
    if (removed) removed->push_back(full);
  }
  return count;
}

bool FileTree::Put(std::string_view path, Node node) {
  const std::string normal = Normal(path);
  if (normal.empty() || normal == "/") return false;
  const std::string folder = Parent(normal);
  if (!MakeDirs(folder, node.modified)) return false;
  // MakeDirs also succeeds for an existing read-only folder, so this has to be asked separately.
  // Its success guarantees that At is not null.
  if (At(folder)->readOnly) return false;
  if (Node* old = At(normal)) {
    // The kinds must match, because a file put over a folder would leave the folder's entries
    // without a parent. A folder put over a folder keeps its contents, which are entries of their
    // own.
    if (old->readOnly || old->folder != node.folder) return false;
    *old = std::move(node);
    return true;
  }
  nodes_.emplace(normal, std::move(node));
  return true;
}

bool FileTree::AddFixed(std::string_view path, std::string_view bytes) {
  const std::string normal = Normal(path);
  if (normal.empty() || normal == "/" || At(normal)) return false;
  // The folders made for resources are theirs alone: nothing else is written into them.
  for (size_t pos = 1; pos < normal.size(); ++pos) {
    if (normal[pos] != '/') continue;
    const std::string prefix = normal.substr(0, pos);
    // An existing folder is accepted even when read-only. Blocked would refuse here, and "/res/b"
    // could not follow "/res/a".
    if (const Node* node = At(prefix)) {
      if (!node->folder) return false;
      continue;
    }
    Node folder;
    folder.folder = true;
    folder.readOnly = true;
    folder.mode = kFolderType | 0555;
    nodes_.emplace(prefix, std::move(folder));
  }
  Node node;
  node.readOnly = true;
  node.fixed = bytes;
  node.mode = kFileType | 0444;
  nodes_.emplace(normal, std::move(node));
  return true;
}

std::vector<std::string> FileTree::Names(std::string_view path) const {
  std::vector<std::string> names;
  const std::string normal = Normal(path);
  const Node* node = normal.empty() ? nullptr : At(normal);
  if (!node || !node->folder) return names;
  const std::string prefix = normal == "/" ? "/" : normal + "/";
  // Keys that share the prefix are neighbours in the map, so the walk covers the whole subtree and
  // stops at the first other key. The slash at the end of the prefix keeps "/ab" out of the names
  // in "/a".
  for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    const std::string rest = it->first.substr(prefix.size());
    // Skips the root's own key, which leaves an empty rest, and deeper entries such as "b/c".
    if (!rest.empty() && rest.find('/') == std::string::npos) names.push_back(rest);
  }
  return names;
}

}  // namespace plat
