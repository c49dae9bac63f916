// Real servers on loopback for the leaderboard client's tests: the project's own
// plorvane-server in a child process, and a tiny stand-in listener that misbehaves on purpose.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/curl/curl_http.h"
#include "platform/platform.h"

namespace loopback {

// A folder under the system's temporary folder, removed at the end of the scope.
class TempDir {
 public:
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "plorvane-lb-XXXXXX").string();
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) path = buf.data();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

// plorvane-server on 127.0.0.1 with a free port and a SQLite file of its own.
class Server {
 public:
  Server() {
    if (dir.path.empty()) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string store = "sqlite:" + dir.path + "/lb.sqlite";
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], 2);
      close(fds[0]);
      close(fds[1]);
      execl(PLORVANE_SERVER_BIN, PLORVANE_SERVER_BIN, "--listen", "127.0.0.1:0", "--store", store.c_str(),
            "--rate-limit", "0", "--threads", "2", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server announces its address on stderr: "... listening on http://127.0.0.1:PORT/ ...".
    std::string seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (port == 0 && std::chrono::steady_clock::now() < until) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char b[512];
      const ssize_t n = read(fds[0], b, sizeof b);
      if (n <= 0) break;
      seen.append(b, static_cast<size_t>(n));
      const auto at = seen.find("http://127.0.0.1:");
      if (at != std::string::npos && seen.find('/', at + 17) != std::string::npos) port = std::atoi(seen.c_str() + at + 17);
    }
    announced = seen;
    errFd = fds[0];
  }
  ~Server() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      int status = 0;
      waitpid(pid, &status, 0);
    }
    if (errFd >= 0) close(errFd);
  }
  // The base address the game joins its paths to.
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

  TempDir dir;
  pid_t pid = -1;
  int port = 0;
  int errFd = -1;
  std::string announced;
};

// A port on 127.0.0.1 where nothing listens (bound once to find it, then closed).
inline int ClosedPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// A listener of the test's own: each connection gets `reply` once the request's headers
// have arrived (sent as raw bytes, then the connection is closed), or nothing at all
// while `silent` (the connection stays open until the listener stops).
class StandIn {
 public:
  explicit StandIn(std::string replyBytes, bool silentServer = false)
      : reply(std::move(replyBytes)), silent(silentServer) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0) return;
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    worker = std::thread([this] { Run(); });
  }
  ~StandIn() {
    stop = true;
    if (worker.joinable()) worker.join();
    for (int c : open) close(c);
    close(fd);
  }
  // A 200 reply with this body and a JSON content type.
  static std::string Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

  std::string reply;
  bool silent = false;
  // Milliseconds to wait before replying (a slow server).
  std::atomic<int> delayMs{0};
  int port = 0;
  std::atomic<int> requests{0};
  // The request lines seen so far ("GET /path?query HTTP/1.1").
  std::vector<std::string> Targets() {
    std::lock_guard<std::mutex> lock(mutex);
    return targets;
  }

 private:
  void Run() {
    while (!stop) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int c = accept(fd, nullptr, nullptr);
      if (c < 0) continue;
      std::string got;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (got.find("\r\n\r\n") == std::string::npos && !stop && std::chrono::steady_clock::now() < until) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 50) <= 0) continue;
        char b[1024];
        const ssize_t n = recv(c, b, sizeof b, 0);
        if (n <= 0) break;
        got.append(b, static_cast<size_t>(n));
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        targets.push_back(got.substr(0, got.find("\r\n")));
      }
      ++requests;
      if (silent) {
        open.push_back(c);
        continue;
      }
      for (int waited = 0; waited < delayMs && !stop; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      size_t sent = 0;
      while (sent < reply.size()) {
        const ssize_t n = send(c, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      close(c);
    }
  }
  int fd = -1;
  std::mutex mutex;
  std::vector<std::string> targets;
  std::atomic<bool> stop{false};
  std::thread worker;
  std::vector<int> open;
};

// Polls http until pred holds or seconds of wall time pass; true when it held.
inline bool PollUntil(plat::Http& http, const std::function<bool()>& pred, double seconds = 10) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    http.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A GET straight to a server (not through the game) over its own connection; the reply's
// JSON, or null when it failed or is not JSON.
inline nlohmann::json GetJson(const std::string& url) {
  plat::curl::CurlHttp own;
  std::optional<plat::HttpReply> got;
  own.Get(url, 10, [&](const plat::HttpReply& r) { got = r; });
  PollUntil(own, [&] { return got.has_value(); });
  if (!got || !got->Ok()) return nullptr;
  return nlohmann::json::parse(got->body, nullptr, false);
}

}  // namespace loopback
