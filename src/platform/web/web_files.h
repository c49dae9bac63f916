// The browser program's files: plat::files over one in-memory tree, the resources built into
// the program, and the folders whose changes are kept elsewhere (the data folder in IndexedDB).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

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

}  // namespace plat::web
