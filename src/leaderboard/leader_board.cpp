// Opening, tabs, filling, paging, renaming and closing of the leaderboard panel.
#include "leaderboard/leader_board.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/tween.h"
#include "leaderboard/data_server.h"
#include "platform/platform.h"
#include "services/ads_port.h"
#include "services/sound_manager.h"

// Writes value with a comma between groups of three digits, the sign put back in front at the end
// so that it does not count as a digit.
std::string FormatN0(long long value) {
  const bool negative = value < 0;
  // Through unsigned so that the most negative value has a magnitude too.
  unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three. For 1234567 that is
    // at i = 1 (six left) and i = 4 (three left), giving 1,234,567. The test i > 0 keeps 123456
    // from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

namespace {

// Counts the bytes that do not continue a UTF-8 character, so a two-byte letter counts once.
int CodePoints(const std::string& s) {
  int n = 0;
  for (unsigned char b : s)
    if ((b & 0xC0) != 0x80) ++n;
  return n;
}

// The match is case-sensitive and may be anywhere in the name: "Player12" counts as generated,
// "player12" does not.
bool IsGenerated(const std::string& name) { return name.find("Player") != std::string::npos; }

void SetPicture(eng::Image* image, const eng::TexturePtr& picture) {
  // A null picture is still assigned, which clears the image, but the element then keeps its size.
  if (!image) return;
  image->picture = picture;
  // At the picture's own size.
  if (picture)
    if (auto* rt = image->gameObject->GetComponent<eng::RectTransform>())
      rt->sizeDelta = {static_cast<float>(picture->width), static_cast<float>(picture->height)};
}

void SetShown(const eng::ObjRef& o, bool shown) {
  if (o) o->SetActive(shown);
}

// The selected table as an index. The clamp keeps it within the three-element arrays of Data
// whatever TYPE_RANK holds.
size_t Type() { return static_cast<size_t>(std::clamp(Data::TYPE_RANK, 0, 2)); }

}  // namespace

// ---------------------------------------------------------------------------------- HiScore

void HiScore::setStt(int stt) {
  if (txtStt) txtStt->text = "#" + FormatN0(stt);
}
void HiScore::setName(const std::string& playerName) {
  if (txtName) txtName->text = playerName;
}
void HiScore::setScore(int score) {
  if (txtScore) txtScore->text = FormatN0(score);
}
// The own line shows no avatar; the id is accepted and ignored.
void HiScore::setAvt(int /*idAvt*/) {}

// -------------------------------------------------------------------- LeaderBoardDataSource

void LeaderBoardDataSource::DoRefreshDataSource(const std::vector<RankPlayer>& players) {
  // The rows are rebuilt from nothing, so ids start at 0 again and match the places in the table.
  mItemDataList.clear();
  for (size_t i = 0; i < players.size(); ++i) {
    LeaderBoardItemData d;
    d.mId = static_cast<int>(i);
    // Icons go by place, not by player; rows past the end of spriteObjArray get none.
    if (i < spriteObjArray.size()) d.mIcon = spriteObjArray[i];
    d.mName = players[i].playerName;
    d.mScore = players[i].score;
    mItemDataList.push_back(std::move(d));
  }
}

void LeaderBoardDataSource::DoLoadMoreDataSource(const std::vector<RankPlayer>& players) {
  // Taken before the loop, since the count grows with each push. With 10 rows held, the first new
  // one gets id 10.
  const int before = TotalItemCount();
  for (size_t i = 0; i < players.size(); ++i) {
    LeaderBoardItemData d;
    d.mId = before + static_cast<int>(i);
    d.mName = players[i].playerName;
    d.mScore = std::max(0, players[i].score);
    mItemDataList.push_back(std::move(d));
  }
  // A page of nine rows or fewer is taken as the last one of this table. This must come before the
  // callback below, which refreshes the list, where the load-more row is hidden according to this
  // flag.
  if (players.size() <= 9) Data::listLoadMore[Type()] = false;
  // Copied and cleared first: the callback may ask for the next page.
  auto done = std::move(mOnLoadMoreFinished);
  // A moved-from std::function holds an unspecified value, so it is cleared explicitly.
  mOnLoadMoreFinished = nullptr;
  if (done) done();
}

void LeaderBoardDataSource::RequestLoadMoreDataList(std::function<void()> onLoadMoreFinished) {
  // Raised before the request because DataServer::Address reads the page number from here. If the
  // request fails, SetActiveNoti steps it back.
  Data::listPageMore[Type()] += 1;
  // Stored before the request goes out. Without an HTTP client, Request fails on the spot and the
  // notice cancels the load within that call; a callback stored afterwards would be left behind.
  mOnLoadMoreFinished = std::move(onLoadMoreFinished);
  port::DataServer::Any().Request(3, true);
}

const LeaderBoardItemData* LeaderBoardDataSource::GetItemDataByIndex(int index) const {
  // Null for an index outside the rows, which includes the extra slot at the end of the list. The
  // pointer returned below holds until the rows are refilled or extended.
  if (index < 0 || index >= TotalItemCount()) return nullptr;
  return &mItemDataList[static_cast<size_t>(index)];
}

// -------------------------------------------------------------------------- LeaderBoardItem

void LeaderBoardItem::Init() {
  eng::Object* o = gameObject;
  // A child that is missing, or has no text, gives null, and SetItemData skips that part of the
  // row.
  auto text = [o](const char* name) -> eng::UIText* {
    eng::Object* c = o->FindDeep(name);
    return c ? c->GetComponent<eng::UIText>() : nullptr;
  };
  mSTT = text("stt");
  mNameText = text("name");
  mScore = text("score");
  if (eng::Object* m = o->FindDeep("medal")) mIcon = m->GetComponent<eng::Image>();
  o->SetActive(true);
}

void LeaderBoardItem::SetItemData(const LeaderBoardItemData& itemData, int itemIndex) {
  // Row objects are reused for other indexes, so each call sets both the medal and the plain look
  // in full; otherwise the colour or medal of an earlier player would remain.
  mItemDataIndex = itemIndex;
  if (mSTT) mSTT->text = FormatN0(itemIndex + 1);
  // Indexes 0 to 2, the first three places, show a medal instead of their number and use the
  // brighter text colour.
  const bool medal = itemIndex >= 0 && itemIndex < 3;
  const eng::Color c = medal ? eng::Color::Bytes(255, 204, 76, 255) : eng::Color::Bytes(239, 174, 100, 255);
  if (mIcon) {
    mIcon->gameObject->SetActive(medal && itemData.mIcon);
    if (medal) SetPicture(mIcon.get(), itemData.mIcon);
  }
  if (mSTT) mSTT->gameObject->SetActive(!medal);
  if (mNameText) {
    mNameText->text = itemData.mName;
    mNameText->color = c;
  }
  if (mScore) {
    mScore->text = FormatN0(itemData.mScore);
    mScore->color = c;
  }
}

// --------------------------------------------------------------- ClickAndLoadMoreDemoScript

void ClickAndLoadMoreDemoScript::Awake() {
  if (!mLoopListView) return;
  // The load-more row keeps its slot in the list and is merely hidden once the selected table has
  // no further page. The flag is read at each call, so it follows the current tab.
  mLoopListView->onRowShown = [](eng::Object* row, int) {
    if (row->tag == kLoadMoreTag && !Data::listLoadMore[Type()]) row->SetActive(false);
  };
}

void ClickAndLoadMoreDemoScript::CreateRows() {
  if (!mLoopListView || !LeaderBoardDataSource::instance) return;
  // One slot more than there are players, for the load-more row: with 12 players the count is 13
  // and index 12 is that row.
  mLoopListView->Init(LeaderBoardDataSource::instance->TotalItemCount() + 1,
                      [this](eng::ListView& list, int index) { return OnGetItemByIndex(list, index); });
}

void ClickAndLoadMoreDemoScript::RefeshList() {
  if (!mLoopListView || !LeaderBoardDataSource::instance) return;
  // The same extra slot as in CreateRows. The row callback given to Init there stays in use.
  mLoopListView->SetCount(LeaderBoardDataSource::instance->TotalItemCount() + 1);
}

eng::Object* ClickAndLoadMoreDemoScript::OnGetItemByIndex(eng::ListView& listView, int index) {
  if (index < 0) return nullptr;
  LeaderBoardDataSource* source = LeaderBoardDataSource::instance.get();
  if (!source) return nullptr;
  const int rows = source->TotalItemCount();
  // Fewer than ten rows means there is no further page. The extra slot then gets no row: with 4
  // players, index 4 fails the test below, finds no item data and returns null.
  if (rows < 10) Data::listLoadMore[Type()] = false;
  if (rows >= 10 && index == rows) {
    bool created = false;
    eng::Object* row = listView.NewRow(kRowLoadMore, &created);
    if (!row) return nullptr;
    // The handler is set once, when the row object is made; a reused row still has it.
    if (created)
      if (auto* b = row->GetComponentInChildren<eng::Button>()) b->onClick = [this] { OnLoadMoreBtnClicked(); };
    // A reused row may carry the text of an earlier state, so it is set from the current status.
    UpdateLoadingTip(row);
    return row;
  }
  const LeaderBoardItemData* data = source->GetItemDataByIndex(index);
  if (!data) return nullptr;
  bool created = false;
  eng::Object* row = listView.NewRow(kRowPlayer, &created);
  if (!row) return nullptr;
  auto* item = row->GetComponent<LeaderBoardItem>();
  if (item) {
    // The child lookups are needed once per row object, while the data is set each time the row is
    // handed out.
    if (created) item->Init();
    item->SetItemData(*data, index);
  }
  return row;
}

void ClickAndLoadMoreDemoScript::UpdateLoadingTip(eng::Object* row) {
  if (!row) return;
  const bool loading = mLoadingTipStatus == LoadingTipStatus::Loading;
  if (eng::Object* t = row->FindDeep("text"))
    if (auto* label = t->GetComponent<eng::UIText>()) label->text = loading ? "Loading ..." : "Click to Load More";
  if (eng::Object* icon = row->FindDeep("wait")) icon->SetActive(loading);
}

// True if a load-more row is among the shown rows and is itself active; one hidden by the
// onRowShown hook does not count.
bool ClickAndLoadMoreDemoScript::LoadMoreShown() const {
  if (!mLoopListView) return false;
  for (const auto& s : mLoopListView->ShownRows())
    if (s.row && s.row->tag == kLoadMoreTag && s.row->ActiveSelf()) return true;
  return false;
}

void ClickAndLoadMoreDemoScript::OnLoadMoreBtnClicked() {
  if (!mLoopListView || mLoopListView->ShownRows().empty()) return;
  // One page at a time: a second tap during a load would raise the page number again and ask for
  // another page.
  if (mLoadingTipStatus != LoadingTipStatus::Idle) return;
  // The end of a drag over the row is no tap on it.
  if (mLoopListView->Dragged()) return;
  if (!LoadMoreShown()) return;
  // Set before the request, because a request that fails at once goes through SetActiveNoti, which
  // undoes the load only if it finds Loading here.
  mLoadingTipStatus = LoadingTipStatus::Loading;
  // The list is not refreshed until the reply comes, so the visible row is changed directly.
  for (const auto& s : mLoopListView->ShownRows())
    if (s.row && s.row->tag == kLoadMoreTag) UpdateLoadingTip(s.row);
  if (LeaderBoardDataSource::instance)
    LeaderBoardDataSource::instance->RequestLoadMoreDataList([this] { OnDataSourceLoadMoreFinished(); });
}

void ClickAndLoadMoreDemoScript::OnDataSourceLoadMoreFinished() {
  if (!mLoopListView || mLoopListView->ShownRows().empty()) return;
  // A load that was cancelled meanwhile is Idle already, and its end is ignored.
  if (mLoadingTipStatus != LoadingTipStatus::Loading) return;
  mLoadingTipStatus = LoadingTipStatus::Idle;
  // The data source holds the new rows by now, so the new count covers them and moves the
  // load-more slot behind them.
  RefeshList();
}

void ClickAndLoadMoreDemoScript::CancelLoadMore() {
  // Without a load under way there is nothing to undo, so callers need not check first.
  if (mLoadingTipStatus != LoadingTipStatus::Loading) return;
  mLoadingTipStatus = LoadingTipStatus::Idle;
  // With the callback gone, rows that arrive later cannot end a load that no longer exists.
  if (LeaderBoardDataSource::instance) LeaderBoardDataSource::instance->mOnLoadMoreFinished = nullptr;
  if (mLoopListView)
    for (const auto& s : mLoopListView->ShownRows())
      if (s.row && s.row->tag == kLoadMoreTag) UpdateLoadingTip(s.row);
}

// ------------------------------------------------------------------------------ LeaderBoard

void LeaderBoard::Awake() {
  if (inputField) {
    inputField->characterLimit = kNameLimit;
    // Ending the entry is what triggers the rename; OKRename reads the text from the field itself.
    inputField->onEndEdit = [this](const std::string&) { OKRename(); };
  }
}

// The field's label follows what is typed; a caret blinks while it has the focus, and the
// placeholder shows while it is empty.
void LeaderBoard::Update() {
  if (!inputField) return;
  const bool focused = inputField->focused;
  // Shown during the first half of each second: at 12.3 s the remainder 0.3 shows the caret, at
  // 12.7 s it is hidden.
  const bool blink = std::fmod(eng::E().clock.unscaledTime, 1.f) < 0.5f;
  // The caret is added to the label alone. The field's own text never contains it, so a rename
  // cannot pick it up.
  if (inputText) inputText->text = inputField->text + (focused && blink ? "|" : "");
  if (placeholder) placeholder->gameObject->SetActive(inputField->text.empty() && !focused);
}

bool LeaderBoard::FrameShown() const { return Frame && Frame->ActiveSelf(); }
bool LeaderBoard::NotiShown() const { return noti && noti->ActiveSelf(); }

void LeaderBoard::ShowInputName() {
  if (!inputField) return;
  const std::string name = Data::namePlayer.value_or("");
  inputField->gameObject->SetActive(true);
  // A generated name is not offered for editing: the field starts empty and the placeholder can
  // show.
  inputField->text = IsGenerated(name) ? std::string() : name;
}

void LeaderBoard::Show() {
  // Counting from 0, six openings raise the counter to 6, and the seventh shows the interstitial
  // and starts over.
  if (Data::countView >= 6) {
    port::AdsController::Any().ShowInterstitial();
    Data::countView = 0;
  } else {
    ++Data::countView;
  }
  // Takes back a Hide whose pulse is still running: its completion tests this flag and then leaves
  // the reopened panel alone.
  hiding_ = false;
  ShowInputName();
  ButtonTabView(0);
  // Game types 8 to 13 map to title entries 0 to 5, and others go to the nearest end: type 10
  // gives 2, type 3 gives 0, type 20 gives 5.
  const size_t m = static_cast<size_t>(std::clamp(static_cast<int>(Data::idTypeGame) - 8, 0, 5));
  if (title) title->text = titleName[m];
  if (titleTransform) titleTransform->anchoredPosition = {static_cast<float>(posXTitle[m]), 0};
  if (titleTransformAll) titleTransformAll->anchoredPosition = {static_cast<float>(posXTitleAll[m]), 0};
  // The title sits between its two decorations.
  if (title)
    if (auto* rt = title->gameObject->GetComponent<eng::RectTransform>())
      rt->anchoredPosition = {static_cast<float>(posXTitle[m] + posXTitleAll[m]) * 0.5f, 0};
  if (imageShadow) imageShadow->gameObject->SetActive(true);
  // Opening puts up just the dimmer and the loading sign; Fill activates Frame when the tables
  // arrive.
  SetShown(loadingObject, true);
  // Remembers the popup to return to on closing. A rename calls Show with the panel already open
  // as popup 3; storing that would make closing restore the panel's own id.
  if (Data::idPopup != 3) idPopupPre = Data::idPopup;
  Data::idPopup = 3;
}

void LeaderBoard::ButtonTabView(int id) {
  id = std::clamp(id, 0, 2);
  // The three tabs first get their unselected look, then the chosen one is overwritten below.
  // contentSprite holds a pair per tab, selected first: tab 1 uses entry 2 when selected and entry
  // 3 otherwise.
  for (size_t t = 0; t < 3; ++t) {
    SetPicture(imgTabButton[t].get(), tabSprites[1]);
    SetPicture(imageContenButton[t].get(), contentSprite[2 * t + 1]);
  }
  // Not just a matter of looks: this selects the table that paging, requests and Type() work on.
  Data::TYPE_RANK = id;
  const size_t k = static_cast<size_t>(id);
  SetPicture(imgTabButton[k].get(), tabSprites[0]);
  SetPicture(imageContenButton[k].get(), contentSprite[2 * k]);
}

void LeaderBoard::ButtonTabClick(int id) {
  SoundManager::PlaySound("btn", 0.6f);
  ButtonTabView(id);
  // A table that has not arrived (yet) changes only the tab's look.
  if (loaded_) RefeshData(Data::listRanks[Type()]);
}

void LeaderBoard::FillOwnLine(const RankTable& rank) {
  std::string name = Data::namePlayer.value_or("");
  // A name saved in the preferences takes precedence over the one in Data, which serves as the
  // fallback.
  if (plat::Preferences* p = plat::Current().preferences; p && p->HasKey(Data::KEY_NAME_PLAYER))
    name = p->GetString(Data::KEY_NAME_PLAYER, name);
  if (!playerHiScores) return;
  playerHiScores->setStt(rank.position);
  playerHiScores->setName(name);
  playerHiScores->setScore(rank.score);
  playerHiScores->setAvt(rank.avt);
  playerHiScores->gameObject->SetActive(true);
}

// Shows the panel with freshly arrived tables. build creates the list's rows for the first time;
// otherwise the existing list just gets the new count. Unlike RefeshData, which serves a tab
// change, it also brings up the frame and removes the loading sign and the notice.
void LeaderBoard::Fill(const RankTable& rank, bool build) {
  if (Frame) {
    Frame->SetActive(true);
    eng::tween::PulseFromRest(Frame.get());
  }
  SetShown(loadingObject, false);
  SetShown(noti, false);
  // From here on a tab click may fill the list from Data::listRanks.
  loaded_ = true;
  FillOwnLine(rank);
  // The source is refilled before the list is built or refreshed, since both take their row count
  // from it.
  if (LeaderBoardDataSource::instance) LeaderBoardDataSource::instance->DoRefreshDataSource(rank.players);
  if (auto* list = ClickAndLoadMoreDemoScript::instance.get()) {
    list->CancelLoadMore();
    if (build)
      list->CreateRows();
    else
      list->RefeshList();
    // A notice may have switched the list's interaction off; arriving data turns it on again.
    if (list->mLoopListView) list->mLoopListView->interactable = true;
  }
}

void LeaderBoard::SetData(const RankTable& rank) { Fill(rank, true); }

void LeaderBoard::RefeshAgainData(const RankTable& rank) {
  // A list that was never built in this scene (the first opening failed) is built now.
  auto* list = ClickAndLoadMoreDemoScript::instance.get();
  // CreateRows passes a count of at least 1, even for an empty table, so a count of 0 means the
  // list was never built.
  Fill(rank, !list || !list->mLoopListView || list->mLoopListView->Count() == 0);
}

void LeaderBoard::RefeshData(const RankTable& rank) {
  FillOwnLine(rank);
  if (LeaderBoardDataSource::instance) LeaderBoardDataSource::instance->DoRefreshDataSource(rank.players);
  if (auto* list = ClickAndLoadMoreDemoScript::instance.get()) {
    // A load begun under the previous tab must not leave the load-more row saying "Loading ..."
    // under this one.
    list->CancelLoadMore();
    list->RefeshList();
  }
}

void LeaderBoard::SetActiveLoading(bool isActive) { SetShown(loadingObject, isActive); }

void LeaderBoard::DoLoadMoreDataSource(const std::vector<RankPlayer>& players) {
  if (LeaderBoardDataSource::instance) LeaderBoardDataSource::instance->DoLoadMoreDataSource(players);
}

void LeaderBoard::SetActiveNoti(bool isActive, const std::string& text) {
  if (isActive) {
    // A failed load-more: its row is idle again, and a retry asks for the same page.
    if (auto* list = ClickAndLoadMoreDemoScript::instance.get();
        list && list->mLoadingTipStatus == ClickAndLoadMoreDemoScript::LoadingTipStatus::Loading) {
      list->CancelLoadMore();
      int& page = Data::listPageMore[Type()];
      // RequestLoadMoreDataList raised the page before sending: from 2 to 3, say. Back at 2, the
      // next tap raises it to 3 again.
      page = std::max(0, page - 1);
    }
    if (notiText) notiText->text = text;
    SetShown(noti, true);
    if (imageShadow) imageShadow->gameObject->SetActive(true);
    // The list under the notice stops reacting until CloseNoti or Fill switches it on again.
    if (auto* list = ClickAndLoadMoreDemoScript::instance.get(); list && list->mLoopListView)
      list->mLoopListView->interactable = false;
    if (noti) eng::tween::PulseFromRest(noti.get());
    // The notice is now the top popup; CloseNoti replaces this id when it goes.
    Data::idPopup = 4;
    return;
  }
  CloseNoti();
}

void LeaderBoard::SetVisibleNoti() { CloseNoti(); }

// The notice closes. Over a panel that shows its tables, the panel stays open (with its
// dimmer) and the back key closes it next; over a panel that never showed them (the opening
// failed), the whole panel is closed.
void LeaderBoard::CloseNoti() {
  // During a closing pulse Frame is still active, so hiding_ is needed to tell an open panel from
  // one on its way out.
  const bool over = FrameShown() && !hiding_;
  Data::idPopup = over ? 3 : idPopupPre;
  // The failed opening is forgotten: pages return to 0 and replies still on their way are dropped.
  if (!over) ResetData();
  // The pulse ends later, when the panel may be gone, so its completion checks a reference instead
  // of using this.
  eng::CompRef<LeaderBoard> self(this);
  auto done = [self, over] {
    LeaderBoard* me = self.get();
    if (!me) return;
    SetShown(me->noti, false);
    if (!over && me->imageShadow) me->imageShadow->gameObject->SetActive(false);
    if (!over) SetShown(me->loadingObject, false);
    if (auto* list = ClickAndLoadMoreDemoScript::instance.get(); list && list->mLoopListView)
      list->mLoopListView->interactable = true;
  };
  // Without a visible notice there is nothing to animate, and the closing steps run at once.
  if (noti && noti->ActiveInHierarchy())
    eng::tween::PulseFromRest(noti.get()).OnComplete(done);
  else
    done();
}

void LeaderBoard::Hide() {
  // Done before the pulse starts, so a reply that arrives during it is dropped and cannot fill the
  // closing panel.
  ResetData();
  hiding_ = true;
  // Plain assignment ends the focus without calling onEndEdit here, so closing does not itself
  // submit a half-typed name.
  if (inputField) inputField->focused = false;
  eng::CompRef<LeaderBoard> self(this);
  auto done = [self] {
    LeaderBoard* me = self.get();
    if (!me || !me->hiding_) return;  // opened again meanwhile
    me->hiding_ = false;
    if (me->imageShadow) me->imageShadow->gameObject->SetActive(false);
    SetShown(me->Frame, false);
    SetShown(me->loadingObject, false);
    SetShown(me->noti, false);
    // The earlier popup becomes current only when the pulse has ended; until then the id is left
    // as it was.
    Data::idPopup = me->idPopupPre;
  };
  if (Frame && Frame->ActiveInHierarchy())
    eng::tween::PulseFromRest(Frame.get()).OnComplete(done);
  else
    done();
}

void LeaderBoard::OKRename() {
  if (!inputField) return;
  const std::string text = inputField->text;
  const std::string current = Data::namePlayer.value_or("");
  // The minimum counts characters, not bytes. A name that is too short is discarded and the field
  // goes back to what ShowInputName would put there.
  if (CodePoints(text) < kNameMinimum) {
    inputField->text = IsGenerated(current) ? std::string() : current;
    return;
  }
  if (text == current) return;  // nothing changed: nothing to fetch again
  Data::namePlayer = text;
  // Saved as well as set in Data, because FillOwnLine prefers the saved name and would otherwise
  // go on showing the old one.
  if (plat::Preferences* p = plat::Current().preferences) {
    p->SetString(Data::KEY_NAME_PLAYER, text);
    p->Save();
  }
  plat::Log("leaderboard: renamed to " + text);
  // The reset must come before the request. It raises the epoch, and a request sent earlier would
  // have its own reply dropped; it also returns the page to 0 before the address is built.
  ResetData();
  port::DataServer::Any().Request(2, true);
}

void LeaderBoard::ResetData() {
  // Sends the next set of tables through RefeshAgainData, which reuses a list that is already
  // built.
  Data::IS_CLICKED = true;
  loaded_ = false;
  for (RankTable& r : Data::listRanks) r = RankTable{};
  // Every table may have further pages again until a short page or a short table says otherwise.
  Data::listLoadMore = {true, true, true};
  Data::listPageMore = {0, 0, 0};
  // Replies to what was asked before are of no use now.
  if (DataServer::instance) DataServer::instance->DropPanelReplies();
  // The load's reply is dropped with the others, so nothing else would return the load-more row to
  // idle.
  if (auto* list = ClickAndLoadMoreDemoScript::instance.get()) list->CancelLoadMore();
}
