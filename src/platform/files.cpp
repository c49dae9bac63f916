// Whole-file reads, crash-safe whole-file writes and folder creation on POSIX file systems.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace plat::files {

namespace {

std::optional<size_t> g_failAfter;  // the test hook's byte budget for the next write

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

bool WriteFileAtomic(const std::string& path, const std::string& data, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (path.empty()) return fail("no file name given");

  const std::string folder = FolderOf(path);
  std::string pattern = folder + "/." + NameOf(path) + ".tmp-XXXXXX";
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
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);

  size_t limit = data.size();
  bool simulatedFailure = false;
  if (g_failAfter) {
    limit = std::min(limit, *g_failAfter);
    simulatedFailure = true;
    g_failAfter.reset();
  }
  if (!WriteAll(fd, data.data(), limit)) return abandon("cannot write " + path + ": " + ErrnoText());
  if (simulatedFailure)
    return abandon("cannot write " + path + ": write interrupted after " + std::to_string(limit) + " bytes (test)");
  if (::fsync(fd) != 0) return abandon("cannot sync " + path + " to disk: " + ErrnoText());
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    return fail("cannot close " + path + ": " + ErrnoText());
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string why = "cannot replace " + path + ": " + ErrnoText();
    ::unlink(temp.c_str());
    return fail(why);
  }
  SyncFolder(folder);
  if (const auto& written = plat::Current().dataWritten) written();
  return true;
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

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

namespace testing {

void FailNextWriteAfter(size_t bytes) { g_failAfter = bytes; }

void ClearFailure() { g_failAfter.reset(); }

}  // namespace testing

}  // namespace plat::files
