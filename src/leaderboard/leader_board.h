// The leaderboard panel: the day, week and all-time tables of the current mode with a tab for
// each, the player's own line, a recycling list of players with a row that loads ten more,
// the rename field and the notice shown when the server cannot be reached.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "board/data.h"
#include "engine/list_view.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/single.h"
#include "engine/ui.h"
#include "play/ports.h"

// A number with digit grouping and no decimals: 1234567 gives "1,234,567", -5 gives "-5".
std::string FormatN0(long long value);

// One row of the list.
struct LeaderBoardItemData {
  int mId = 0;              // the row's index
  eng::TexturePtr mIcon;    // the medal of places 1 to 3, none for the others
  std::string mName;
  int mScore = 0;           // points
};

// The player's own line: place, name and best score.
class HiScore : public eng::Component {
 public:
  eng::CompRef<eng::UIText> txtStt;  // may be absent
  eng::CompRef<eng::UIText> txtName;
  eng::CompRef<eng::UIText> txtScore;

  // "#" and the place with digit grouping (only when the place label exists).
  void setStt(int stt);
  void setName(const std::string& playerName);
  void setScore(int score);
  // The avatar number: nothing shows it.
  void setAvt(int idAvt);
};

// The rows of the selected table.
class LeaderBoardDataSource : public eng::SingleInstance<LeaderBoardDataSource> {
 public:
  std::array<eng::TexturePtr, 3> spriteObjArray;  // medals for places 1, 2, 3
  std::vector<LeaderBoardItemData> mItemDataList;
  std::function<void()> mOnLoadMoreFinished;

  // Replaces the rows by a table's first page (medals on the first three).
  void DoRefreshDataSource(const std::vector<RankPlayer>& players);
  // Appends a further page (negative scores as 0); 9 or fewer rows end the table's paging.
  // Then tells the waiting load-more row.
  void DoLoadMoreDataSource(const std::vector<RankPlayer>& players);
  // Asks the server for the selected table's next page; onLoadMoreFinished is called when
  // it has been appended.
  void RequestLoadMoreDataList(std::function<void()> onLoadMoreFinished);
  // The row at index, or null when there is none.
  const LeaderBoardItemData* GetItemDataByIndex(int index) const;
  int TotalItemCount() const { return static_cast<int>(mItemDataList.size()); }
};

// One player row: place (or medal), name and score. Its labels are found by name the first
// time the row is used: "stt", "name", "score", "medal".
class LeaderBoardItem : public eng::Copyable<LeaderBoardItem> {
  ENG_KIND(LeaderBoardItem);
 public:
  eng::CompRef<eng::UIText> mSTT, mNameText, mScore;
  eng::CompRef<eng::Image> mIcon;
  int mItemDataIndex = -1;

  void Init();
  void SetItemData(const LeaderBoardItemData& itemData, int itemIndex);
};

// Drives the list view and its load-more row.
class ClickAndLoadMoreDemoScript : public eng::SingleInstance<ClickAndLoadMoreDemoScript> {
 public:
  // Template names of the two kinds of row.
  static inline const std::string kRowPlayer = "ItemPlayer";
  static inline const std::string kRowLoadMore = "ItemLoadMore";
  static inline const std::string kLoadMoreTag = "ClickMore";
  enum class LoadingTipStatus { Idle, Loading };

  eng::CompRef<eng::ListView> mLoopListView;
  LoadingTipStatus mLoadingTipStatus = LoadingTipStatus::Idle;

  void Awake() override;
  // Starts the list with the rows of the data source and the load-more row.
  void CreateRows();
  // Sets the row count again keeping the scroll position and refreshes every shown row.
  void RefeshList();
  eng::Object* OnGetItemByIndex(eng::ListView& listView, int index);
  void UpdateLoadingTip(eng::Object* row);
  void OnLoadMoreBtnClicked();
  void OnDataSourceLoadMoreFinished();
  // A load-more request failed or was dropped: the row is idle again so the player can retry.
  void CancelLoadMore();
  // The load-more row is among the shown rows.
  bool LoadMoreShown() const;
};

class LeaderBoard : public eng::SingleInstance<LeaderBoard, port::LeaderBoard> {
 public:
  // Code points a name may have, and the fewest it needs.
  static constexpr int kNameLimit = 16;
  static constexpr int kNameMinimum = 2;

  HiScore* playerHiScores = nullptr;
  eng::ObjRef Frame;
  eng::ObjRef noti;
  eng::ObjRef loadingObject;
  eng::CompRef<eng::Image> imageShadow;
  eng::CompRef<eng::InputField> inputField;
  eng::CompRef<eng::UIText> inputText;    // shows the field's text (with a caret while typing)
  eng::CompRef<eng::UIText> placeholder;  // shown while the field is empty
  int idPopupPre = 0;
  eng::CompRef<eng::UIText> notiText;
  eng::CompRef<eng::UIText> title;
  std::array<std::string, 6> titleName = {"Classic 8X8", "Game Time", "Classic 10X10",
                                          "Bomb Mode", "Rotate Mode", "Block Sudoku"};
  eng::CompRef<eng::RectTransform> titleTransform, titleTransformAll;
  std::array<eng::TexturePtr, 2> tabSprites;      // [0] selected, [1] not
  std::array<eng::TexturePtr, 6> contentSprite;   // [2t] caption t selected, [2t+1] not
  std::array<eng::CompRef<eng::Image>, 3> imgTabButton;
  std::array<eng::CompRef<eng::Image>, 3> imageContenButton;
  std::array<int, 6> posXTitle = {180, 180, 205, 180, 195, 200};
  std::array<int, 6> posXTitleAll = {-135, -135, -140, -150, -150, -155};

  void Awake() override;
  void Update() override;

  void Show() override;
  void ButtonTabView(int id);
  void ButtonTabClick(int id);
  void SetData(const RankTable& rank) override;
  void RefeshAgainData(const RankTable& rank) override;
  void RefeshData(const RankTable& rank);
  void SetActiveLoading(bool isActive) override;
  void SetActiveNoti(bool isActive, const std::string& text) override;
  void SetVisibleNoti();
  void Hide() override;
  void OKRename();
  void ResetData();
  void DoLoadMoreDataSource(const std::vector<RankPlayer>& players) override;

  // The frame (tables) is showing.
  bool FrameShown() const;
  bool NotiShown() const;

 private:
  void Fill(const RankTable& rank, bool build);
  void FillOwnLine(const RankTable& rank);
  void ShowInputName();
  void CloseNoti();
  bool hiding_ = false;
  bool loaded_ = false;  // the three tables of the latest opening have arrived
};
