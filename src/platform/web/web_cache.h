// The cache folder kept in the browser's storage: the start-up work's pictures and sound clips,
// so that a second start reads them instead of making them again.
#pragma once

#include <functional>
#include <string>

namespace plat::web {

// Reads the kept files of the cache folder at path from their IndexedDB database (a database of
// their own, never the data folder's) and calls onReady once, when they are in the page, or when
// there are none to be had: no IndexedDB, a failure, more than kCacheWaitMs gone, or a database
// stored by another build, which is emptied first. From then on the kept files below path (see
// KeepOutside) are taken from what was read and stored there as they are written. A failed write
// costs only the cache.
void MountCacheDir(const std::string& path, std::function<void()> onReady);

// The longest the start-up work waits for the stored files before it makes them afresh.
constexpr int kCacheWaitMs = 2500;

// For tests, as a JSON object: how the read went ("reading", "read", "empty" for a new
// database, "another build" when it was emptied, "no storage", "too slow"), the files it found, those (and their bytes)
// still waiting to be taken, and the build's stamp.
std::string CacheStateJson();

}  // namespace plat::web
