// What every store shares, and the choice of store from its name.
#include "store.h"

#include "redis_store.h"
#include "sqlite_store.h"

namespace lb {

// Offers a plain record-then-read for stores without a faster way, and builds the store that a
// name asks for. The prefix of the name picks the store, the rest is checked, and a malformed name
// throws std::invalid_argument before any store is constructed.
std::array<Standing, 3> Store::RecordAndReadAll(const Report& r, int count, Millis now) {
  Record(r, now);
  std::array<Standing, 3> out;
  for (int t = 0; t < 3; ++t) out[t] = Read(r.board, r.ime, static_cast<Table>(t), 0, count, now);
  return out;
}

std::unique_ptr<Store> OpenStore(const std::string& where, const std::string& redisPrefix,
                                 int redisConnections) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  if (where.rfind("sqlite:", 0) == 0) {
    std::string path = where.substr(7);
    if (path.empty()) throw std::invalid_argument("sqlite: needs a file path");
    return std::make_unique<SqliteStore>(path);
  }
  if (where.rfind("redis://", 0) == 0) {
    std::string rest = where.substr(8);
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    std::string host, port = "6379";
    if (!rest.empty() && rest.front() == '[') {  // [v6]:port
      size_t close = rest.find(']');
      if (close == std::string::npos) throw std::invalid_argument("bad address in " + where);
      // For [::1]:6380 the bracket closes at index 4, giving host ::1 and port 6380.
      host = rest.substr(1, close - 1);
      if (close + 1 < rest.size()) {
        if (rest[close + 1] != ':') throw std::invalid_argument("bad address in " + where);
        port = rest.substr(close + 2);
      }
    } else {
      // The first colon ends the host, so an IPv6 address must be in brackets. Without a colon the
      // whole rest is the host and the default port stays.
      size_t colon = rest.find(':');
      host = rest.substr(0, colon);
      if (colon != std::string::npos) port = rest.substr(colon + 1);
    }
    if (host.empty()) throw std::invalid_argument("redis:// needs a host");
    // Length and digits are tested first, so stoi sees at most 99999 and cannot throw; a trailing
    // colon with no port is refused.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(port) < 1 || std::stoi(port) > 65535) {
      throw std::invalid_argument("bad port in " + where);
    }
    return std::make_unique<RedisStore>(RedisStore::Tcp{host, std::stoi(port)}, redisPrefix,
                                        redisConnections);
  }
  if (where.rfind("redis+unix:", 0) == 0) {
    std::string path = where.substr(11);
    if (path.empty()) throw std::invalid_argument("redis+unix: needs a socket path");
    return std::make_unique<RedisStore>(RedisStore::Unix{path}, redisPrefix, redisConnections);
  }
  throw std::invalid_argument("unknown store " + where +
                              " (use sqlite:PATH or redis://HOST:PORT)");
}

}  // namespace lb
