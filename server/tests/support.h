// Test helpers: temporary folders, a throwaway redis-server, a raw HTTP client on loopback.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "periods.h"
#include "store.h"

namespace lbtest {

// A folder under $TMPDIR removed with everything in it at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A clock the test moves by hand.
class FakeClock final : public lb::Clock {
 public:
  explicit FakeClock(lb::Millis t) : t_(t) {}
  lb::Millis Now() const override { return t_; }
  void Set(lb::Millis t) { t_ = t; }
  void Advance(lb::Millis d) { t_ += d; }

 private:
  lb::Millis t_;
};

// Milliseconds since the epoch of a UTC date and time.
lb::Millis Utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0, int ms = 0);

// A Redis for the test: the one named by $PLORVANE_TEST_REDIS (a store address such as
// redis+unix:/tmp/x/redis.sock), else a redis-server of our own on a unix socket, stopped
// at the end. Empty where() when neither is available (redis-server not installed).
class TestRedis {
 public:
  // `own`: always start a redis-server of our own (a test that stops it).
  explicit TestRedis(bool own = false);
  ~TestRedis();
  const std::string& where() const { return where_; }
  // A key prefix no other test process uses.
  static std::string UniquePrefix();
  // Stops our own redis-server (SIGKILL) now.
  void Kill();

 private:
  std::unique_ptr<TempDir> dir_;
  std::string where_;
  int pid_ = -1;
};

struct HttpResult {
  int status = 0;  // 0: no reply (connection closed or failed)
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

// Sends `raw` bytes to 127.0.0.1:port (from `source`, a loopback address) and reads the
// reply until the server closes. The request should say "Connection: close".
HttpResult SendRaw(int port, const std::string& raw, const std::string& source = "127.0.0.1");

// GET `target` with Connection: close.
HttpResult Get(int port, const std::string& target, const std::string& source = "127.0.0.1");

// `prefix` followed by `n` in decimal. (Built by appending: g++ 12 at -O3 sees a false
// overlap in "literal" + std::string and warns.)
inline std::string Num(std::string_view prefix, long long n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

// Percent-encodes every byte but A-Z a-z 0-9 - . _ ~, as a URL query value.
std::string Escape(const std::string& s);

// The query the game sends, with these values.
std::string GameQuery(const std::string& ime, const std::string& board, int64_t score,
                      const std::string& name, int take = 10, int page = 0, int type = 0);

}  // namespace lbtest
