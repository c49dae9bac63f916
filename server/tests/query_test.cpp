// The query parser: decoding, every field's checks, and a bounded randomized run.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "query.h"
#include "support.h"

namespace {

// Checks the query parser alone, without a server. A full, valid query is the base: it must parse
// field by field, and the randomized test edits it. The other tests pass short queries with only
// the field at stake, which works because the parser treats an absent field as unset and not as an
// error. Refusals are judged by a word in the error text.
const std::string kGood =
    "ime=ID&name_game=Zumbar2Kt0808&mode_game=Zumbar2Kt0808&score=120&player_name=Player734"
    "&avt=0&take=10&page=0&type=0&around=4";

TEST(Query, TheGamesQueryParses) {
  lb::ParseResult r = lb::ParseQuery(kGood);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(*r.query.ime, "ID");
  EXPECT_EQ(*r.query.nameGame, "Zumbar2Kt0808");
  EXPECT_EQ(*r.query.score, 120);
  EXPECT_EQ(*r.query.playerName, "Player734");
  EXPECT_EQ(*r.query.avt, 0);
  EXPECT_EQ(*r.query.take, 10);
  EXPECT_EQ(*r.query.page, 0);
  EXPECT_EQ(*r.query.type, 0);
  EXPECT_EQ(*r.query.around, 4);
}

TEST(Query, DecodesNamesExactly) {
  // A plus decodes to a space and %2B to a plus, and hex digits may be of either case. The
  // expected values spell out UTF-8 bytes, so the comparison does not depend on the source
  // encoding.
  struct {
    const char* encoded;
    const char* decoded;
  } cases[] = {
      {"Tom%20%26%20Jerry%3D%231", "Tom & Jerry=#1"},
      {"a+b", "a b"},
      {"a%2Bb", "a+b"},
      {"%C3%A9t%C3%A9", "\xC3\xA9t\xC3\xA9"},
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"%D7%A2%D7%91", "\xD7\xA2\xD7\x91"},
      {"%22q%22%5C", "\"q\"\\"},
      {"%e2%80%ae", "\xE2\x80\xAE"},  // right-to-left override: a format character, kept
  };
  for (auto& c : cases) {
    lb::ParseResult r = lb::ParseQuery(std::string("player_name=") + c.encoded);
    ASSERT_TRUE(r.ok()) << c.encoded << ": " << r.error;
    EXPECT_EQ(*r.query.playerName, c.decoded) << c.encoded;
  }
}

TEST(Query, RefusesBadFields) {
  // `errorHas` is a piece of the message, usually the field name, so the wording may change as
  // long as it still tells what was wrong.
  struct {
    std::string query;
    const char* errorHas;
  } cases[] = {
      {"score=12a", "score"},
      {"score=", "score"},
      {"score=-1", "score"},
      {"score=1000000001", "score"},
      {"score=99999999999999999999999999", "score"},
      {"score=1.5", "score"},
      {"score=+1", "score"},
      {"take=0", "take"},
      {"take=51", "take"},
      {"page=-1", "page"},
      {"page=10001", "page"},
      {"type=3", "type"},
      {"type=-1", "type"},
      {"avt=x", "avt"},
      {"around=x", "around"},
      {"name_game=Zumbar2Kt9999", "board"},
      {"name_game=", "board"},
      {"ime=" + std::string(129, 'a'), "ime"},
      {"ime=", "ime"},
      {"player_name=" + std::string(65, 'a'), "player_name"},
      {"player_name=", "player_name"},
      {"player_name=%FF", "UTF-8"},
      {"player_name=%C0%AF", "UTF-8"},        // overlong '/'
      {"player_name=%ED%A0%80", "UTF-8"},     // a surrogate
      {"player_name=%F4%90%80%80", "UTF-8"},  // past U+10FFFF
      {"player_name=%E2%82", "UTF-8"},        // cut short
      {"player_name=a%01b", "control"},
      {"player_name=a%0Ab", "control"},
      {"player_name=a%7F", "control"},
      {"player_name=%C2%85", "control"},  // C1 next line
      {"ime=a%00b", "control"},
      {"player_name=%G1", "percent"},
      {"player_name=%4", "percent"},
      {"player_name=abc%", "percent"},
      {"score=1&score=2", "twice"},
      {"ime=a&ime=a", "twice"},
  };
  for (auto& c : cases) {
    lb::ParseResult r = lb::ParseQuery(c.query);
    EXPECT_FALSE(r.ok()) << c.query;
    // Catches a query refused for the wrong reason, which the check above would let pass.
    EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << c.query << " -> " << r.error;
  }
}

TEST(Query, AcceptsEdgesOfEveryRange) {
  lb::ParseResult r = lb::ParseQuery(
      "score=1000000000&take=50&page=10000&type=2&player_name=" + std::string(64, 'x') +
      "&ime=" + std::string(128, 'i'));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(*r.query.score, 1'000'000'000);
  EXPECT_EQ(*r.query.take, 50);
  EXPECT_EQ(*r.query.page, 10'000);
  // 64 characters of 4 bytes each are within the limit; a 65th is not.
  std::string emoji;
  // One emoji is 12 characters when encoded and 4 bytes when decoded. 64 of them make 256 bytes,
  // so the limit of 64 must count characters.
  for (int i = 0; i < 64; ++i) emoji += "%F0%9F%98%80";
  EXPECT_TRUE(lb::ParseQuery("player_name=" + emoji).ok());
  EXPECT_FALSE(lb::ParseQuery("player_name=" + emoji + "%F0%9F%98%80").ok());
  EXPECT_TRUE(lb::ParseQuery("score=0&take=1&page=0&type=0").ok());
}

TEST(Query, UnknownAndEmptyPartsAreIgnored) {
  // Empty parts, an unknown key and a name without "=" are skipped, and the score among them is
  // still found.
  lb::ParseResult r = lb::ParseQuery("&&foo=bar&score=5&&x&");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(*r.query.score, 5);
  EXPECT_FALSE(r.query.ime.has_value());
  std::string many;
  for (int i = 0; i < 40; ++i) many += lbtest::Num("x", i) + "=1&";
  // Each of these fields would be ignored on its own; forty together are too many and the whole
  // query is refused.
  EXPECT_FALSE(lb::ParseQuery(many).ok());
}

// Random bytes, and random edits of a good query: the parser must never crash, and what it
// accepts must be within bounds. Bounded: a fixed seed and count.
TEST(Query, RandomizedInputsStayWithinBounds) {
  std::mt19937 rng(1234);
  // Besides separators and hex digits it holds lead and continuation bytes of UTF-8, a byte that
  // is never valid there and a control character.
  const std::string alphabet = "=&%+#?0123456789abcdefABCDEF\x80\xC2\xC3\xE2\xF0\xFF\x01 ";
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string s;
    // Even rounds send up to 63 random bytes; odd rounds make one to four edits to the good query,
    // which stays close enough to be accepted at times.
    if (i % 2 == 0) {
      int n = static_cast<int>(rng() % 64);
      for (int k = 0; k < n; ++k) s.push_back(alphabet[rng() % alphabet.size()]);
    } else {
      s = kGood;
      int edits = 1 + static_cast<int>(rng() % 4);
      for (int k = 0; k < edits; ++k) {
        // May be one past the end: an insert then appends, while erase and replace do nothing.
        size_t at = rng() % (s.size() + 1);
        switch (rng() % 3) {
          case 0: s.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
          case 1: if (at < s.size()) s.erase(at, 1); break;
          default: if (at < s.size()) s[at] = alphabet[rng() % alphabet.size()]; break;
        }
      }
    }
    lb::ParseResult r = lb::ParseQuery(s);
    if (!r.ok()) continue;
    ++accepted;
    const lb::Query& q = r.query;
    // An absent field passes; only a value that is present has to be in range.
    ASSERT_TRUE(!q.score || (*q.score >= 0 && *q.score <= lb::Limits::kMaxScore)) << s;
    ASSERT_TRUE(!q.take || (*q.take >= 1 && *q.take <= lb::Limits::kMaxTake)) << s;
    ASSERT_TRUE(!q.page || (*q.page >= 0 && *q.page <= lb::Limits::kMaxPage)) << s;
    ASSERT_TRUE(!q.type || (*q.type >= 0 && *q.type <= 2)) << s;
    ASSERT_TRUE(!q.nameGame || lb::IsKnownBoard(*q.nameGame)) << s;
    for (const auto* t : {&q.ime, &q.playerName}) {
      // `t` points to an optional, so *t asks whether the field is there and **t is its text.
      ASSERT_TRUE(!*t || (lb::IsUtf8(**t) && !lb::HasControl(**t))) << s;
    }
  }
  // Both sides of the parser were exercised.
  EXPECT_GT(accepted, 100);
  // If either bound fails, the loop has tested only refusals or only acceptances and proves
  // little.
  EXPECT_LT(accepted, 20000);
}

}  // namespace
