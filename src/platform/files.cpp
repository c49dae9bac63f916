// Whole-file reads, crash-safe whole-file writes and folder creation on POSIX file systems.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/platform.h"

namespace plat::files {

namespace {

// The test hook's byte budget for the next write (kNoFailure: none). Atomic: the next write may
// be another thread's (the start-up work keeps its pictures from a worker thread).
constexpr size_t kNoFailure = SIZE_MAX;
std::atomic<size_t> g_failAfter{kNoFailure};

std::string ErrnoText() { return std::strerror(errno); }

// The folder part of path ("." when path has none), so the temporary file lands on the same
// file system as the target and the rename cannot turn into a copy.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a file system entry that is not a regular file is, for messages.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISREG(mode)) return "a regular file";
  return "not a file";
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Makes the rename itself durable. Some file systems (the browser's) cannot open or sync a
// folder; the data is already synced, so failing here is not an error.
void SyncFolder(const std::string& folder) {
#ifndef __EMSCRIPTEN__
  const int fd = ::open(folder.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
#else
  (void)folder;
#endif
}

}  // namespace

bool ReadFile(const std::string& path, std::string& out) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      out.clear();
      return false;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

ReadOutcome ReadRegularFile(const std::string& path, std::string& out, std::string* why) {
  out.clear();
  auto refuse = [&](ReadOutcome outcome, const std::string& reason) {
    out.clear();
    if (why) *why = reason;
    return outcome;
  };
  auto openFailure = [&](int code) {
    if (code == ENOENT) return refuse(ReadOutcome::Missing, "no such file");
    if (code == ELOOP) return refuse(ReadOutcome::LinkLoop, "a loop of symbolic links");
    if (code == EACCES || code == EPERM) return refuse(ReadOutcome::Unreadable, "no read permission");
    return refuse(ReadOutcome::Unreadable, std::strerror(code));
  };
  if (path.empty()) return refuse(ReadOutcome::Missing, "no file name given");
  // Asked first, so that a FIFO or a device is never opened at all.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return openFailure(errno);
  if (!S_ISREG(st.st_mode)) return refuse(ReadOutcome::NotRegular, KindOf(st.st_mode));
  // Non-blocking, in case a FIFO took the file's place since: the open then returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return openFailure(errno);
  if (::fstat(fd, &st) != 0) {
    const int code = errno;
    ::close(fd);
    return refuse(ReadOutcome::Unreadable, std::strerror(code));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse(ReadOutcome::NotRegular, KindOf(st.st_mode));
  }
  // A regular file after all: plain blocking reads from here, as every file system expects.
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return refuse(ReadOutcome::Unreadable, std::string("read failed: ") + std::strerror(code));
    }
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadOutcome::Read;
}

bool ResolveLinks(const std::string& path, std::string& target, std::string* why) {
  // The kernel's own limit on links followed in one lookup.
  constexpr int kMostLinks = 40;
  target = path;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char buffer[4096];
    const ssize_t n = ::readlink(target.c_str(), buffer, sizeof buffer);
    if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) {
      if (why) *why = "cannot read the symbolic link " + target + (n < 0 ? ": " + ErrnoText() : ": too long");
      return false;
    }
    const std::string to(buffer, static_cast<size_t>(n));
    // A relative link is relative to the folder that holds the link.
    target = !to.empty() && to[0] == '/' ? to : FolderOf(target) + "/" + to;
  }
  if (why) *why = "a loop of symbolic links";
  return false;
}

bool WriteFileAtomic(const std::string& path, const std::string& data, std::string* error) {
  return WriteFileAtomic(path, {std::string_view(data)}, error);
}

namespace {

// WriteFileAtomic, and without its syncs the cache's writes.
bool Replace(const std::string& path, std::initializer_list<std::string_view> pieces, bool durable, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (path.empty()) return fail("no file name given");

  // Through a symbolic link the file it leads to is the one replaced, in its own folder, so
  // the link is kept (a settings file kept in a synced folder stays there).
  std::string target, loop;
  if (!ResolveLinks(path, target, &loop)) return fail("cannot write " + path + ": " + loop);
  const std::string shown = target == path ? path : path + " (the file its link leads to, " + target + ")";
  struct stat existing {};
  if (::lstat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
    return fail("will not write over " + shown + ": it is " + KindOf(existing.st_mode) + ", not a regular file");

  const std::string folder = FolderOf(target);
  std::string pattern = folder + "/." + NameOf(target) + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return fail("cannot create a temporary file in " + folder + " to write " + path + ": " + ErrnoText());
  const std::string temp(name.data());
  auto abandon = [&](const std::string& why) {
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(why);
  };

  // mkstemp makes the file private; a replaced file keeps the permissions it had.
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);

  size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  size_t limit = size;
  bool simulatedFailure = false;
  if (const size_t budget = g_failAfter.exchange(kNoFailure); budget != kNoFailure) {
    limit = std::min(limit, budget);
    simulatedFailure = true;
  }
  size_t left = limit;
  for (std::string_view piece : pieces) {
    const size_t n = std::min(left, piece.size());
    if (!WriteAll(fd, piece.data(), n)) return abandon("cannot write " + path + ": " + ErrnoText());
    left -= n;
  }
  if (simulatedFailure)
    return abandon("cannot write " + path + ": write interrupted after " + std::to_string(limit) + " bytes (test)");
  if (durable && ::fsync(fd) != 0) return abandon("cannot sync " + path + " to disk: " + ErrnoText());
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    return fail("cannot close " + path + ": " + ErrnoText());
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const std::string failure = "cannot replace " + shown + ": " + ErrnoText();
    ::unlink(temp.c_str());
    return fail(failure);
  }
  if (durable) SyncFolder(folder);
  if (const auto& written = plat::Current().dataWritten) written();
  return true;
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::initializer_list<std::string_view> pieces, std::string* error) {
  return Replace(path, pieces, true, error);
}

bool WriteFileAtomicUnsynced(const std::string& path, std::initializer_list<std::string_view> pieces, std::string* error) {
  return Replace(path, pieces, false, error);
}

bool MakeDirs(const std::string& path) {
  if (path.empty()) return false;
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    if (path[pos - 1] == '/') continue;  // "a//b" or a trailing slash: nothing new to make
    const std::string prefix = path.substr(0, pos);
    if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int RemoveStaleTemporaries(const std::string& path, double minAgeSeconds) {
  if (path.empty()) return 0;
  std::vector<std::string> targets = {path};
  std::string target;
  if (ResolveLinks(path, target, nullptr) && target != path) targets.push_back(target);
  const std::time_t now = std::time(nullptr);
  int removed = 0;
  for (const std::string& file : targets) {
    const std::string folder = FolderOf(file);
    // Appended piece by piece: GCC 12 at -O3 sees a false overlap in chained temporaries.
    std::string prefix = ".";
    prefix += NameOf(file);
    prefix += ".tmp-";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) continue;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
      if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
          }))
        continue;
      // Only a plain file of ours: never a link (it could lead anywhere), a folder or a FIFO.
      struct stat st {};
      const std::string full = folder + "/" + name;
      if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (std::difftime(now, st.st_mtime) < minAgeSeconds) continue;
      stale.push_back(full);
    }
    ::closedir(dir);
    for (const std::string& full : stale)
      if (::unlink(full.c_str()) == 0) ++removed;
  }
  return removed;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

namespace testing {

void FailNextWriteAfter(size_t bytes) { g_failAfter = std::min(bytes, kNoFailure - 1); }

void ClearFailure() { g_failAfter = kNoFailure; }

}  // namespace testing

}  // namespace plat::files
