// Awkward things to find where a file should be, for the tests of the file readers and
// writers: FIFOs, links, unreadable files, and a guard that frees a reader stuck on a FIFO.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace awkward {

// While alive, frees a reader that a bug left waiting in the open or read of the FIFO at path:
// after a long grace it opens the FIFO's write end (which succeeds only once a reader has it
// open) and closes it, so the reader sees the end of the file and the test can go on and
// report the failure instead of hanging. A correct reader never opens the FIFO, and the
// guard then does nothing at all.
class FifoGuard {
 public:
  explicit FifoGuard(std::string path) : path_(std::move(path)), thread_([this] { Watch(); }) {}
  ~FifoGuard() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  // True when the guard had to free a stuck reader.
  bool Freed() const { return freed_; }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) return;
    while (!done_) {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        freed_ = true;
        ::close(fd);
      }
      wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; });
    }
  }

  std::string path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  bool freed_ = false;
  std::thread thread_;
};

// True when a file with no permission bits can still be read here (root can), so a test of
// an unreadable file must make one another way.
inline bool PermissionsDoNotStopReads(const std::string& folder) {
  const std::string probe = folder + "/.permission-probe";
  const int made = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0000);
  if (made < 0) return false;
  ::close(made);
  ::chmod(probe.c_str(), 0000);
  const int fd = ::open(probe.c_str(), O_RDONLY);
  if (fd >= 0) ::close(fd);
  ::unlink(probe.c_str());
  return fd >= 0;
}

// Exit code of AsUnprivilegedUser when the user could not be switched.
constexpr int kNoSwitch = 77;

// Runs body in a child process as the unprivileged user and group 65534 ("nobody"), for
// tests about permissions that root would ignore, and returns the body's result (0 for
// success, as the test defines it), kNoSwitch when the child could not become that user, or
// -1 when it died. The body must not use test assertions: the child is not the test.
inline int AsUnprivilegedUser(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(kNoSwitch);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A regular file that opens but whose read fails (an I/O error), for any user: this process's
// own memory, read from address 0, which is never mapped. Empty when the system has no /proc.
inline std::string FileThatFailsToRead() {
  const char* path = "/proc/self/mem";
  struct stat st {};
  if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return "";
  const int fd = ::open(path, O_RDONLY);
  if (fd < 0) return "";
  char byte = 0;
  const ssize_t n = ::read(fd, &byte, 1);
  ::close(fd);
  return n < 0 ? path : "";
}

}  // namespace awkward
