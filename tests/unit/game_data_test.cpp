// The saved-game record's JSON text: exact pretty-printed form, member order, round trips,
// layouts a reader must accept and texts it must refuse.
#include "play/game_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// Sample and kSampleText describe one and the same record, so a change to either needs the
// matching change in the other. The values are mostly different from one another, which makes two
// swapped members show up as a mismatch. 37.5 has an exact binary form, so it survives the trip
// through text without rounding.
GameData Sample() {
  GameData d;
  d.score = 1234;
  d.countRotate = 2;
  d.countLoad = 3;
  d.countStep = 4;
  d.countTimeLeft = 37.5f;
  d.isSaveMe = true;
  d.cells = {CellData(0, 1, 2, 1, 0, 0), CellData(7, 6, 5, 3, 9, 0)};
  d.blocks = {BlockData(3, 0, -1, 4), BlockData(12, 2, 1, 0)};
  return d;
}

// The raw string begins straight after its opening parenthesis and ends at the closing brace, so
// the expected text has no leading or trailing newline. Its indentation is part of what is
// compared.
const char* kSampleText = R"({
    "score": 1234,
    "countRotate": 2,
    "countLoad": 3,
    "countStep": 4,
    "countTimeLeft": 37.5,
    "isSaveMe": true,
    "cells": [
        {
            "i": 0,
            "j": 1,
            "idSprite": 2,
            "status": 1,
            "count": 0,
            "addTime": 0
        },
        {
            "i": 7,
            "j": 6,
            "idSprite": 5,
            "status": 3,
            "count": 9,
            "addTime": 0
        }
    ],
    "blocks": [
        {
            "id": 3,
            "idPosInBot": 0,
            "idParentStar": -1,
            "idTypeJewel": 4
        },
        {
            "id": 12,
            "idPosInBot": 2,
            "idParentStar": 1,
            "idTypeJewel": 0
        }
    ]
})";

TEST(GameDataJson, WritesMembersInFieldOrderPrettyPrinted) { EXPECT_EQ(ToJson(Sample()), kSampleText); }

// Zero seconds must still print with a fraction, as 0.0, and an empty list stays on one line
// instead of opening a block.
TEST(GameDataJson, EmptyRecordHasEveryMemberAndEmptyLists) {
  EXPECT_EQ(ToJson(GameData{}), R"({
    "score": 0,
    "countRotate": 0,
    "countLoad": 0,
    "countStep": 0,
    "countTimeLeft": 0.0,
    "isSaveMe": false,
    "cells": [],
    "blocks": []
})");
}

TEST(GameDataJson, SecondsLeftPrintAsTheShortestDecimal) {
  // The comma at the end of each expected text matters. 0.1f widened to a double prints as
  // 0.10000000149011612, which contains "0.1" but not "0.1,", so a plain widening would fail here.
  struct Case {
    float seconds;
    const char* text;
  };
  for (const Case& c : {Case{0.1f, "\"countTimeLeft\": 0.1,"}, Case{119.9f, "\"countTimeLeft\": 119.9,"},
                        Case{120.f, "\"countTimeLeft\": 120.0,"}, Case{2.25f, "\"countTimeLeft\": 2.25,"}}) {
    GameData d;
    d.countTimeLeft = c.seconds;
    const std::string text = ToJson(d);
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    auto back = FromJson(text);
    ASSERT_TRUE(back.has_value());
    // Exact comparison is intended: the short decimal has to name the very same float when it is
    // read back.
    EXPECT_EQ(back->countTimeLeft, c.seconds);
  }
}

// The record as a JSON library writes it with members in insertion order and four-space
// indents: the text ToJson must give byte for byte. The seconds left are the number that
// written names (the shortest decimal of the float is checked above), written by the library.
std::string LibraryText(const GameData& d, const std::string& written) {
  using OJson = nlohmann::ordered_json;
  // ordered_json keeps members in the order they are added, while the plain json type sorts them
  // by name. The assignments below therefore have to follow the field order of the record.
  OJson root = OJson::object();
  root["score"] = d.score;
  root["countRotate"] = d.countRotate;
  root["countLoad"] = d.countLoad;
  root["countStep"] = d.countStep;
  const std::string member = "\"countTimeLeft\": ";
  const size_t at = written.find(member);
  // This sentence can never equal a JSON record, so a missing member fails the caller's comparison
  // with a readable message.
  if (at == std::string::npos) return "(no seconds left in the text)";
  // strtod stops at the comma after the number. Assigning the float itself would widen it, and the
  // library would then print 0.10000000149011612 for 0.1f. Reading the written decimal as a double
  // lets the library print that short decimal again.
  root["countTimeLeft"] = std::strtod(written.c_str() + at + member.size(), nullptr);
  root["isSaveMe"] = d.isSaveMe;
  OJson cells = OJson::array();
  // A braced list of pairs that each start with a string becomes a JSON object, so each push_back
  // adds one object with its members in the order listed.
  for (const CellData& c : d.cells)
    cells.push_back({{"i", c.i}, {"j", c.j}, {"idSprite", c.idSprite}, {"status", c.status}, {"count", c.count}, {"addTime", c.addTime}});
  // The array is stored even when the loop added nothing, which gives [] instead of leaving the
  // member out.
  root["cells"] = std::move(cells);
  OJson blocks = OJson::array();
  for (const BlockData& b : d.blocks)
    blocks.push_back({{"id", b.id}, {"idPosInBot", b.idPosInBot}, {"idParentStar", b.idParentStar}, {"idTypeJewel", b.idTypeJewel}});
  root["blocks"] = std::move(blocks);
  return root.dump(4);
}

TEST(GameDataJson, WritesWhatTheLibraryWritesForAnyRecord) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  std::vector<GameData> records;
  records.push_back(GameData{});
  records.push_back(Sample());
  {
    GameData d;  // cells only, extreme numbers
    d.score = kMax;
    d.countRotate = kMin;
    d.countLoad = -1;
    d.countStep = 1000000;
    d.countTimeLeft = -0.5f;
    d.cells = {CellData(kMin, kMax, -3, 0, 12, 5)};
    records.push_back(d);
  }
  {
    GameData d;  // pieces only, many of them, odd seconds
    // This is the largest finite float, so its text must not round up to something that no longer
    // fits when it is read back.
    d.countTimeLeft = 3.4028235e+38f;
    // The first piece is (0, 0, -1, 0) and the last, at k = 11, is (33, 2, 10, 5), so ids of one
    // and two digits and a negative parent all appear.
    for (int k = 0; k < 12; ++k) d.blocks.emplace_back(k * 3, k % 3, k - 1, k % 6);
    records.push_back(d);
  }
  {
    GameData d;  // a whole board, and seconds that do not stay finite
    // JSON has no way to write infinity. The comparison below holds only if ToJson puts a finite
    // number in its place, since the library would print null for a value that is not finite.
    d.countTimeLeft = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 10; ++j) d.cells.emplace_back(i, j, (i + j) % 7, i % 4, j, (i * j) % 3);
    d.blocks = {BlockData(44, 2, 3, 5)};
    records.push_back(d);
  }
  for (const GameData& d : records) {
    const std::string text = ToJson(d);
    EXPECT_EQ(text, LibraryText(d, text));
    auto back = FromJson(text);
    ASSERT_TRUE(back.has_value()) << text;
    // The texts are compared instead of the records, because the infinite seconds of the last
    // record cannot come back equal to what went in.
    EXPECT_EQ(ToJson(*back), text);
  }
}

TEST(GameDataJson, RoundTripsExactly) {
  auto back = FromJson(kSampleText);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, Sample());
  EXPECT_EQ(ToJson(*back), kSampleText);
}

TEST(GameDataJson, ReadsAnyLayoutAndMemberOrder) {
  // The adjacent raw strings join into one line. Lists and members come in the reverse of the
  // written order, and the objects inside a list differ in order among themselves, so a reader
  // that relies on position would fail.
  const std::string compact =
      R"({"blocks":[{"idTypeJewel":4,"idParentStar":-1,"idPosInBot":0,"id":3},)"
      R"({"id":12,"idPosInBot":2,"idParentStar":1,"idTypeJewel":0}],"isSaveMe":true,)"
      R"("cells":[{"i":0,"j":1,"idSprite":2,"status":1,"count":0,"addTime":0},)"
      R"({"addTime":0,"count":9,"status":3,"idSprite":5,"j":6,"i":7}],)"
      R"("countTimeLeft":37.5,"countStep":4,"countLoad":3,"countRotate":2,"score":1234})";
  auto back = FromJson(compact);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, Sample());
}

TEST(GameDataJson, MissingMembersKeepTheirDefaults) {
  auto back = FromJson(R"({"score": 50, "blocks": [{"id": 7}], "cells": [{"i": 2, "j": 3}]})");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->score, 50);
  EXPECT_EQ(back->countTimeLeft, 0.f);
  EXPECT_FALSE(back->isSaveMe);
  ASSERT_EQ(back->blocks.size(), 1u);
  // A missing idParentStar becomes -1, not 0, so the reader must start from the defaults of
  // BlockData instead of zeroing the fields.
  EXPECT_EQ(back->blocks[0], BlockData(7, 0, -1, 0));
  ASSERT_EQ(back->cells.size(), 1u);
  EXPECT_EQ(back->cells[0], CellData(2, 3, 0, 0, 0, 0));
  // An integer-valued count of seconds written without a fraction reads as a number too.
  auto seconds = FromJson(R"({"countTimeLeft": 60})");
  ASSERT_TRUE(seconds.has_value());
  EXPECT_EQ(seconds->countTimeLeft, 60.f);
}

TEST(GameDataJson, RefusesTextsThatAreNotARecord) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // The first five fail as a whole text, and the others must name the member at fault. 2147483648
  // and -2147483649 lie one step outside the int range, and 1e300 fits a double but not a float.
  // No conversion is made between numbers, strings and booleans. A bad field inside a list item is
  // reported by its own name, such as "i", while an item that is not an object is reported by the
  // list's name.
  const std::vector<Case> cases = {
      {"", "not JSON"},
      {"{\"score\": 12", "not JSON"},
      {"garbage", "not JSON"},
      {"[1, 2, 3]", "not a JSON object"},
      {"42", "not a JSON object"},
      {R"({"score": "12"})", "\"score\""},
      {R"({"score": 1.5})", "\"score\""},
      {R"({"score": 2147483648})", "\"score\""},
      {R"({"countStep": -2147483649})", "\"countStep\""},
      {R"({"countTimeLeft": "ten"})", "\"countTimeLeft\""},
      {R"({"countTimeLeft": 1e300})", "\"countTimeLeft\""},
      {R"({"isSaveMe": 1})", "\"isSaveMe\""},
      {R"({"cells": {"i": 0}})", "\"cells\""},
      {R"({"cells": [1, 2]})", "\"cells\""},
      {R"({"cells": [{"i": "0", "j": 0}]})", "\"i\""},
      {R"({"blocks": "none"})", "\"blocks\""},
      {R"({"blocks": [{"id": 3.5}]})", "\"id\""},
      {R"({"blocks": [{"id": 3, "idPosInBot": true}]})", "\"idPosInBot\""},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(FromJson(c.text, &why).has_value()) << c.text;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << " -> " << why;
  }
}

TEST(GameDataJson, ATextThatIsNotJsonIsRefusedSayingWhatAndWhere) {
  struct Case {
    std::string text;
    const char* what;
  };
  // Offsets count bytes from zero. In the first text the digits 1 and 2 are bytes 10 and 11, so
  // the text ends at byte 12. In 012 the number is over after its leading zero, which puts the
  // complaint on the 1 at byte 11. A number too large is reported where it starts. Byte 256 is the
  // 257th opening bracket. The "name" cases show that strings are checked even under a member the
  // record does not have.
  const std::vector<Case> cases = {
      {"{\"score\": 12", "end of text in an object at byte 12"},
      {"{\"score\": 12,}", "member name in quotes at byte 13"},
      {"{\"score\": 012}", "',' or '}' in an object at byte 11"},
      {"{\"countTimeLeft\": 1e999}", "too large for a double at byte 18"},
      {"{\"cells\": []} []", "text after the value at byte 14"},
      {"{\"name\": \"\\ud800\"}", "surrogate"},
      {"{\"name\": \"\xc3\"}", "not UTF-8"},
      {std::string(300, '[') + std::string(300, ']'), "nested too deep at byte 256"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(FromJson(c.text, &why).has_value()) << c.text;
    // rfind with start position 0 can match only at the beginning, so this checks that the message
    // starts with these words.
    EXPECT_EQ(why.rfind("not JSON", 0), 0u) << why;
    EXPECT_NE(why.find(c.what), std::string::npos) << c.text << " -> " << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
  }
  // A record followed by the zeros of a file cut short is the record.
  const std::string padded = std::string(kSampleText) + std::string(64, '\0');
  // The std::string carries its length, so the 64 zero bytes reach the reader as part of the text.
  auto back = FromJson(padded);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, Sample());
}

TEST(GameDataJson, ExtremeButValidIntegersAreKept) {
  auto back = FromJson(R"({"score": 2147483647, "countStep": -2147483648})");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->score, 2147483647);
  // The lowest int is written as a subtraction because 2147483648 does not fit an int, and
  // negating it would give a wider type.
  EXPECT_EQ(back->countStep, -2147483647 - 1);
}

}  // namespace
