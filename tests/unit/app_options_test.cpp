// The command line and the input script: what is accepted and the one-line errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/app.h"

namespace {

// One call mixes the spellings: a value in the next argument, a value after an equals sign as in
// --frames=90, and bare switches such as --headless that take no value.
TEST(AppOptionsTest, AcceptsEveryOptionInBothForms) {
  app::Options o;
  std::string error;
  ASSERT_TRUE(app::ParseOptions({"--headless", "--size", "1080x2400", "--frames=90", "--seed", "7", "--data-dir", "/tmp/x",
                                 "--script", "s.txt", "--screenshot", "out.png", "--mode", "13", "--skip-tutorials"},
                                o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.width, 1080);
  EXPECT_EQ(o.height, 2400);
  EXPECT_EQ(o.frames, 90);
  // The seed is optional, so its presence is asserted first. Reading it while unset would be
  // undefined, and ASSERT ends the test before that.
  ASSERT_TRUE(o.seed.has_value());
  EXPECT_EQ(*o.seed, 7u);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.scriptFile, "s.txt");
  EXPECT_EQ(o.screenshot, "out.png");
  EXPECT_EQ(o.mode, 13);
  EXPECT_TRUE(o.skipTutorials);
}

// Each case pairs an argument list with a fragment its message must contain. The fragment names
// the option at fault, so a refusal for some unrelated reason does not pass.
TEST(AppOptionsTest, RejectsBadOptionsWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  // Modes 7 and 14 sit just outside the accepted range, while 13 is taken in the test above. A
  // switch given a value, as in --headless=yes, is reported as an unknown option rather than as a
  // bad value.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--size", "720"}, "--size"},
      {{"--size", "0x100"}, "--size"},
      {{"--size", "720x1280x3"}, "--size"},
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "ten"}, "--frames"},
      {{"--frames"}, "--frames needs a value"},
      {{"--seed", "-1"}, "--seed"},
      {{"--screenshot", "out.jpg"}, "--screenshot"},
      {{"--data-dir", ""}, "--data-dir"},
      {{"--headless=yes"}, "unknown option"},
      {{"--mode", "7"}, "--mode"},
      {{"--mode", "14"}, "--mode"},
      {{"--skip-tutorials=1"}, "unknown option"},
  };
  // Options and error are new for each case, so a message left by an earlier case cannot satisfy a
  // later one.
  for (const Case& c : cases) {
    app::Options o;
    std::string error;
    EXPECT_FALSE(app::ParseOptions(c.args, o, error)) << c.args[0];
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// The script has nine lines, of which two are comments and one is blank, so six events remain. One
// event line ends in CRLF to show that the CR does not stick to the last number.
TEST(AppOptionsTest, ScriptsParseEventsAndSkipComments) {
  std::vector<app::ScriptEvent> ev;
  std::string error;
  ASSERT_TRUE(app::ParseScript("# a tap\n10 down 360 640\r\n\n12 move 361.5 641\n14 up 362 642\n20 back\n30 pause\n"
                               "31 resume\n   # indented comment\n",
                               ev, error))
      << error;
  // The count is asserted because the lines below index ev without checking.
  ASSERT_EQ(ev.size(), 6u);
  EXPECT_EQ(ev[0].frame, 10);
  EXPECT_EQ(ev[0].kind, app::ScriptEvent::Kind::Down);
  EXPECT_FLOAT_EQ(ev[1].x, 361.5f);
  EXPECT_EQ(ev[2].kind, app::ScriptEvent::Kind::Up);
  EXPECT_EQ(ev[3].kind, app::ScriptEvent::Kind::Back);
  EXPECT_EQ(ev[4].kind, app::ScriptEvent::Kind::Pause);
  EXPECT_EQ(ev[5].kind, app::ScriptEvent::Kind::Resume);
}

// An advert event is two words after the frame number. The second line separates them with a tab
// and two spaces, so the parser cannot rely on the single text "ad close".
TEST(AppOptionsTest, ScriptsTellTheAdvertOnScreenToPlayToItsEndOrToClose) {
  std::vector<app::ScriptEvent> ev;
  std::string error;
  ASSERT_TRUE(app::ParseScript("5 ad watch\n6\tad  close\r\n", ev, error)) << error;
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].frame, 5);
  EXPECT_EQ(ev[0].kind, app::ScriptEvent::Kind::AdWatch);
  EXPECT_EQ(ev[1].frame, 6);
  EXPECT_EQ(ev[1].kind, app::ScriptEvent::Kind::AdClose);
  // The second word is required, must be one of the two known ones, is matched with its case, and
  // may not be followed by anything.
  for (const char* text : {"1 ad\n", "1 ad skip\n", "1 ad watch now\n", "1 ad WATCH\n"}) {
    EXPECT_FALSE(app::ParseScript(text, ev, error)) << text;
    EXPECT_NE(error.find("'ad' wants 'watch' or 'close'"), std::string::npos) << error;
    // ev still holds the two events of the successful parse when the first bad text comes in, so
    // this also proves that a failed parse empties the list it was given.
    EXPECT_TRUE(ev.empty());
  }
}

TEST(AppOptionsTest, ABadScriptLineIsNamed) {
  // Frame 0 is refused although frame 1 is accepted elsewhere, and back takes no further words. In
  // the last case the comment and the empty line are counted, which puts the bad line third.
  const std::pair<std::string, std::string> cases[] = {
      {"1 down 1 2\nx down 1 2\n", "line 2"},
      {"1 down 1\n", "line 1"},
      {"1 tap 1 2\n", "unknown event 'tap'"},
      {"1 back now\n", "line 1"},
      {"0 back\n", "line 1"},
      {"# ok\n\n5 up a b\n", "line 3"},
  };
  for (auto& [text, mention] : cases) {
    std::vector<app::ScriptEvent> ev;
    std::string error;
    EXPECT_FALSE(app::ParseScript(text, ev, error)) << text;
    EXPECT_NE(error.find(mention), std::string::npos) << error;
  }
}

// Every blank character separates words, and a line of blanks alone is a blank line: a form
// feed, a vertical tab or the stray CR of a CR CR LF line end must not reach the parser as a word.
TEST(AppOptionsTest, ScriptLinesOfAnyBlanksAreBlankAndAnyBlankSeparatesWords) {
  const std::vector<std::string> blankLines = {"\f", "\v", "\r", "\r\r", " \t\f\v\r ", "\f# comment"};
  for (const std::string& blank : blankLines) {
    // The blank line in the middle ends in LF or CRLF, the last one in either or in nothing.
    for (const std::string& end : {std::string("\n"), std::string("\r\n"), std::string()}) {
      // The middle blank line needs an end of its own even when the last has none. Without it "\f#
      // comment" would run on into the next event and swallow it as part of the comment.
      const std::string middleEnd = end.empty() ? "\n" : end;
      // The first event ends in CR CR LF. The second has a vertical tab before it and a form feed,
      // a tab and a CR between its words, and must still read as frame 4, up, at (5, 6).
      const std::string text = "3 down 1 2\r\r\n" + blank + middleEnd + "\v4\fup\t5\r6\f\n" + blank + end;
      std::vector<app::ScriptEvent> ev;
      std::string error;
      // PrintToString writes control characters as escapes, so a failure shows which blank caused
      // it.
      ASSERT_TRUE(app::ParseScript(text, ev, error)) << testing::PrintToString(text) << ": " << error;
      ASSERT_EQ(ev.size(), 2u) << testing::PrintToString(text);
      EXPECT_EQ(ev[0].frame, 3);
      EXPECT_EQ(ev[0].kind, app::ScriptEvent::Kind::Down);
      EXPECT_EQ(ev[1].frame, 4);
      EXPECT_EQ(ev[1].kind, app::ScriptEvent::Kind::Up);
      EXPECT_FLOAT_EQ(ev[1].x, 5.f);
      EXPECT_FLOAT_EQ(ev[1].y, 6.f);
    }
  }
}

TEST(AppOptionsTest, ScriptErrorsCountLinesAcrossBlankLinesAndQuoteTheLineWithoutItsBlanks) {
  std::vector<app::ScriptEvent> ev;
  std::string error;
  // The lines are 1 back, a form feed, a vertical tab, a lone CR and then 2 hop, which makes the
  // bad line the fifth. The valid first line must not survive in ev.
  EXPECT_FALSE(app::ParseScript("1 back\n\f\n\v\r\n\r\r\n2 hop\r\r\n3 back\n", ev, error));
  EXPECT_NE(error.find("line 5"), std::string::npos) << error;
  EXPECT_NE(error.find("'2 hop'"), std::string::npos) << error;
  EXPECT_EQ(error.find('\r'), std::string::npos) << testing::PrintToString(error);
  EXPECT_TRUE(ev.empty());
}

TEST(AppOptionsTest, ScriptCoordinatesMustBeFiniteNumbers) {
  // 1e39 is beyond the largest float, about 3.4e38, so it would turn infinite when narrowed. The
  // words nan and inf and the hexadecimal 0x10 are forms the C library's number parsing accepts,
  // so they need refusing separately.
  for (const char* text : {"1 down 1e39 2\n", "1 down 1 -1e39\n", "1 move nan 2\n", "1 up 1 inf\n", "1 up 0x10 2\n"}) {
    std::vector<app::ScriptEvent> ev;
    std::string error;
    EXPECT_FALSE(app::ParseScript(text, ev, error)) << text;
    EXPECT_NE(error.find("X and Y must be numbers"), std::string::npos) << error;
  }
}

// A headless run without --frames lasts a second past the latest event, whatever the order of
// the lines, and an event at the last countable frame neither overflows nor ends the run early.
TEST(AppOptionsTest, AHeadlessRunLastsASecondPastTheScriptsLatestEvent) {
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  struct Case {
    std::string script;
    int64_t frames;
  };
  // A second is 60 frames and the shortest run is 120: an event at 10 gives 70 and is raised to
  // 120, one at 100 gives 160. The latest event counts, not the last line, so 500 before 200 gives
  // 560. At kMost - 60 the sum just fits, and beyond that it stays at kMost.
  const std::vector<Case> cases = {
      {"", 120},
      {"10 back\n", 120},
      {"100 back\n", 160},
      {"500 down 1 1\n200 up 1 1\n", 560},
      {"30 back\n900 pause\n40 resume\n", 960},
      {std::to_string(kMost - 61) + " back\n", kMost - 1},
      {std::to_string(kMost - 60) + " back\n", kMost},
      {"9223372036854775807 back\n", kMost},
      {"5 back\n9223372036854775807 down 1 1\n7 up 1 1\n", kMost},
  };
  for (const Case& c : cases) {
    std::vector<app::ScriptEvent> ev;
    std::string error;
    ASSERT_TRUE(app::ParseScript(c.script, ev, error)) << error;
    EXPECT_EQ(app::HeadlessRunFrames(ev), c.frames) << c.script;
  }
}

TEST(AppOptionsTest, AFrameNumberBeyondInt64IsABadLine) {
  std::vector<app::ScriptEvent> ev;
  std::string error;
  // The number is one more than the largest int64_t, which the test above accepts as a frame.
  EXPECT_FALSE(app::ParseScript("1 back\n9223372036854775808 back\n", ev, error));
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  EXPECT_NE(error.find("frame number"), std::string::npos) << error;
}

}  // namespace

namespace {

TEST(AppFrameTest, MeasuredFrameTimesAreUsedButAStallIsCapped) {
  // A measured time passes through up to 0.1 s, so 5 s becomes 0.1. Zero, negative and NaN times
  // give a sixtieth of a second instead; NaN fails every ordered comparison, so a range check has
  // to be written with it in mind.
  const std::pair<double, float> cases[] = {
      {1.0 / 120, 1.f / 120}, {1.0 / 30, 1.f / 30}, {0.1, 0.1f}, {5.0, 0.1f},  // a hidden page, a stop
      {0.0, 1.f / 60},        {-1.0, 1.f / 60},     {std::nan(""), 1.f / 60},
  };
  for (auto [measured, step] : cases) EXPECT_FLOAT_EQ(app::ClampFrameTime(measured), step) << measured;
}

}  // namespace

// "FRAME text STRING" types the rest of the line: blanks inside it are kept, the line's own
// end (LF, CRLF, trailing blanks) is not, and any UTF-8 passes through as it is.
TEST(AppOptionsTest, ScriptTextLinesTypeTheRestOfTheLine) {
  // Blanks between the keyword and the text are dropped, while the tab inside "a\tb" stays. Only
  // the first text is the keyword, and a # after it is typed rather than starting a comment.
  const std::pair<std::string, std::string> cases[] = {
      {"7 text Ann\n", "Ann"},
      {"7 text  Zo\xC3\xAB & Co = #1\r\n", "Zo\xC3\xAB & Co = #1"},
      {"7\ttext\ta\tb  \n", "a\tb"},
      {"7 text text\n", "text"},
      {"7 text #hash\n", "#hash"},
  };
  for (const auto& [line, typed] : cases) {
    std::vector<app::ScriptEvent> ev;
    std::string error;
    // An ordinary event goes first, so the typed line is the second one and must not disturb what
    // came before it.
    ASSERT_TRUE(app::ParseScript("1 down 5 5\n" + line, ev, error)) << testing::PrintToString(line) << ": " << error;
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[1].frame, 7);
    EXPECT_EQ(ev[1].kind, app::ScriptEvent::Kind::Text);
    EXPECT_EQ(ev[1].text, typed) << testing::PrintToString(line);
  }
  // Trailing blanks do not count as text, so a line holding only them after the keyword fails like
  // one that ends there.
  for (const char* bad : {"3 text\n", "3 text   \r\n"}) {
    std::vector<app::ScriptEvent> ev;
    std::string error;
    EXPECT_FALSE(app::ParseScript(bad, ev, error)) << bad;
    EXPECT_NE(error.find("'text' wants the text to type"), std::string::npos) << error;
  }
}
