// The leaderboard client: builds each request's address, sends it without waiting and
// hands the replies to the leaderboard state of Data and to the panel.
#pragma once

#include <string>

#include "board/data.h"
#include "engine/single.h"
#include "play/ports.h"

class DataServer : public eng::SingleInstance<DataServer, port::DataServer> {
 public:
  // Time allowed for one request, in seconds; a request that takes longer shows the
  // maintenance notice rather than leaving the panel loading.
  static constexpr double kTimeoutSeconds = 10;
  // The notice when the platform says the internet is not reachable.
  static inline const std::string kNoticeNetwork = "Please check your network and try again.";
  // The notice for every other failure (the server is down, busy, or answered nonsense).
  static inline const std::string kNoticeMaintenance = "The server is under maintenance.\n Please visit again few hours later.";
  // Rows of one reply kept at most; the rest of a longer reply are dropped.
  static constexpr size_t kMaxRowsPerReply = 100;
  // Bytes of a row's name kept at most (cut at a character boundary).
  static constexpr size_t kMaxNameBytes = 256;

  // Keeps the object across scene loads.
  void Awake() override;

  // 2 opens the panel (isLoad) and fetches the three tables, 3 fetches one more page of the
  // selected table, anything else (4) only reports the stored best score. Returns at once.
  void Request(int idAction, bool isLoad) override;
  // Handles the text of a successful reply to action 2 or 3, asked for with the table type,
  // under the best-score key bestKey (the mode of the request).
  void RequestSuccess(const std::string& text, int idAction, int type, const std::string& bestKey);

  // The full address of a request for idAction from the current state of Data.
  static std::string Address(int idAction);
  // The path of idAction: get_send_score_three_tab, get_more_rank or send_score.
  static std::string Path(int idAction);
  // text percent-encoded as a URL query value (everything but A-Z a-z 0-9 - . _ ~).
  static std::string Escape(const std::string& text);

  // The panel forgot its tables (closed, or the player renamed): replies to actions 2 and 3
  // sent before now are dropped when they arrive, their failures too.
  void DropPanelReplies() { ++panelEpoch_; }

  // Requests sent and not yet handled.
  int InFlight() const { return inFlight_; }

 private:
  void Fail(int idAction, bool unreachable);
  int inFlight_ = 0;
  int panelEpoch_ = 0;
};
