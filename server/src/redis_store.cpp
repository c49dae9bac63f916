// Redis store: one Lua script records and reads, so a request is one atomic round trip.
#include "redis_store.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <cstdlib>
#include <memory>

namespace lb {

namespace {

// KEYS: 1 names, 2 seq, 3/4 day z/m, 5/6 week z/m, 7/8 all z/m.
// ARGV: 1 ime, 2 "avt:name", 3 score, 4 "1" to record, 5 offset, 6 count,
//       7/8/9 expiry in seconds of the day/week/all keys (0: none), 10 tables to read.
// Returns { "avt:name" or nil, per table read: { score, position, rec1, score1, ... } }.
// An m hash holds "best:member", so one HGET gives both. Every redis.call costs a few
// microseconds, so the script makes as few as it can: the names of all pages in one HMGET.
constexpr const char* kScript = R"lua(
local ime = ARGV[1]
local known = {}  -- per table: { best, member } when already fetched
local own
local function split(v)
  local sep = string.find(v, ':', 1, true)
  return tonumber(string.sub(v, 1, sep - 1)), string.sub(v, sep + 1)
end
if ARGV[4] == '1' then
  local score = tonumber(ARGV[3])
  redis.call('HSET', KEYS[1], ime, ARGV[2])
  own = ARGV[2]
  for t = 0, 2 do
    local z, m = KEYS[3 + 2 * t], KEYS[4 + 2 * t]
    local v = redis.call('HGET', m, ime)
    local best, member
    if v then best, member = split(v) end
    if not best or best < score then
      if member then redis.call('ZREM', z, member) end
      member = string.format('%016d', redis.call('INCR', KEYS[2])) .. ime
      redis.call('ZADD', z, -score, member)
      redis.call('HSET', m, ime, ARGV[3] .. ':' .. member)
      best = score
      local ttl = tonumber(ARGV[7 + t])
      if ttl > 0 then
        redis.call('EXPIRE', z, ttl)
        redis.call('EXPIRE', m, ttl)
      end
    end
    known[t] = { best, member }
  end
else
  own = redis.call('HGET', KEYS[1], ime)
end
local out = { own }
local offset, count = tonumber(ARGV[5]), tonumber(ARGV[6])
local imes = {}
for i = 1, #ARGV[10] do
  local t = tonumber(string.sub(ARGV[10], i, i))
  local z, m = KEYS[3 + 2 * t], KEYS[4 + 2 * t]
  local best, member
  if known[t] then
    best, member = known[t][1], known[t][2]
  else
    local v = redis.call('HGET', m, ime)
    if v then best, member = split(v) end
  end
  local res = { 0, 0 }
  if member then
    local r = redis.call('ZRANK', z, member)
    if r then
      res[1] = best
      res[2] = r + 1
    end
  end
  local rows = redis.call('ZRANGE', z, offset, offset + count - 1, 'WITHSCORES')
  for j = 1, #rows, 2 do
    imes[#imes + 1] = string.sub(rows[j], 17)
    res[#res + 1] = false  -- the player's "avt:name", filled in below
    res[#res + 1] = -tonumber(rows[j + 1])
  end
  out[#out + 1] = res
end
if #imes > 0 then
  local recs = redis.call('HMGET', KEYS[1], unpack(imes))
  local k = 1
  for i = 2, #out do
    for j = 3, #out[i], 2 do
      out[i][j] = recs[k]
      k = k + 1
    end
  end
end
return out
)lua";

// Keeps the leaderboards in Redis, sharing a bounded pool of connections between threads. Record,
// Read and RecordAndReadAll all go through Run, which builds the keys, borrows a connection
// through a Lease, runs the script and turns the reply into Standings. The constructor loads the
// script and keeps its hash, so later calls send only the hash. Failures surface as StoreError,
// and the Lease gives its connection or its slot back on every way out.
constexpr int kDayTtl = 3 * 86400;
// The script renews the expiry at every raise, so the time counts from the last one. 15 * 86400 is
// 1,296,000 seconds, which outlasts the week the key names, just as three days outlast a day.
constexpr int kWeekTtl = 15 * 86400;

struct ReplyDeleter {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// The arguments go out with their lengths, so they may hold spaces or any other byte. A null reply
// means the connection failed; an error from the server comes back as a reply of type
// REDIS_REPLY_ERROR.
Reply Command(redisContext* c, const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  std::vector<size_t> lens;
  for (const auto& a : args) {
    argv.push_back(a.data());
    lens.push_back(a.size());
  }
  return Reply(static_cast<redisReply*>(
      redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data())));
}

// "avt:name" -> (avt, name).
void SplitRecord(const redisReply* r, int& avt, std::string* name) {
  // A nil reply, for a player without a record, leaves the caller's values as they were.
  if (!r || r->type != REDIS_REPLY_STRING) return;
  std::string_view s(r->str, r->len);
  // The first colon is the separator, so a name may hold colons: "7:a:b" gives 7 and "a:b".
  size_t colon = s.find(':');
  if (colon == std::string_view::npos) return;
  avt = std::atoi(std::string(s.substr(0, colon)).c_str());
  if (name) *name = std::string(s.substr(colon + 1));
}

}  // namespace

// A connection taken from the pool for one call; a broken one is closed, not returned.
class RedisStore::Lease {
 public:
  // If Acquire throws, the destructor does not run, so no connection is released that was never
  // obtained.
  explicit Lease(RedisStore& s) : store_(s), c_(s.Acquire()) {}
  ~Lease() { store_.Release(c_, broken_); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  redisContext* get() const { return c_; }
  void MarkBroken() { broken_ = true; }

 private:
  RedisStore& store_;
  redisContext* c_;
  bool broken_ = false;
};

// Connecting here makes an unreachable server fail at construction. The pool size is at least 1,
// because with 0 Acquire would wait for ever.
RedisStore::RedisStore(std::variant<Tcp, Unix> where, std::string prefix, int connections)
    : where_(std::move(where)), prefix_(std::move(prefix)), max_(connections < 1 ? 1 : connections) {
  Lease lease(*this);
  Reply r = Command(lease.get(), {"SCRIPT", "LOAD", kScript});
  if (!r || r->type != REDIS_REPLY_STRING) {
    // The destructor does not run when a constructor throws, so a connection put back into the
    // idle list would never be closed. Marked broken, it is closed by the lease.
    lease.MarkBroken();
    throw StoreError("redis: cannot load the script" +
                     std::string(r && r->type == REDIS_REPLY_ERROR ? std::string(": ") + r->str : ""));
  }
  sha_.assign(r->str, r->len);
}

// Closes idle connections only, so every call must have ended before the store is destroyed.
RedisStore::~RedisStore() {
  for (redisContext* c : idle_) redisFree(c);
}

redisContext* RedisStore::Connect() {
  timeval tv{2, 0};
  redisContext* c = nullptr;
  std::string where;
  if (const Tcp* t = std::get_if<Tcp>(&where_)) {
    c = redisConnectWithTimeout(t->host.c_str(), t->port, tv);
    where = t->host + ":" + std::to_string(t->port);
  } else {
    const Unix& u = std::get<Unix>(where_);
    c = redisConnectUnixWithTimeout(u.path.c_str(), tv);
    where = u.path;
  }
  // hiredis returns null when it cannot allocate, and otherwise a context with err set, which
  // still has to be freed. The message is copied out first.
  if (!c || c->err) {
    std::string msg = c ? c->errstr : "out of memory";
    if (c) redisFree(c);
    throw StoreError("redis at " + where + ": " + msg);
  }
  // The limit given above covers connecting; this one covers later reads and writes, so a silent
  // server cannot hold a thread for ever.
  redisSetTimeout(c, tv);
  return c;
}

redisContext* RedisStore::Acquire() {
  std::unique_lock lock(mu_);
  // Waits until a connection is idle or the pool may still grow. open_ counts connections both
  // idle and lent out.
  freed_.wait(lock, [&] { return !idle_.empty() || open_ < max_; });
  if (!idle_.empty()) {
    redisContext* c = idle_.back();
    idle_.pop_back();
    return c;
  }
  // The slot is taken before unlocking, so other threads cannot push the pool past max_ while this
  // one connects without holding the mutex.
  ++open_;
  lock.unlock();
  try {
    return Connect();
  } catch (...) {
    lock.lock();
    // Gives the slot back and wakes a waiter, which may then try to connect itself.
    --open_;
    freed_.notify_one();
    throw;
  }
}

void RedisStore::Release(redisContext* c, bool broken) {
  std::lock_guard lock(mu_);
  // The context's own err flag catches a failed connection that the caller did not mark.
  if (broken || c->err) {
    redisFree(c);
    --open_;
  } else {
    idle_.push_back(c);
  }
  freed_.notify_one();
}

// A null `record` makes this a pure read. Each digit in `tables` names a table to read (0 day, 1
// week, 2 all time), and the result has one Standing per digit in the same order.
std::vector<Standing> RedisStore::Run(const std::string& board, const std::string& ime,
                                      const Report* record, int64_t offset, int count,
                                      const std::string& tables, Millis now) {
  // Redis Cluster hashes only the part in braces, so all eight keys of a board fall into one slot,
  // as a script needs. With prefix p, a day key looks like p:{Zumbar2Kt0808}:day:20000:z.
  const std::string base = prefix_ + ":{" + board + "}:";
  const std::string day = base + "day:" + std::to_string(DayNumber(now));
  const std::string week = base + "week:" + std::to_string(WeekNumber(now));
  // The order must match KEYS and ARGV in the script. "8" is the number of keys that follow, and
  // the "0" before `tables` keeps the all-time keys from expiring.
  std::vector<std::string> args = {
      "EVALSHA", sha_, "8", base + "names", base + "seq", day + ":z", day + ":m",
      week + ":z", week + ":m", base + "all:z", base + "all:m",
      ime,
      record ? std::to_string(record->avt) + ":" + record->name : std::string(),
      record ? std::to_string(record->score) : std::string("0"),
      record ? "1" : "0",
      std::to_string(offset), std::to_string(count),
      std::to_string(kDayTtl), std::to_string(kWeekTtl), "0", tables};

  Lease lease(*this);
  Reply r = Command(lease.get(), args);
  if (r && r->type == REDIS_REPLY_ERROR && std::string_view(r->str, r->len).rfind("NOSCRIPT", 0) == 0) {
    // Redis restarted or flushed its scripts: send the script itself (it is cached again).
    args[0] = "EVAL";
    // EVAL takes the script where EVALSHA takes the hash, so the other arguments stay as they are.
    // NOSCRIPT means nothing ran, so this cannot record twice.
    args[1] = kScript;
    r = Command(lease.get(), args);
  }
  if (!r) {
    // A hiredis context cannot be used again after an error. The script may have run before the
    // connection failed, but repeating a report is harmless to the tables, since only a higher
    // score replaces the old one.
    lease.MarkBroken();
    throw StoreError(std::string("redis: ") + (lease.get()->errstr[0] ? lease.get()->errstr : "no reply"));
  }
  // An error reply leaves the connection usable, so it returns to the pool.
  if (r->type == REDIS_REPLY_ERROR) throw StoreError("redis: " + std::string(r->str, r->len));
  if (r->type != REDIS_REPLY_ARRAY || r->elements != 1 + tables.size()) {
    throw StoreError("redis: unexpected reply");
  }
  int ownAvt = 0;
  SplitRecord(r->element[0], ownAvt, nullptr);
  std::vector<Standing> out;
  for (size_t i = 1; i < r->elements; ++i) {
    const redisReply* t = r->element[i];
    // Each table holds score and position, then pairs of record and score, so the count is even
    // and at least 2.
    if (t->type != REDIS_REPLY_ARRAY || t->elements < 2 || t->elements % 2 != 0) {
      throw StoreError("redis: unexpected reply");
    }
    Standing s;
    s.avt = ownAvt;
    // Score and position are both 0 when the player has no row in this table.
    s.score = t->element[0]->integer;
    s.position = t->element[1]->integer;
    for (size_t j = 2; j + 1 < t->elements; j += 2) {
      Row row;
      SplitRecord(t->element[j], row.avt, &row.name);
      row.score = t->element[j + 1]->integer;
      // Positions start at 1: with offset 20, the first row has j = 2 and gets 21, the next has j
      // = 4 and gets 22.
      row.position = offset + static_cast<int64_t>(j / 2);
      s.rows.push_back(std::move(row));
    }
    out.push_back(std::move(s));
  }
  return out;
}

// With no tables named, the script records and skips the reading loop, so offset and count play no
// part.
void RedisStore::Record(const Report& r, Millis now) { Run(r.board, r.ime, &r, 0, 1, "", now); }

Standing RedisStore::Read(const std::string& board, const std::string& ime, Table table,
                          int64_t offset, int count, Millis now) {
  return Run(board, ime, nullptr, offset, count, std::to_string(static_cast<int>(table)), now)
      .at(0);
}

std::array<Standing, 3> RedisStore::RecordAndReadAll(const Report& r, int count, Millis now) {
  // Recording and reading happen in one script run, so the standings already include this report.
  auto v = Run(r.board, r.ime, &r, 0, count, "012", now);
  return {std::move(v.at(0)), std::move(v.at(1)), std::move(v.at(2))};
}

void RedisStore::Clear() {
  Lease lease(*this);
  std::string cursor = "0";
  do {
    Reply r = Command(lease.get(), {"SCAN", cursor, "MATCH", prefix_ + ":*", "COUNT", "1000"});
    if (!r || r->type != REDIS_REPLY_ARRAY || r->elements != 2) {
      lease.MarkBroken();
      throw StoreError("redis: SCAN failed");
    }
    cursor.assign(r->element[0]->str, r->element[0]->len);
    const redisReply* keys = r->element[1];
    // SCAN may return an empty batch before it is done, and DEL without keys is an error. Only a
    // cursor of "0" ends the scan.
    if (keys->elements > 0) {
      std::vector<std::string> del = {"DEL"};
      for (size_t i = 0; i < keys->elements; ++i) del.emplace_back(keys->element[i]->str, keys->element[i]->len);
      Command(lease.get(), del);
    }
  } while (cursor != "0");
}

}  // namespace lb
