// The leaderboard panel's row data and number format, on their own.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "leaderboard/leader_board.h"

namespace {

// 999 and 1000 sit on either side of the first comma. The minus sign is not a digit to group, so
// -1234 gives "-1,234". LLONG_MIN has no positive counterpart in long long, so a formatter that
// simply negated its input would overflow on it.
TEST(FormatN0Test, GroupsDigitsInThreesWithCommas) {
  const std::pair<long long, std::string> cases[] = {
      {0, "0"},           {7, "7"},         {999, "999"},       {1000, "1,000"},
      {12345, "12,345"},  {-5, "-5"},       {-1234, "-1,234"},  {1000000, "1,000,000"},
      {INT_MAX, "2,147,483,647"},           {LLONG_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatN0(value), text) << value;
}

class DataSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::E().Reset();
    // The paging flags are static and outlive a test, so they are set again each time. Index 1 is
    // the middle of three tables, which shows up a change to a neighbour on either side.
    Data::TYPE_RANK = 1;
    Data::listLoadMore = {true, true, true};
    Data::listPageMore = {0, 0, 0};
    eng::Object* o = eng::CreateObject("source");
    source = o->AddComponent<LeaderBoardDataSource>();
    for (size_t k = 0; k < 3; ++k) source->spriteObjArray[k] = eng::MakeTexture(2, 2, "medal" + std::to_string(k));
  }
  void TearDown() override { eng::E().Reset(); }
  // Names start again at P0 on each call, so rows of a second page are told apart by mId, not by
  // mName.
  static std::vector<RankPlayer> Players(int n, int score = 10) {
    std::vector<RankPlayer> out;
    for (int k = 0; k < n; ++k) out.push_back({"P" + std::to_string(k), score});
    return out;
  }
  LeaderBoardDataSource* source = nullptr;
};

TEST_F(DataSourceTest, AFirstPageNumbersItsRowsAndGivesTheFirstThreeTheirMedals) {
  source->DoRefreshDataSource(Players(5, -5));
  ASSERT_EQ(source->TotalItemCount(), 5);
  for (int i = 0; i < 5; ++i) {
    const LeaderBoardItemData* d = source->GetItemDataByIndex(i);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mId, i);
    EXPECT_EQ(d->mName, "P" + std::to_string(i));
    EXPECT_EQ(d->mScore, -5) << "the first page shows scores as received";
    EXPECT_EQ(d->mIcon, i < 3 ? source->spriteObjArray[static_cast<size_t>(i)] : nullptr) << i;
  }
  // Index 5 equals the row count, the first one past the end.
  for (int bad : {-1, 5, 100}) EXPECT_EQ(source->GetItemDataByIndex(bad), nullptr) << bad;
  source->DoRefreshDataSource({});
  EXPECT_EQ(source->TotalItemCount(), 0) << "a refresh replaces the rows";
}

// A further page: numbered on, no medals, negative scores as 0; a page of nine or fewer ends
// the selected table's paging; the waiting callback is told once.
TEST_F(DataSourceTest, AFurtherPageAppendsAndAShortOneEndsTheTable) {
  source->DoRefreshDataSource(Players(10));
  int told = 0;
  source->mOnLoadMoreFinished = [&told] { ++told; };
  source->DoLoadMoreDataSource(Players(10, -5));
  EXPECT_EQ(told, 1);
  EXPECT_EQ(source->TotalItemCount(), 20);
  EXPECT_EQ(source->GetItemDataByIndex(10)->mId, 10);
  EXPECT_EQ(source->GetItemDataByIndex(19)->mScore, 0);
  EXPECT_EQ(source->GetItemDataByIndex(12)->mIcon, nullptr);
  EXPECT_TRUE(Data::listLoadMore[1]);
  for (int n : {9, 0}) {
    // The flags are raised again for each size, so the drop at index 1 comes from this load and
    // not from the one before.
    Data::listLoadMore = {true, true, true};
    source->DoLoadMoreDataSource(Players(n));
    EXPECT_EQ(Data::listLoadMore, (std::array<bool, 3>{true, false, true})) << n;
  }
  EXPECT_EQ(told, 1) << "the callback was for one load only";
  // 20 rows, then 9, then none: the short page's rows are still added.
  EXPECT_EQ(source->TotalItemCount(), 29);
}

}  // namespace
