// The store for more than one server process: Redis sorted sets, one per board and period.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "store.h"

struct redisContext;

namespace lb {

// Keys, with P the prefix and B the board (in braces, so that all keys of a board hash to
// one Redis Cluster slot and one script can touch them):
//   P:{B}:names          hash  ime -> "avt:name"
//   P:{B}:seq            counter that orders raises (who reached a score first)
//   P:{B}:all:z          sorted set, score -best, member = 16-digit seq + ime
//   P:{B}:all:m          hash  ime -> "best:member" (its best, its member in all:z)
//   P:{B}:day:N:z / :m   the same for UTC day N (expires 3 days after its last raise)
//   P:{B}:week:N:z / :m  the same for week N (expires 15 days after its last raise)
// Negated scores make ascending order best first, and Redis orders equal scores by member,
// so the zero-padded sequence number puts the earlier raise first; ZRANK is then the
// position minus one. Every request is one script call, so it is atomic and one round trip.
// The process must ignore SIGPIPE (plorvane-server does): a write to a Redis that has gone
// away would otherwise end it instead of failing the call with StoreError.
class RedisStore final : public Store {
 public:
  struct Tcp {
    std::string host;
    int port;
  };
  struct Unix {
    std::string path;
  };

  // Connects and loads the script; throws StoreError when Redis does not answer.
  RedisStore(std::variant<Tcp, Unix> where, std::string prefix, int connections);
  ~RedisStore() override;
  RedisStore(const RedisStore&) = delete;
  RedisStore& operator=(const RedisStore&) = delete;

  void Record(const Report& r, Millis now) override;
  Standing Read(const std::string& board, const std::string& ime, Table table, int64_t offset,
                int count, Millis now) override;
  std::array<Standing, 3> RecordAndReadAll(const Report& r, int count, Millis now) override;

  // Deletes every key under the prefix (tests).
  void Clear();

 private:
  class Lease;
  redisContext* Connect();
  redisContext* Acquire();
  void Release(redisContext* c, bool broken);
  // Runs the script; `tables` lists the tables to read, e.g. "012".
  std::vector<Standing> Run(const std::string& board, const std::string& ime,
                            const Report* record, int64_t offset, int count,
                            const std::string& tables, Millis now);

  std::variant<Tcp, Unix> where_;
  std::string prefix_;
  std::string sha_;
  std::mutex mu_;
  std::condition_variable freed_;
  std::vector<redisContext*> idle_;
  int open_ = 0;
  int max_;
};

}  // namespace lb
