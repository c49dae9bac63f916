// Request routing, field checks, rate limits and the JSON replies the game reads.
#include "handler.h"

#include <nlohmann/json.hpp>

#include "query.h"

namespace lb {

namespace {

using nlohmann::json;

std::string Dump(const json& j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

json PlayersJson(const std::vector<Row>& rows) {
  json players = json::array();
  for (const Row& r : rows) {
    players.push_back({{"player_name", r.name},
                       {"score", r.score},
                       {"avt", r.avt},
                       {"rank", r.position},
                       {"position", r.position}});
  }
  return players;
}

json RankJson(const Standing& s) {
  return {{"score", s.score}, {"position", s.position}, {"avt", s.avt},
          {"players", PlayersJson(s.rows)}};
}

HttpReply Ok(json body) {
  body["status"] = 200;
  body["message"] = "ok";
  return HttpReply{200, Dump(body), {}};
}

// The first missing one of `fields` (by name), or nullptr.
const char* Missing(const Query& q, std::initializer_list<const char*> fields) {
  for (const char* f : fields) {
    std::string_view n = f;
    bool present = (n == "ime" && q.ime) || (n == "name_game" && q.nameGame) ||
                   (n == "score" && q.score) || (n == "player_name" && q.playerName) ||
                   (n == "take" && q.take) || (n == "page" && q.page) || (n == "type" && q.type);
    if (!present) return f;
  }
  return nullptr;
}

Report ReportOf(const Query& q) {
  return Report{*q.nameGame, *q.ime, *q.playerName, q.avt.value_or(0), *q.score};
}

HttpReply TooMany(int seconds) {
  HttpReply r = ErrorReply(429, "too many requests; try again in " + std::to_string(seconds) + " s");
  r.headers.emplace_back("Retry-After", std::to_string(seconds));
  return r;
}

}  // namespace

HttpReply ErrorReply(int status, std::string_view message) {
  return HttpReply{status, Dump({{"status", status}, {"message", message}}), {}};
}

void AddCorsHeaders(HttpReply& reply) {
  reply.headers.emplace_back("Access-Control-Allow-Origin", "*");
  reply.headers.emplace_back("Access-Control-Expose-Headers", "Retry-After");
}

HttpReply Handler::Handle(const HttpRequest& req) const {
  HttpReply reply;
  try {
    reply = Route(req);
  } catch (const StoreError&) {
    reply = ErrorReply(503, "the leaderboard store is not answering; try again later");
  } catch (const std::exception&) {
    reply = ErrorReply(500, "internal error");
  }
  AddCorsHeaders(reply);
  return reply;
}

HttpReply Handler::Route(const HttpRequest& req) const {
  std::string_view target = req.target;
  size_t qmark = target.find('?');
  std::string_view path = target.substr(0, qmark);
  std::string_view raw = qmark == std::string_view::npos ? std::string_view{} : target.substr(qmark + 1);
  // A fragment is never sent by a client; if one arrives it is not part of the query.
  if (size_t hash = raw.find('#'); hash != std::string_view::npos) raw = raw.substr(0, hash);

  enum class Path { SendScore, ThreeTables, MoreRank, None };
  Path which = path == "/send_score"                 ? Path::SendScore
               : path == "/get_send_score_three_tab" ? Path::ThreeTables
               : path == "/get_more_rank"            ? Path::MoreRank
                                                     : Path::None;

  if (req.method == "OPTIONS") {
    // A browser's preflight: allow GET from any origin, with the headers it asks for.
    HttpReply r{204, "", {}};
    r.headers.emplace_back("Access-Control-Allow-Methods", "GET, OPTIONS");
    std::string_view asked = req.requestHeaders;
    bool token = !asked.empty() && asked.size() < 512 &&
                 asked.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789-_, ") == std::string_view::npos;
    r.headers.emplace_back("Access-Control-Allow-Headers", token ? std::string(asked) : "Content-Type");
    r.headers.emplace_back("Access-Control-Max-Age", "86400");
    return r;
  }

  const Millis now = clock_.Now();
  if (int wait = limiter_.Take("addr " + std::string(req.clientAddress), now)) return TooMany(wait);

  if (req.method != "GET") {
    HttpReply r = ErrorReply(405, "only GET is served");
    r.headers.emplace_back("Allow", "GET, OPTIONS");
    return r;
  }
  if (which == Path::None) {
    return ErrorReply(404, "no such path; the paths are /send_score, "
                           "/get_send_score_three_tab and /get_more_rank");
  }

  ParseResult parsed = ParseQuery(raw);
  if (!parsed.ok()) return ErrorReply(400, parsed.error);
  const Query& q = parsed.query;
  const char* missing = nullptr;
  switch (which) {
    case Path::SendScore: missing = Missing(q, {"ime", "name_game", "score", "player_name"}); break;
    case Path::ThreeTables:
      missing = Missing(q, {"ime", "name_game", "score", "player_name", "take"});
      break;
    case Path::MoreRank: missing = Missing(q, {"ime", "name_game", "take", "page", "type"}); break;
    case Path::None: break;
  }
  if (missing) return ErrorReply(400, std::string("missing field ") + missing);

  if (int wait = limiter_.Take("ime " + *q.ime, now)) return TooMany(wait);

  switch (which) {
    case Path::SendScore:
      store_.Record(ReportOf(q), now);
      return Ok(json::object());
    case Path::ThreeTables: {
      auto t = store_.RecordAndReadAll(ReportOf(q), *q.take, now);
      return Ok({{"ranks",
                  {{"rankday", RankJson(t[0])},
                   {"rankweek", RankJson(t[1])},
                   {"rankall", RankJson(t[2])}}}});
    }
    case Path::MoreRank: {
      Standing s = store_.Read(*q.nameGame, *q.ime, static_cast<Table>(*q.type),
                               static_cast<int64_t>(*q.page) * *q.take, *q.take, now);
      return Ok({{"players", PlayersJson(s.rows)}});
    }
    case Path::None: break;
  }
  return ErrorReply(404, "no such path");
}

}  // namespace lb
