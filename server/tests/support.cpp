// Test helpers.
#include "support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>

namespace lbtest {

namespace fs = std::filesystem;

TempDir::TempDir() {
  // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer, and
  // base holds the real folder name only after it succeeds.
  std::string base = fs::temp_directory_path().string() + "/plorvane-server-test-XXXXXX";
  if (!mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
  path_ = base;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

// The time parts are plain durations added to midnight of the day, so hour 24 rolls into the next
// day. Utc(1970, 1, 2, 0, 0, 1, 5) gives 86400000 + 1000 + 5 = 86401005.
lb::Millis Utc(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms) {
  using namespace std::chrono;
  sys_days day = year_month_day{year{y}, month{mo}, std::chrono::day{d}};
  auto t = day + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
  return duration_cast<milliseconds>(t.time_since_epoch()).count();
}

namespace {

bool Pings(const std::string& socketPath) {
  timeval tv{1, 0};
  redisContext* c = redisConnectUnixWithTimeout(socketPath.c_str(), tv);
  if (!c) return false;
  bool ok = false;
  // hiredis can return a context that carries a connection error. It takes no command then, but
  // still has to be freed below.
  if (!c->err) {
    auto* r = static_cast<redisReply*>(redisCommand(c, "PING"));
    // An error reply also proves a live socket, but only a status reply counts as ready.
    ok = r && r->type == REDIS_REPLY_STATUS;
    if (r) freeReplyObject(r);
  }
  redisFree(c);
  return ok;
}

std::string FindRedisServer() {
  for (const char* p : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"}) {
    if (access(p, X_OK) == 0) return p;
  }
  return {};
}

}  // namespace

TestRedis::TestRedis(bool own) {
  // An empty variable counts as unset. On this path pid_ stays -1, so Kill never touches a server
  // the test did not start.
  if (const char* env = std::getenv("PLORVANE_TEST_REDIS"); !own && env && env[0]) {
    where_ = env;
    return;
  }
  std::string bin = FindRedisServer();
  if (bin.empty()) return;
  dir_ = std::make_unique<TempDir>();
  std::string sock = dir_->path() + "/redis.sock";
  pid_ = fork();
  if (pid_ == 0) {
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    // Port 0 turns TCP off, leaving only the unix socket. Without daemonizing, the server keeps
    // the forked pid, which Kill relies on.
    execl(bin.c_str(), bin.c_str(), "--port", "0", "--unixsocket", sock.c_str(), "--dir",
          dir_->path().c_str(), "--save", "", "--appendonly", "no", "--daemonize", "no",
          static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit skips the exit handlers and stdio buffers copied from the
    // parent.
    _exit(127);
  }
  for (int i = 0; i < 500; ++i) {
    // The socket file can exist before the server answers, hence the ping as well. 500 rounds of
    // 10 ms allow at least five seconds.
    if (access(sock.c_str(), F_OK) == 0 && Pings(sock)) {
      where_ = "redis+unix:" + sock;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("redis-server did not start");
}

TestRedis::~TestRedis() { Kill(); }

void TestRedis::Kill() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    // Waiting reaps the child, so the server is gone when Kill returns and before dir_ is removed.
    // Resetting pid_ makes the destructor's later call do nothing.
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
}

std::string TestRedis::UniquePrefix() {
  static std::atomic<int> n{0};
  std::random_device rd;
  // With pid 4321 and a draw of 77, the first call gives "t4321x77n0". The counter keeps calls
  // within one process distinct even if the draw repeats.
  return lbtest::Num("t", getpid()) + lbtest::Num("x", rd() % 100000) + "n" +
         std::to_string(n++);
}

HttpResult SendRaw(int port, const std::string& raw, const std::string& source) {
  HttpResult out;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return out;
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in src{};
  src.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &src.sin_addr);
  sockaddr_in dst{};
  dst.sin_family = AF_INET;
  dst.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &dst.sin_addr);
  // The source port is left at 0, so the kernel picks a free one and only the address is fixed.
  if (bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&dst), sizeof dst) != 0) {
    close(fd);
    return out;
  }
  size_t sent = 0;
  while (sent < raw.size()) {
    // send may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE that would end the test.
    ssize_t n = send(fd, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may close early on an oversized request
    sent += static_cast<size_t>(n);
  }
  std::string in;
  char buf[8192];
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    // Zero means the server closed. An error or five seconds of silence also ends the loop, and
    // whatever arrived is still parsed.
    if (n <= 0) break;
    in.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  size_t end = in.find("\r\n\r\n");
  if (in.rfind("HTTP/1.", 0) != 0 || end == std::string::npos) return out;
  // In "HTTP/1.1 404 Not Found" the code starts at index 9, giving 404.
  out.status = std::atoi(in.substr(9, 3).c_str());
  size_t line = in.find("\r\n") + 2;
  while (line < end) {
    // The last header's line break is the one found at end, so line then moves past end and the
    // loop stops.
    size_t next = in.find("\r\n", line);
    std::string h = in.substr(line, next - line);
    size_t colon = h.find(':');
    if (colon != std::string::npos) {
      std::string name = h.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      size_t v = h.find_first_not_of(' ', colon + 1);
      // A repeated header keeps its last value.
      out.headers[name] = v == std::string::npos ? "" : h.substr(v);
    }
    line = next + 2;
  }
  out.body = in.substr(end + 4);
  return out;
}

HttpResult Get(int port, const std::string& target, const std::string& source) {
  return SendRaw(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
                 source);
}

std::string Escape(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned bytes keep the table index from going negative: byte 0xC3 becomes "%C3".
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

std::string GameQuery(const std::string& ime, const std::string& board, int64_t score,
                      const std::string& name, int take, int page, int type) {
  // Only ime and name are encoded; board goes in as given, so it must already suit a query string.
  return "?ime=" + Escape(ime) + "&name_game=" + board + "&mode_game=Zumbar2Kt0808&score=" +
         std::to_string(score) + "&player_name=" + Escape(name) + "&avt=0&take=" +
         std::to_string(take) + lbtest::Num("&page=", page) + "&type=" +
         std::to_string(type) + "&around=4";
}

}  // namespace lbtest
