// An in-memory tree of folders and files addressed by absolute paths: the browser build's file
// system (it has none of the C library's), with the same answers as plat::files on a disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace plat {

class FileTree {
 public:
  // Type and permission bits, as stat reports them: a folder made with 0755, a file made as a
  // temporary file would be (0600).
  static constexpr uint32_t kFolderMode = 0040755;
  static constexpr uint32_t kFileMode = 0100600;
  static constexpr uint32_t kTypeBits = 0170000;
  static constexpr uint32_t kFolderType = 0040000;
  static constexpr uint32_t kFileType = 0100000;

  struct Node {
    bool folder = false;
    // Resources built into the program: never written, removed or added to.
    bool readOnly = false;
    std::string data;        // a file's bytes
    std::string_view fixed;  // a read-only file's bytes, kept where they lie
    double modified = 0;     // seconds since 1970
    uint32_t mode = 0;       // type and permission bits
    std::string_view Bytes() const { return readOnly ? fixed : std::string_view(data); }
  };

  // Holds the root folder "/" alone.
  FileTree();

  // path made absolute (relative to "/"), without empty or "." parts, each ".." taking the part
  // before it back: "" for an empty path.
  static std::string Normal(std::string_view path);
  // The folder that holds the (normal) path: "/" for "/x", "" for "/".
  static std::string Parent(const std::string& normal);

  // What is at path, or null.
  const Node* Find(std::string_view path) const;

  // plat::files::ReadRegularFile's answers: Read, Missing, NotRegular for a folder, Unreadable
  // when a part of the path is a file.
  files::ReadOutcome Read(std::string_view path, std::string& out, std::string* why) const;

  // Replaces (or creates) the file at path with the pieces at once, only the first `limit`
  // bytes of them when fewer (a test's cut write: nothing is changed, false). The folder must
  // exist and not be read-only; a folder at path is never written over. A replaced file keeps
  // its mode. On success *written (when not null) is the normal path.
  bool Replace(std::string_view path, std::initializer_list<std::string_view> pieces, double now,
               std::string* error, std::string* written = nullptr, size_t limit = SIZE_MAX);

  // Creates the folder at path and its missing parents; the normal paths of those made are
  // appended to *made. True when a folder is there afterwards.
  bool MakeDirs(std::string_view path, double now, std::vector<std::string>* made = nullptr);

  // Removes the file at path (not a folder, not a read-only file). True when one was removed.
  bool Remove(std::string_view path);

  // plat::files::RemoveStaleTemporaries on this tree: the files beside path named
  // "." + name + ".tmp-" and six letters or digits, modified at least minAgeSeconds before now.
  // Their normal paths are appended to *removed.
  int RemoveStaleTemporaries(std::string_view path, double minAgeSeconds, double now,
                             std::vector<std::string>* removed = nullptr);

  // Puts a node at path as it was stored before (a file's bytes, a folder), making missing
  // parents as folders; false when a read-only entry or a file is in the way.
  bool Put(std::string_view path, Node node);

  // Adds a read-only file whose bytes live elsewhere (for the program's whole run), with its
  // parents as read-only folders.
  bool AddFixed(std::string_view path, std::string_view bytes);

  // The names (not paths) in the folder at path, sorted; empty when it is not a folder.
  std::vector<std::string> Names(std::string_view path) const;

 private:
  // The node at a normal path, or null.
  Node* At(const std::string& normal);
  const Node* At(const std::string& normal) const;
  // Why a new entry cannot go at the normal path (its folder missing, a file, read-only), or "".
  std::string Blocked(const std::string& normal) const;

  std::map<std::string, Node, std::less<>> nodes_;
};

}  // namespace plat
