// Request routing, field checks, rate limits and the JSON replies the game reads.
#include "handler.h"

#include "query.h"

namespace lb {

namespace {

// Appends `s` as a JSON string. Input is valid UTF-8 (checked on the way in), so only
// quotes, backslashes and control characters need escapes.
void AppendString(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out.push_back('"');
  for (char ch : s) {
    // Unsigned, because where char is signed the UTF-8 byte 0xc3 would be -61, pass the test for
    // control characters below and be escaped.
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 15]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

// The replies are small and of fixed shape, written straight into one string (keys in
// alphabetical order).
void AppendPlayers(std::string& out, const std::vector<Row>& rows) {
  out += "[";
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    // The comma goes before each row but the first, so no rows gives [].
    if (i) out += ",";
    out += "{\"avt\":" + std::to_string(r.avt) + ",\"player_name\":";
    AppendString(out, r.name);
    // The same number goes out under both keys, position and rank.
    out += ",\"position\":" + std::to_string(r.position) + ",\"rank\":" +
           std::to_string(r.position) + ",\"score\":" + std::to_string(r.score) + "}";
  }
  out += "]";
}

void AppendRank(std::string& out, const Standing& s) {
  out += "{\"avt\":" + std::to_string(s.avt) + ",\"players\":";
  AppendPlayers(out, s.rows);
  out += ",\"position\":" + std::to_string(s.position) + ",\"score\":" + std::to_string(s.score) + "}";
}

// `fields` must be empty or end with a comma, because the status key follows it directly. Ok("")
// gives {"message":"ok","status":200}.
HttpReply Ok(std::string_view fields) {
  std::string body = "{\"message\":\"ok\",";
  body += fields;
  body += "\"status\":200}";
  return HttpReply{200, std::move(body), {}};
}

// The first missing one of `fields` (by name), or nullptr.
const char* Missing(const Query& q, std::initializer_list<const char*> fields) {
  // The order of the list decides which field is reported when several are missing. A name the
  // test below does not know counts as missing, so a new required field needs a clause there as
  // well.
  for (const char* f : fields) {
    std::string_view n = f;
    // These test whether a value is there, not what it is: a score of 0 or page 0 counts as
    // present.
    bool present = (n == "ime" && q.ime) || (n == "name_game" && q.nameGame) ||
                   (n == "score" && q.score) || (n == "player_name" && q.playerName) ||
                   (n == "take" && q.take) || (n == "page" && q.page) || (n == "type" && q.type);
    if (!present) return f;
  }
  return nullptr;
}

// Dereferences four optionals unchecked, so the caller must first have passed ime, name_game,
// score and player_name through Missing. Only avt may be absent, and then counts as 0.
Report ReportOf(const Query& q) {
  return Report{*q.nameGame, *q.ime, *q.playerName, q.avt.value_or(0), *q.score};
}

// The wait appears in the text for a person and in Retry-After for a program, both in whole
// seconds.
HttpReply TooMany(int seconds) {
  HttpReply r = ErrorReply(429, "too many requests; try again in " + std::to_string(seconds) + " s");
  r.headers.emplace_back("Retry-After", std::to_string(seconds));
  return r;
}

}  // namespace

// The message is escaped like any other string, so a quote in it cannot break the JSON. Handle
// adds the cross-origin headers later.
HttpReply ErrorReply(int status, std::string_view message) {
  std::string body = "{\"message\":";
  AppendString(body, message);
  body += ",\"status\":" + std::to_string(status) + "}";
  return HttpReply{status, std::move(body), {}};
}

void AddCorsHeaders(HttpReply& reply) {
  reply.headers.emplace_back("Access-Control-Allow-Origin", "*");
  // Without this a browser hides Retry-After from a script of another origin, which then could not
  // tell how long to wait.
  reply.headers.emplace_back("Access-Control-Expose-Headers", "Retry-After");
}

HttpReply Handler::Handle(const HttpRequest& req) const {
  HttpReply reply;
  // A store failure has its own clause ahead of the general one, so it answers 503 and invites a
  // retry; other standard exceptions become a plain 500 without their text.
  try {
    reply = Route(req);
  } catch (const StoreError&) {
    reply = ErrorReply(503, "the leaderboard store is not answering; try again later");
  } catch (const std::exception&) {
    reply = ErrorReply(500, "internal error");
  }
  // Done after the try block so that errors and rate-limit replies carry the headers as well.
  AddCorsHeaders(reply);
  return reply;
}

HttpReply Handler::Route(const HttpRequest& req) const {
  std::string_view target = req.target;
  size_t qmark = target.find('?');
  // Without a '?' qmark is npos and the whole target is the path. "/send_score?ime=a#x" gives the
  // path "/send_score" and, after the cut at '#', the query "ime=a".
  std::string_view path = target.substr(0, qmark);
  std::string_view raw = qmark == std::string_view::npos ? std::string_view{} : target.substr(qmark + 1);
  // A fragment is never sent by a client; if one arrives it is not part of the query.
  if (size_t hash = raw.find('#'); hash != std::string_view::npos) raw = raw.substr(0, hash);

  enum class Path { SendScore, ThreeTables, MoreRank, None };
  Path which = path == "/send_score"                 ? Path::SendScore
               : path == "/get_send_score_three_tab" ? Path::ThreeTables
               : path == "/get_more_rank"            ? Path::MoreRank
                                                     : Path::None;

  // Answered before the limiter is asked, so a preflight uses up none of the client's allowance,
  // and whatever the path is.
  if (req.method == "OPTIONS") {
    // A browser's preflight: allow GET from any origin, with the headers it asks for.
    HttpReply r{204, "", {}};
    r.headers.emplace_back("Access-Control-Allow-Methods", "GET, OPTIONS");
    std::string_view asked = req.requestHeaders;
    // The asked names are echoed into a reply header, so only letters, digits, '-', '_', ',' and
    // spaces may pass, in fewer than 512 characters. Anything else, a line break included, falls
    // back to Content-Type.
    bool token = !asked.empty() && asked.size() < 512 &&
                 asked.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789-_, ") == std::string_view::npos;
    r.headers.emplace_back("Access-Control-Allow-Headers", token ? std::string(asked) : "Content-Type");
    r.headers.emplace_back("Access-Control-Max-Age", "86400");
    return r;
  }

  // One reading of the clock serves both limits and the store, so a request is counted and
  // recorded at the same moment.
  const Millis now = clock_.Now();
  // Take gives 0 to let a request through, or the seconds to wait. The address is charged before
  // the method, path and query are checked, so refused requests count too. The "addr " and "ime "
  // prefixes keep the two kinds of key apart in one limiter.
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
  // Past this point the fields listed for the path are present, and the code below dereferences
  // them without asking again.
  if (missing) return ErrorReply(400, std::string("missing field ") + missing);

  // This second limit needs the ime, so it can come only after the field check. A request stopped
  // here has already been charged to its address.
  if (int wait = limiter_.Take("ime " + *q.ime, now)) return TooMany(wait);

  switch (which) {
    case Path::SendScore:
      store_.Record(ReportOf(q), now);
      return Ok("");
    case Path::ThreeTables: {
      auto t = store_.RecordAndReadAll(ReportOf(q), *q.take, now);
      std::string f = "\"ranks\":{\"rankall\":";
      // Rows are picked by Table value, so the key order here need not follow the order of the
      // enum.
      AppendRank(f, t[static_cast<int>(Table::All)]);
      f += ",\"rankday\":";
      AppendRank(f, t[static_cast<int>(Table::Day)]);
      f += ",\"rankweek\":";
      AppendRank(f, t[static_cast<int>(Table::Week)]);
      // The trailing comma is what Ok expects before it adds the status.
      f += "},";
      return Ok(f);
    }
    case Path::MoreRank: {
      // The page is widened to 64 bits before the product, so a large page times a large take
      // cannot overflow an int. Page 2 with take 50 gives 100; page 0 gives 0.
      Standing s = store_.Read(*q.nameGame, *q.ime, static_cast<Table>(*q.type),
                               static_cast<int64_t>(*q.page) * *q.take, *q.take, now);
      std::string f = "\"players\":";
      AppendPlayers(f, s.rows);
      f += ",";
      return Ok(f);
    }
    case Path::None: break;
  }
  return ErrorReply(404, "no such path");
}

}  // namespace lb
