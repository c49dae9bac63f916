// Where the desktop build keeps its files (XDG base directories) and how it names the install.
#pragma once

#include <string>

namespace plat::sdl {

// Persistent game data: $XDG_DATA_HOME/plorvane, else ~/.local/share/plorvane. Not created here.
std::string DefaultDataDir();
// Throw-away files: $XDG_CACHE_HOME/plorvane, else ~/.cache/plorvane. Not created here.
std::string DefaultCacheDir();
// Settings: $XDG_CONFIG_HOME/plorvane, else ~/.config/plorvane. Not created here.
std::string DefaultConfigDir();
// A fresh random install identifier: 32 lowercase hex digits (128 bits). The caller keeps it.
std::string MakeDeviceId();

}  // namespace plat::sdl
