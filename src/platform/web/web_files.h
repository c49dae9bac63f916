// The browser program's files: plat::files over one in-memory tree, the resources built into
// the program, and the folders whose changes are kept elsewhere (the data folder in IndexedDB).
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_tree.h"

namespace plat::web {

// The tree every plat::files call of the program works on.
FileTree& Files();

// A resource built into the program (its path relative to the resource folder).
struct Resource {
  const char* path;
  const unsigned char* data;
  size_t size;
};
// The game's resources, generated at build time from its resource folder.
extern const Resource kResources[];
extern const size_t kResourceCount;

// Adds every resource under folder, read-only.
void AddResources(const std::string& folder);

// Called after a change inside a watched folder: path (normal) was written, made as a folder
// (node is what is there now) or removed (node is null). durable: the change must reach the
// disk (a player's data), not only outlive the run as far as convenient.
using FileChanged = std::function<void(const std::string& path, const FileTree::Node* node, bool durable)>;
// Reports every later change below folder (not the folder itself) to changed.
void WatchFolder(const std::string& folder, FileChanged changed);

// Files kept outside the tree, so that the page holds no second copy of them: the files below
// folder whose names end in one of suffixes are read with take, which hands a file's bytes over
// (a second read finds none), and written with put, which stores them elsewhere (false: not
// stored). They are never in the tree (nor seen by FileExists); other files of the folder are.
struct OutsideFiles {
  std::string folder;
  std::vector<std::string> suffixes;
  std::function<bool(const std::string& normal, std::string& out)> take;
  std::function<bool(const std::string& normal, std::initializer_list<std::string_view> pieces)> put;
};
void KeepOutside(OutsideFiles files);

}  // namespace plat::web
