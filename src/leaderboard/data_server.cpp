// The request routine: address, GET, then the reply handled in the frame it arrives in.
#include "leaderboard/data_server.h"

#include <cstdio>
#include <limits>
#include <utility>

#include "engine/object.h"
#include "play/manager.h"
#include "platform/json.h"
#include "platform/platform.h"
#include "services/settings_store.h"

namespace {

using plat::json::Value;

// Highest score a reply may carry (the server's own limit); anything else is a broken reply.
constexpr long long kMaxScore = 1000000000;

// The integer at key of o within [lo, hi], or false. Absent keys give fallback when allowed.
bool ReadInt(const Value& o, const char* key, long long lo, long long hi, int& out, bool required) {
  const Value* v = o.Find(key);
  // An absent optional key counts as success and leaves out untouched, so the value the caller
  // initialised it with stands. ReadRank relies on this for "avt".
  if (!v) return !required;
  const std::optional<int64_t> n = v->AsInt64();
  // The range is checked on the 64-bit value before it is narrowed. The callers' limits fit an
  // int, so the cast below cannot change the number.
  if (!n || *n < lo || *n > hi) return false;
  out = static_cast<int>(*n);
  return true;
}

// At most max bytes of s, cut before a UTF-8 continuation byte.
std::string CutName(std::string s, size_t max) {
  if (s.size() <= max) return s;
  // s is longer than max here, so s[n] exists: it is the first byte that would be dropped. If it
  // continues a character, the cut moves back to that character's first byte and the whole
  // character goes. With max 256 and a three-byte character at bytes 255 to 257, n ends at 255.
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return s;
}

// The rows of a "players" array, or false when it is not one or a row is malformed.
bool ReadPlayers(const Value& a, std::vector<RankPlayer>& out, std::string& why) {
  if (!a.IsArray()) {
    why = "\"players\" is not an array";
    return false;
  }
  for (size_t k = 0; k < a.Size(); ++k) {
    const Value& row = a.At(k);
    // Rows past the limit are not looked at, so a malformed row behind the hundredth does not
    // reject the reply.
    if (out.size() >= DataServer::kMaxRowsPerReply) break;
    if (!row.IsObject()) {
      why = "a row of \"players\" is not an object";
      return false;
    }
    const Value* name = row.Find("player_name");
    RankPlayer p;
    if (!name || !name->IsString() || !ReadInt(row, "score", 0, kMaxScore, p.score, true)) {
      why = "a row lacks a text \"player_name\" or an integer \"score\" in range";
      return false;
    }
    p.playerName = CutName(name->AsString(), DataServer::kMaxNameBytes);
    out.push_back(std::move(p));
  }
  return true;
}

// Fills out from one table object. RequestSuccess ignores the result and tests why instead, so a
// path that returns false has to set it. A failure may leave out partly filled; the caller passes
// local tables and drops them in that case.
bool ReadRank(const Value& o, RankTable& out, std::string& why) {
  if (!o.IsObject()) {
    why = "a table is not an object";
    return false;
  }
  // "avt" may be absent, but when present it must be in range like the other two.
  if (!ReadInt(o, "score", 0, kMaxScore, out.score, true) ||
      !ReadInt(o, "position", 0, std::numeric_limits<int>::max(), out.position, true) ||
      !ReadInt(o, "avt", 0, std::numeric_limits<int>::max(), out.avt, false)) {
    why = "a table lacks an integer \"score\" or \"position\" in range";
    return false;
  }
  const Value* players = o.Find("players");
  if (!players) {
    why = "a table lacks \"players\"";
    return false;
  }
  return ReadPlayers(*players, out.players, why);
}

// Three decimals for the log: 0.25 gives "0.250 s".
std::string Seconds(double s) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f s", s);
  return b;
}

}  // namespace

void DataServer::Awake() {
  // Only a root object is registered to outlive the scene; under a parent the call is left out.
  if (!gameObject->Parent()) eng::DontDestroyOnLoad(gameObject);
}

std::string DataServer::Path(int idAction) {
  if (idAction == 2) return "get_send_score_three_tab";
  if (idAction == 3) return "get_more_rank";
  return "send_score";
}

std::string DataServer::Escape(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Room for the worst case, in which each byte becomes three characters.
  out.reserve(text.size() * 3);
  // The bytes are taken as unsigned so that c >> 4 stays within 0 to 15 and can index hex; a
  // negative char would index before the table. A space (0x20) becomes %20, and a two-byte
  // character C3 A9 becomes %C3%A9.
  for (unsigned char c : text) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string DataServer::Address(int idAction) {
  const int best = SettingsStore::GetInt(Data::KEY_BEST_SCORE, 0);
  // A type outside 0 to 2 falls back to 0, which keeps the index into listPageMore below valid.
  const int type = Data::TYPE_RANK >= 0 && Data::TYPE_RANK < 3 ? Data::TYPE_RANK : 0;
  std::string a = Data::DOMAIN;
  a += Path(idAction);
  a += "?ime=" + Escape(plat::Current().deviceId);
  a += "&name_game=" + Escape(Data::NAME_GAME.value_or(""));
  a += "&mode_game=" + Data::GAME_MODE + "&score=" + std::to_string(best);
  a += "&player_name=" + Escape(Data::namePlayer.value_or(""));
  a += "&avt=0";
  a += "&take=" + std::to_string(Data::TAKE_RANK);
  a += "&page=" + std::to_string(Data::listPageMore[static_cast<size_t>(type)]);
  a += "&type=" + std::to_string(type);
  a += "&around=4";
  return a;
}

void DataServer::Request(int idAction, bool isLoad) {
  // The panel opens before the address is built: LeaderBoard::Show selects tab 0 and so sets
  // Data::TYPE_RANK, which both Address and the type captured below read.
  if (idAction == 2 && isLoad) port::LeaderBoard::Any().Show();
  const std::string path = Path(idAction);
  Data::CHILD_ROOT = path;
  const std::string url = Address(idAction);
  // What the request was asked for: the reply is applied to that table and that mode.
  const int type = Data::TYPE_RANK >= 0 && Data::TYPE_RANK < 3 ? Data::TYPE_RANK : 0;
  // A copy, because the mode may change while the request is under way and the reply must still
  // update the score of the mode that asked.
  const std::string bestKey = Data::KEY_BEST_SCORE;
  plat::Http* http = plat::Current().http;
  if (!http) {
    plat::Log("leaderboard: " + path + " not sent: no HTTP client");
    // Nothing was sent, so inFlight_ has not been raised yet and needs no lowering on this path.
    Fail(idAction, false);
    return;
  }
  // Raised before Get, so the count stays balanced even if the reply were handled inside that
  // call.
  ++inFlight_;
  // The callback may outlive this component, so it holds a reference it can test rather than a
  // bare this.
  eng::CompRef<DataServer> self(this);
  // The epoch at sending time. DropPanelReplies raises panelEpoch_, after which the copy no longer
  // matches and the reply is dropped.
  const int epoch = panelEpoch_;
  http->Get(url, kTimeoutSeconds, [self, idAction, type, bestKey, path, epoch](const plat::HttpReply& reply) {
    DataServer* me = self.get();
    if (!me) return;  // the client went (the run is ending): nothing to show
    // Lowered ahead of the early returns, so dropped and failed replies leave the count too.
    --me->inFlight_;
    if ((idAction == 2 || idAction == 3) && epoch != me->panelEpoch_) {
      plat::Log("leaderboard: " + path + " reply dropped after " + Seconds(reply.seconds) +
                ": the panel was closed or reset since it was asked for");
      return;
    }
    if (!reply.Ok()) {
      plat::Log("leaderboard: " + path + " failed after " + Seconds(reply.seconds) + ": " + reply.error);
      // The network notice is chosen when the request itself found the host unreachable, or when
      // the platform has no client or reports no internet now. Other failures, such as an error
      // status from a server that answered, give the maintenance notice.
      me->Fail(idAction, reply.failure == plat::HttpFailure::Unreachable || !plat::Current().http ||
                             !plat::Current().http->InternetReachable());
      return;
    }
    plat::Log("leaderboard: " + path + " " + std::to_string(reply.status) + " in " + Seconds(reply.seconds) + ", " +
              std::to_string(reply.body.size()) + " bytes");
    // For a plain score report the reply's text is not read; its arrival is just logged.
    if (idAction == 2 || idAction == 3) me->RequestSuccess(reply.body, idAction, type, bestKey);
  });
}

void DataServer::Fail(int idAction, bool unreachable) {
  // A failed score report runs in the background and shows the player nothing.
  if (idAction != 2 && idAction != 3) return;
  port::LeaderBoard::Any().SetActiveLoading(false);
  port::LeaderBoard::Any().SetActiveNoti(true, unreachable ? kNoticeNetwork : kNoticeMaintenance);
}

void DataServer::RequestSuccess(const std::string& text, int idAction, int type, const std::string& bestKey) {
  std::string error;
  // The reply is read into locals first, and Data changes only after why has stayed empty to the
  // end. A reply whose third table is malformed therefore leaves the earlier tables as they were.
  const std::optional<Value> j = plat::json::Parse(text, &error);
  std::string why;
  std::array<RankTable, 3> ranks{};
  std::vector<RankPlayer> more;
  if (!j) {
    why = "not JSON (" + error + ")";
  } else if (!j->IsObject()) {
    why = "not a JSON object";
  } else if (idAction == 2) {
    const Value* r = j->Find("ranks");
    if (!r || !r->IsObject()) {
      why = "no \"ranks\" object";
    } else {
      const char* keys[3] = {"rankday", "rankweek", "rankall"};
      // The loop stops at the first table with an error, so why keeps the message of that table.
      for (size_t k = 0; k < 3 && why.empty(); ++k) {
        const Value* t = r->Find(keys[k]);
        if (!t)
          why = std::string("no \"") + keys[k] + "\"";
        else
          ReadRank(*t, ranks[k], why);
      }
    }
  } else {
    const Value* p = j->Find("players");
    if (!p)
      why = "no \"players\"";
    else
      ReadPlayers(*p, more, why);
  }
  if (!why.empty()) {
    plat::Log("leaderboard: " + Path(idAction) + " reply ignored: " + why);
    Fail(idAction, false);
    return;
  }

  const size_t t = static_cast<size_t>(type);
  if (idAction == 2) {
    Data::listRanks = std::move(ranks);
  } else {
    // The new rows join the table that asked, whichever tab is selected by now. Data thus holds
    // the pages fetched so far, and returning to the tab shows them without a new request.
    auto& rows = Data::listRanks[t].players;
    rows.insert(rows.end(), more.begin(), more.end());
  }

  // A higher best known to the server raises the stored one of the mode that asked.
  const int s = Data::listRanks[t].score;
  // Strictly higher only: with 500 stored, a server score of 800 is written, while 500 or 300
  // changes nothing.
  if (s > SettingsStore::GetInt(bestKey, 0)) {
    // The running game is told only if its mode is still the one that asked. The store below is
    // updated either way, under the captured key.
    if (Manager::instance && bestKey == Data::KEY_BEST_SCORE) Manager::instance->SynchronizedBestScore(s);
    SettingsStore::SetInt(bestKey, s);
    SettingsStore::Flush();
    plat::Log("leaderboard: the best score was raised to " + std::to_string(s) + " as the server knows it");
  }

  if (idAction == 2) {
    // ResetData sets IS_CLICKED, so after a close or a rename the reply refreshes the existing
    // list; before that, SetData builds it.
    if (Data::IS_CLICKED)
      port::LeaderBoard::Any().RefeshAgainData(Data::listRanks[t]);
    else
      port::LeaderBoard::Any().SetData(Data::listRanks[t]);
  } else {
    // The panel gets just the new page and appends it to the rows it already shows.
    port::LeaderBoard::Any().DoLoadMoreDataSource(more);
  }
}
