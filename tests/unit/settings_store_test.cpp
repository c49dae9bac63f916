// The settings store against a real settings file in a fresh temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/random.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "services/settings_store.h"
#include "support/awkward_files.h"

namespace {

// Fixture shared by the tests here. The store is reached through static calls, so its state
// outlives a test object; SetUp points it at a new folder and TearDown detaches it again. Log
// lines the store sends through the platform hook gather in `logs`, which lets a test check both
// what was warned about and that nothing was.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/plorvane-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    path = dir + "/settings.dat";
    // The hook captures this fixture and is set before Configure, so anything logged from then on
    // is caught. TearDown must clear it before the object is destroyed, or a later log call would
    // push into a dead vector.
    plat::Current().log = [this](const std::string& line) { logs.push_back(line); };
    SettingsStore::Configure(path);
  }
  // Undoes SetUp and any write failure a test has armed, so that neither reaches the next test.
  // The store is taken off the path before the folder is deleted.
  void TearDown() override {
    plat::files::testing::ClearFailure();
    SettingsStore::Configure("");
    plat::Current().log = nullptr;
    std::filesystem::remove_all(dir);
  }

  // Writes the file behind the store's back, replacing earlier content. A table that is already
  // loaded does not notice; a test has to call Reset or Configure for the new text to be read.
  // Binary mode keeps "\r\n" and lone "\r" as given.
  void WriteFile(const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good());
  }
  // Returns the raw bytes of the file. A missing file gives "" just as an empty one does, so tests
  // that must tell them apart also ask FileExists.
  std::string ReadFile() {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The entries of the file, split at the separator, in a set (the order is the map's own).
  std::multiset<std::string> Entries() {
    std::multiset<std::string> out;
    const std::string text = ReadFile();
    size_t start = 0;
    // Steps over the three characters of the separator after each hit. A separator inside a value
    // is stored as " \; ", which does not match, so splitting the raw text is enough here.
    for (size_t hit; (hit = text.find(" ; ", start)) != std::string::npos; start = hit + 3)
      out.insert(text.substr(start, hit - start));
    // The last entry has no separator after it. For an empty file this inserts one empty string,
    // so the set then has size 1, not 0.
    out.insert(text.substr(start));
    return out;
  }
  // Flush, then forget the table, so the next read comes from the file.
  void FlushAndReload() {
    // Flush has to come first: Reset drops the table, and changes not yet written would go with
    // it.
    SettingsStore::Flush();
    SettingsStore::Reset();
  }
  // Counts log lines that contain the text; a line that contains it twice still counts once.
  int LogCount(const std::string& part) const {
    return static_cast<int>(
        std::count_if(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }

  std::string dir, path;
  // Grows through the whole test. Tests that loop over cases and expect an exact count clear it at
  // the start of each round.
  std::vector<std::string> logs;
};

TEST_F(SettingsStoreTest, AwkwardTextsSurviveAFlushAndReload) {
  const std::vector<std::string> texts = {
      R"({"score": 120, "cells": [{"i": 1, "j": 2, "status": 3}], "name": "a ; b : c"})",
      "a ; b",
      "x : y",
      " ; ",
      " : ",
      "lone;semicolon:colon",
      "ends in a backslash\\",
      "\\",
      "\\\\",
      "\\;",
      "\\:",
      "\\\\ ; \\\\ : \\",
      "  spaces around  ",
      "line\nbreaks\r\ninside",
      "Zoë ★ 数字",
      "",
  };
  // Each text is tried as a value and as part of a key. The "#n" suffix keeps keys distinct and
  // non-empty: the last text, "", becomes the key "#15".
  for (size_t n = 0; n < texts.size(); ++n) {
    SettingsStore::SetString("value" + std::to_string(n), texts[n]);
    SettingsStore::SetString(texts[n] + "#" + std::to_string(n), "as key");
  }
  FlushAndReload();
  for (size_t n = 0; n < texts.size(); ++n) {
    // The default "absent" differs from every text in the list, so a lost entry cannot pass for a
    // stored empty string.
    EXPECT_EQ(SettingsStore::GetString("value" + std::to_string(n), "absent"), texts[n]) << n;
    EXPECT_EQ(SettingsStore::GetString(texts[n] + "#" + std::to_string(n), "absent"), "as key") << n;
  }
  // 16 texts make 32 entries. A separator written without its escape would split an entry and
  // raise this count, even if the reads above happened to succeed.
  EXPECT_EQ(Entries().size(), 2 * texts.size());
  EXPECT_TRUE(logs.empty());
}

TEST_F(SettingsStoreTest, FileTextIsExactlyTheEscapedEntries) {
  struct Case {
    const char* key;
    std::string value;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"Zumbar2KtSound", "1", "Zumbar2KtSound : 1 : System.String"},
      {"a:b", "c;d\\", "a\\:b : c\\;d\\\\ : System.String"},
      {"empty", "", "empty :  : System.String"},
      {"json", "{\"a\":1}", "json : {\"a\"\\:1} : System.String"},
  };
  for (const Case& c : cases) {
    // Configure starts the round with an empty table, so the file holds just this case's entry.
    // The file can be removed after it because loading waits for the first operation.
    SettingsStore::Configure(path);
    std::filesystem::remove(path);
    SettingsStore::SetString(c.key, c.value);
    SettingsStore::Flush();
    EXPECT_EQ(ReadFile(), c.line);
  }
}

// Text we never write (an editor's hand) still reads by the file's own steps: "\;" first,
// then "\:", then "\\".
TEST_F(SettingsStoreTest, HandWrittenEscapesUnescapeInTheFileOrder) {
  struct Case {
    const char* written;
    const char* reads;
  };
  // Taking x\\;y through the steps: "\;" becomes ";" and leaves x\;y, and no "\\" remains for the
  // last step. Replacing "\\" first would give x\;y and then x;y. A backslash before any other
  // character, as in a\b, stays.
  const std::vector<Case> cases = {
      {R"(x\\;y)", R"(x\;y)"}, {R"(x\\:y)", R"(x\:y)"}, {R"(\\\\)", R"(\\)"},
      {R"(a\b)", R"(a\b)"},    {R"(\;\:)", ";:"},       {R"(\\\;)", R"(\;)"},
  };
  std::string file;
  // The written text goes in raw, without escaping, and the separator stands before every entry
  // but the first.
  for (size_t n = 0; n < cases.size(); ++n) file += (n ? " ; k" : "k") + std::to_string(n) + " : " + cases[n].written + " : System.String";
  WriteFile(file);
  for (size_t n = 0; n < cases.size(); ++n)
    EXPECT_EQ(SettingsStore::GetString("k" + std::to_string(n), "absent"), cases[n].reads) << cases[n].written;
}

TEST_F(SettingsStoreTest, TypeTagsAndValueTextsAsWritten) {
  SettingsStore::SetInt("Zumbar2KtSound", 1);
  // Spelled as a subtraction because 2147483648 does not fit an int, so its negation would not be
  // an int literal. It checks that the smallest int is written in full.
  SettingsStore::SetInt("neg", -2147483647 - 1);
  SettingsStore::SetBool("yes", true);
  SettingsStore::SetBool("no", false);
  SettingsStore::SetString("text", "hi");
  SettingsStore::Flush();
  EXPECT_EQ(Entries(), (std::multiset<std::string>{"Zumbar2KtSound : 1 : System.Int32", "neg : -2147483648 : System.Int32",
                                                    "yes : True : System.Boolean", "no : False : System.Boolean",
                                                    "text : hi : System.String"}));
  const std::string text = ReadFile();
  // Entries are separated, not terminated: no line break ends the file and no separator opens it.
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.substr(0, 3), " ; ");
}

TEST_F(SettingsStoreTest, EmptyValueLoadsAsEmptyText) {
  // Between the two colons are two spaces, one belonging to each " : " separator, so the split
  // yields "k", "" and the tag: three parts with an empty middle.
  WriteFile("k :  : System.String ; n : 3 : System.Int32");
  EXPECT_TRUE(SettingsStore::HasKey("k"));
  EXPECT_EQ(SettingsStore::GetString("k", "default"), "");
  EXPECT_EQ(SettingsStore::GetInt("n"), 3);
}

TEST_F(SettingsStoreTest, FinalLineBreakIsIgnoredButALoneCarriageReturnIsNot) {
  struct Case {
    const char* ending;
    bool textLoads;
  };
  // A final "\n" or "\r\n" is dropped before splitting. A lone "\r" stays attached to the last
  // tag, making it "System.String\r", which matches no known type, so only the last entry is lost
  // and "a" still loads.
  for (const Case& c : {Case{"", true}, Case{"\n", true}, Case{"\r\n", true}, Case{"\r", false}}) {
    // Reset makes the next read load the new file; without it the table of the previous round
    // would answer.
    SettingsStore::Reset();
    logs.clear();
    WriteFile(std::string("a : 1 : System.Int32 ; b : x : System.String") + c.ending);
    EXPECT_EQ(SettingsStore::GetInt("a"), 1);
    EXPECT_EQ(SettingsStore::HasKey("b"), c.textLoads) << "ending " << testing::PrintToString(c.ending);
    if (c.textLoads)
      EXPECT_EQ(SettingsStore::GetString("b", "absent"), "x");
    else
      EXPECT_EQ(LogCount("Unsupported type: System.String\r"), 1);
  }
}

// A read that is given a default also inserts that default when the key is missing, with the kind
// of the method called. That counts as a change, so the flush writes all three entries.
TEST_F(SettingsStoreTest, ReadWithDefaultStoresTheDefault) {
  EXPECT_EQ(SettingsStore::GetInt("m", 5), 5);
  EXPECT_EQ(SettingsStore::GetBool("b", true), true);
  EXPECT_EQ(SettingsStore::GetString("s", "dflt"), "dflt");
  SettingsStore::Flush();
  EXPECT_EQ(Entries(), (std::multiset<std::string>{"m : 5 : System.Int32", "b : True : System.Boolean", "s : dflt : System.String"}));
  SettingsStore::Reset();
  EXPECT_EQ(SettingsStore::GetInt("m"), 5);
  // The stored 5 wins over the new default 9; a default matters only while the key is absent.
  EXPECT_EQ(SettingsStore::GetInt("m", 9), 5);
}

// The form without a default answers 0 for a missing key and inserts nothing, so there is no
// change and the flush creates no file.
TEST_F(SettingsStoreTest, GetIntWithoutDefaultAddsNothing) {
  EXPECT_EQ(SettingsStore::GetInt("missing"), 0);
  EXPECT_FALSE(SettingsStore::HasKey("missing"));
  SettingsStore::Flush();
  EXPECT_FALSE(plat::files::FileExists(path));
}

TEST_F(SettingsStoreTest, FlushWithoutChangeLeavesTheFileUntouched) {
  // Text that a rewrite would change: blanks around the number, a final CRLF.
  const std::string original = "a :  7  : System.Int32 ; b : TRUE : System.Boolean\r\n";
  WriteFile(original);
  // The defaults passed here differ from the stored values, so a read that missed the file would
  // show. Reading a key that exists does not mark the table as changed.
  EXPECT_EQ(SettingsStore::GetInt("a", 1), 7);
  EXPECT_EQ(SettingsStore::GetBool("b", false), true);
  // In memory the number has lost its blanks; the file keeps them only because no rewrite happens.
  EXPECT_EQ(SettingsStore::GetString("a", ""), "7");
  EXPECT_EQ(SettingsStore::GetInt("zzz"), 0);
  SettingsStore::Flush();
  EXPECT_EQ(ReadFile(), original);
}

TEST_F(SettingsStoreTest, FlushWithoutChangeCreatesNoFile) {
  EXPECT_FALSE(SettingsStore::HasKey("x"));
  SettingsStore::Flush();
  SettingsStore::Flush();
  EXPECT_FALSE(plat::files::FileExists(path));
  // The whole folder is checked, so a left-over temporary file would fail the test as well.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(SettingsStoreTest, DeleteOfAMissingKeyStillRewritesTheFile) {
  WriteFile("a : 1 : System.Int32\n");
  // The call alone marks the table as changed, whether or not a key was removed.
  SettingsStore::DeleteKey("missing");
  SettingsStore::Flush();
  EXPECT_EQ(ReadFile(), "a : 1 : System.Int32");  // rewritten: the final line break is gone
}

TEST_F(SettingsStoreTest, DeleteRemovesTheKeyAndAnEmptyTableGivesAnEmptyFile) {
  WriteFile("a : 1 : System.Int32");
  SettingsStore::DeleteKey("a");
  EXPECT_FALSE(SettingsStore::HasKey("a"));
  // Uses the form without a default on purpose: GetInt with a default would put the key back and
  // the file would not end up empty.
  EXPECT_EQ(SettingsStore::GetInt("a"), 0);
  SettingsStore::Flush();
  // Needed because ReadFile returns "" for a missing file too. An emptied table must still be
  // written, or the deleted key would return on the next load.
  ASSERT_TRUE(plat::files::FileExists(path));
  EXPECT_EQ(ReadFile(), "");
}

// After the first change, each flush writes the table again even if nothing was set in between.
// Text put in the file from outside is therefore replaced, not merged.
TEST_F(SettingsStoreTest, ChangedFlagStaysSetAfterAFlush) {
  SettingsStore::SetInt("a", 1);
  SettingsStore::Flush();
  WriteFile("edited elsewhere");
  SettingsStore::Flush();
  EXPECT_EQ(ReadFile(), "a : 1 : System.Int32");
}

TEST_F(SettingsStoreTest, BooleansLoadInAnyLetterCase) {
  struct Case {
    const char* text;
    bool value;
  };
  const std::vector<Case> cases = {{"true", true},   {"TRUE", true},   {"True", true},  {"tRuE", true},
                                   {"false", false}, {"FALSE", false}, {"False", false}};
  std::string file;
  for (size_t n = 0; n < cases.size(); ++n)
    file += (n ? " ; k" : "k") + std::to_string(n) + " : " + cases[n].text + " : System.Boolean";
  WriteFile(file);
  for (size_t n = 0; n < cases.size(); ++n) {
    // The default is the opposite of the expected value, so an entry that failed to load gives the
    // wrong answer here.
    EXPECT_EQ(SettingsStore::GetBool("k" + std::to_string(n), !cases[n].value), cases[n].value) << cases[n].text;
    // Whatever the letter case in the file, the text form is "True" or "False", so a rewrite would
    // normalise it.
    EXPECT_EQ(SettingsStore::GetString("k" + std::to_string(n), ""), cases[n].value ? "True" : "False");
  }
  EXPECT_TRUE(logs.empty());
}

TEST_F(SettingsStoreTest, MoreThanThreePartsWarnsAndUsesTheFirstThree) {
  WriteFile("a : 1 : System.Int32 : junk : more ; b : 2 : System.Int32");
  EXPECT_EQ(SettingsStore::GetInt("a"), 1);
  EXPECT_EQ(SettingsStore::GetInt("b"), 2);
  // ASSERT, because the next line indexes logs[0]. The entry is split into a, 1, System.Int32,
  // junk and more: five parts and a single warning.
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("5 parts"), std::string::npos) << logs[0];
}

TEST_F(SettingsStoreTest, FewerThanThreePartsIsSkippedWithAWarning) {
  // Besides the two short entries there is an empty one between " ; " and " ; ". It is skipped
  // without a warning, which is why two log lines are expected and not three.
  WriteFile("lonely ; b : 2 : System.Int32 ; c : 3 ;  ; d : 4 : System.Int32");
  EXPECT_EQ(SettingsStore::GetInt("b"), 2);
  EXPECT_EQ(SettingsStore::GetInt("d"), 4);
  EXPECT_FALSE(SettingsStore::HasKey("lonely"));
  EXPECT_FALSE(SettingsStore::HasKey("c"));
  EXPECT_EQ(logs.size(), 2u);
  EXPECT_EQ(LogCount("1 part"), 1);
  EXPECT_EQ(LogCount("2 part"), 1);
  EXPECT_EQ(LogCount(path), 2);
}

TEST_F(SettingsStoreTest, UnsupportedTypeIsLoggedAndSkipped) {
  // Tags are compared with their letter case, so system.int32 is as unknown as System.Decimal.
  WriteFile("a : 1 : System.Decimal ; b : 2 : System.Int32 ; c : 3 : system.int32");
  EXPECT_FALSE(SettingsStore::HasKey("a"));
  // The skipped entry left no key behind, so the default 8 is inserted as an Int32. That is also
  // the change that makes the flush below rewrite the file, where the skipped entries no longer
  // appear.
  EXPECT_EQ(SettingsStore::GetInt("a", 8), 8);
  EXPECT_FALSE(SettingsStore::HasKey("c"));
  EXPECT_EQ(SettingsStore::GetInt("b"), 2);
  EXPECT_EQ(LogCount("Unsupported type: System.Decimal"), 1);
  EXPECT_EQ(LogCount("Unsupported type: system.int32"), 1);
  SettingsStore::Flush();
  EXPECT_EQ(Entries(), (std::multiset<std::string>{"a : 8 : System.Int32", "b : 2 : System.Int32"}));
}

TEST_F(SettingsStoreTest, ValueTextsThatDoNotParseAreSkippedWithAWarning) {
  struct Case {
    const char* tag;
    const char* text;
    const char* loadsAs;  // GetString after loading, or null when skipped
  };
  // Numbers may have blanks around them but no leading "+", while a boolean with a leading blank
  // is refused. 2147483648 is one past the largest int, and 1e99 is beyond a Single.
  // -9007199254740993 cannot be held exactly by a double, so it would come back altered if an
  // Int64 were parsed through one.
  const std::vector<Case> cases = {
      {"System.Int32", "x12", nullptr},        {"System.Int32", " -42\t", "-42"},   {"System.Int32", "2147483648", nullptr},
      {"System.Int32", "", nullptr},           {"System.Int32", "1.0", nullptr},    {"System.Int32", "+5", nullptr},
      {"System.Boolean", "yes", nullptr},      {"System.Boolean", " true", nullptr}, {"System.Single", "1.5", "1.5"},
      {"System.Single", "0.1", "0.1"},         {"System.Single", "abc", nullptr},   {"System.Single", "1e99", nullptr},
      {"System.Int64", "-9007199254740993", "-9007199254740993"},                  {"System.Int64", "1e3", nullptr},
      {"System.Double", "2.5e-300", "2.5e-300"}, {"System.Double", "1.2.3", nullptr}, {"System.Double", "-0.125", "-0.125"},
  };
  std::string file;
  for (size_t n = 0; n < cases.size(); ++n)
    file += (n ? " ; k" : "k") + std::to_string(n) + " : " + cases[n].text + " : " + cases[n].tag;
  WriteFile(file);
  int skipped = 0;
  for (size_t n = 0; n < cases.size(); ++n) {
    const std::string key = "k" + std::to_string(n);
    SCOPED_TRACE(std::string(cases[n].tag) + " '" + cases[n].text + "'");
    EXPECT_EQ(SettingsStore::HasKey(key), cases[n].loadsAs != nullptr);
    if (cases[n].loadsAs)
      EXPECT_EQ(SettingsStore::GetString(key, ""), cases[n].loadsAs);
    else
      ++skipped;
  }
  // Together these two checks show one warning per skipped entry and no other line.
  EXPECT_EQ(static_cast<int>(logs.size()), skipped);
  EXPECT_EQ(LogCount("is not a valid"), skipped);
}

TEST_F(SettingsStoreTest, KindsTheGameNeverWritesAreWrittenBackUnchanged) {
  const std::string original = "f : 0.1 : System.Single ; l : -9007199254740993 : System.Int64 ; d : 2.5e-300 : System.Double";
  WriteFile(original);
  // An unrelated change is needed, since a flush without one would leave the file alone and prove
  // nothing about how these kinds are written.
  SettingsStore::SetInt("touch", 1);
  SettingsStore::Flush();
  EXPECT_EQ(Entries(), (std::multiset<std::string>{"f : 0.1 : System.Single", "l : -9007199254740993 : System.Int64",
                                                    "d : 2.5e-300 : System.Double", "touch : 1 : System.Int32"}));
}

TEST_F(SettingsStoreTest, LaterOccurrenceOfAKeyWins) {
  WriteFile("a : 1 : System.Int32 ; a : 2 : System.Int32 ; b : x : System.String ; b : 3 : System.Int32 ; "
            "c : 4 : System.Int32 ; c : bad : System.Int32");
  EXPECT_EQ(SettingsStore::GetInt("a"), 2);
  // The later entry replaces the kind along with the value: the text "x" is gone and 3 is a
  // number.
  EXPECT_EQ(SettingsStore::GetInt("b"), 3);
  EXPECT_EQ(SettingsStore::GetInt("c"), 4);  // a skipped entry does not erase the earlier one
}

TEST_F(SettingsStoreTest, ReadOfAnotherKindAnswersNumbersAsNumbersAndTheRestAsAbsentWithoutOverwriting) {
  const std::string original =
      "num : 12 : System.String ; pad :  7  : System.String ; word : abc : System.String ; flag : True : System.Boolean ; "
      "big : 5000000000 : System.Int64 ; yes : TRUE : System.String ; one : 1 : System.Int32 ; f : 2 : System.Single";
  WriteFile(original);
  struct Case {
    const char* key;
    int getInt;           // with default -1
    int getIntNoDefault;  // GetInt(key)
    // The third column is -1 when GetBool finds no boolean. Text that spells true or false counts
    // as one, but a number does not, not even 1.
    int getBool;          // 0 or 1, or -1 when it answers the default
  };
  // "big" is held to the largest int because 5000000000 does not fit. "word" is no number, so it
  // answers the given default -1, or 0 when there is none.
  const std::vector<Case> cases = {
      {"num", 12, 12, -1},  {"pad", 7, 7, -1},  {"word", -1, 0, -1}, {"flag", -1, 0, 1},
      {"big", 2147483647, 2147483647, -1}, {"yes", -1, 0, 1}, {"one", 1, 1, -1}, {"f", 2, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(SettingsStore::GetInt(c.key, -1), c.getInt);
    EXPECT_EQ(SettingsStore::GetInt(c.key), c.getIntNoDefault);
    // Trying both defaults separates a real answer from an echoed one: a fixed answer would fail
    // for one of the two.
    for (bool dflt : {false, true})
      EXPECT_EQ(SettingsStore::GetBool(c.key, dflt), c.getBool < 0 ? dflt : c.getBool == 1);
  }
  EXPECT_EQ(SettingsStore::GetString("word", ""), "abc");
  EXPECT_EQ(SettingsStore::GetString("flag", ""), "True");
  EXPECT_EQ(SettingsStore::GetString("big", ""), "5000000000");
  // Nothing was inserted or replaced, so nothing is written.
  SettingsStore::Flush();
  // The default-taking reads above found existing keys of another kind. Had any of them stored its
  // default, the file would have been rewritten.
  EXPECT_EQ(ReadFile(), original);
  SettingsStore::Reset();
  EXPECT_EQ(SettingsStore::GetString("word", ""), "abc");
}

// A best score kept as any numeric kind reads as the number it is, rounded down and held to
// the int range, with or without a default; nothing is inserted or changed by reading it.
TEST_F(SettingsStoreTest, EveryNumericKindReadsAsItsNumberHeldToTheIntRange) {
  constexpr int kMost = std::numeric_limits<int>::max(), kLeast = std::numeric_limits<int>::min();
  struct Case {
    const char* text;
    const char* tag;
    int reads;
  };
  // Rounding goes down, not towards zero, so -0.5 reads as -1. 2147483646.5 still fits after
  // rounding, while 2147483648 and 1e300 stop at the largest int. Text that holds a number follows
  // the same rules: "12.5" reads as 12.
  const std::vector<Case> cases = {
      {"5000", "System.Int64", 5000},
      {"-7", "System.Int64", -7},
      {"2147483647", "System.Int64", kMost},
      {"2147483648", "System.Int64", kMost},
      {"5000000000", "System.Int64", kMost},
      {"9223372036854775807", "System.Int64", kMost},
      {"-2147483649", "System.Int64", kLeast},
      {"-9223372036854775808", "System.Int64", kLeast},
      {"5000", "System.Double", 5000},
      {"5000.5", "System.Double", 5000},
      {"5000.999", "System.Double", 5000},
      {"-0.5", "System.Double", -1},
      {"2147483646.5", "System.Double", 2147483646},
      {"2147483647.5", "System.Double", kMost},
      {"1e300", "System.Double", kMost},
      {"-1e300", "System.Double", kLeast},
      {"5000", "System.Single", 5000},
      {"0.75", "System.Single", 0},
      {"3e38", "System.Single", kMost},
      {"-3e38", "System.Single", kLeast},
      {"6000000000", "System.String", kMost},
      {" 42 ", "System.String", 42},
      {"12.5", "System.String", 12},
  };
  std::string file;
  for (size_t n = 0; n < cases.size(); ++n)
    file += (n ? " ; best" : "best") + std::to_string(n) + " : " + cases[n].text + " : " + cases[n].tag;
  WriteFile(file);
  for (size_t n = 0; n < cases.size(); ++n) {
    const std::string key = "best" + std::to_string(n);
    SCOPED_TRACE(std::string(cases[n].text) + " : " + cases[n].tag);
    // Two defaults and none must agree. For 0.75 the answer is 0, the same as the first default,
    // so only the read with -3 shows that the number was really used.
    EXPECT_EQ(SettingsStore::GetInt(key, 0), cases[n].reads);
    EXPECT_EQ(SettingsStore::GetInt(key, -3), cases[n].reads);
    EXPECT_EQ(SettingsStore::GetInt(key), cases[n].reads);
  }
  EXPECT_TRUE(logs.empty());
  SettingsStore::Flush();
  // Even " 42 " keeps its blanks, since reading changed nothing and the flush wrote nothing.
  EXPECT_EQ(ReadFile(), file);
}

// What the game does at a game over: best = max(stored best, score), written back. A lower
// score leaves the stored number as it was, in its own kind; a higher one replaces it.
TEST_F(SettingsStoreTest, AGameOverBelowAStoredBestOfAnyKindKeepsThatBest) {
  struct Case {
    const char* stored;  // the entry as the file holds it
    int score;
    const char* after;  // the entry after the game over's write and flush
  };
  // Writing the number an entry already reads as must leave the entry alone. A stored 5000000000
  // reads as 2147483647, so a score of 2147483647 gives the same maximum and the Int64 survives.
  // With 5000.5 stored, a score of 5000 keeps it, while 5001 is higher than the 5000 it reads as
  // and replaces it with an Int32.
  const std::vector<Case> cases = {
      {"best : 5000 : System.Int64", 501, "best : 5000 : System.Int64"},
      {"best : 5000000000 : System.Int64", 2147483647, "best : 5000000000 : System.Int64"},
      {"best : 5000.5 : System.Double", 501, "best : 5000.5 : System.Double"},
      {"best : 5000.5 : System.Double", 5000, "best : 5000.5 : System.Double"},
      {"best : 1e+300 : System.Double", 99, "best : 1e+300 : System.Double"},
      {"best : 5000 : System.Single", 501, "best : 5000 : System.Single"},
      {"best : 0.25 : System.Single", 0, "best : 0.25 : System.Single"},
      {"best : 5000 : System.Int32", 501, "best : 5000 : System.Int32"},
      // A higher score is a new best, written as the game writes every best.
      {"best : 5000 : System.Int64", 6000, "best : 6000 : System.Int32"},
      {"best : 5000.5 : System.Double", 5001, "best : 5001 : System.Int32"},
      {"best : 5000 : System.Single", 5001, "best : 5001 : System.Int32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + ", score " + std::to_string(c.score));
    // Drops the table of the previous case, so the read below loads this case's file.
    SettingsStore::Configure(path);
    WriteFile(std::string(c.stored) + " ; game : {} : System.String");
    const int best = std::max(SettingsStore::GetInt("best", 0), c.score);
    SettingsStore::SetInt("best", best);
    // Deleting the saved game marks the table as changed, so the flush rewrites the file even when
    // the best stayed the same; the expected text covers a real rewrite.
    SettingsStore::DeleteKey("game");
    SettingsStore::Flush();
    EXPECT_EQ(ReadFile(), c.after);
    SettingsStore::Reset();
    EXPECT_EQ(SettingsStore::GetInt("best", 0), best);
  }
}

// The last write decides both value and kind, and nothing of the earlier kinds reaches the file.
TEST_F(SettingsStoreTest, WritingReplacesValueAndKind) {
  SettingsStore::SetString("k", "text");
  SettingsStore::SetInt("k", 4);
  EXPECT_EQ(SettingsStore::GetInt("k", 0), 4);
  SettingsStore::SetBool("k", false);
  EXPECT_EQ(SettingsStore::GetString("k", ""), "False");
  SettingsStore::Flush();
  EXPECT_EQ(ReadFile(), "k : False : System.Boolean");
}

TEST_F(SettingsStoreTest, TheFileIsReadOnceOnTheFirstCall) {
  WriteFile("a : 1 : System.Int32");
  EXPECT_EQ(SettingsStore::GetInt("a"), 1);
  WriteFile("a : 2 : System.Int32");
  // The table in memory answers; the edit on disk is seen only after Reset.
  EXPECT_EQ(SettingsStore::GetInt("a"), 1);
  SettingsStore::Reset();
  EXPECT_EQ(SettingsStore::GetInt("a"), 2);
}

TEST_F(SettingsStoreTest, FirstOperationOfAnyKindLoads) {
  // A write before any read must not lose what the file already holds.
  WriteFile("kept : 1 : System.Int32");
  SettingsStore::SetInt("new", 2);
  SettingsStore::Flush();
  EXPECT_EQ(Entries(), (std::multiset<std::string>{"kept : 1 : System.Int32", "new : 2 : System.Int32"}));
  SettingsStore::Reset();
  // The same check with DeleteKey as the first operation after a Reset: it has to load before
  // deleting, or "kept" would be missing from the file.
  SettingsStore::DeleteKey("new");
  SettingsStore::Flush();
  EXPECT_EQ(ReadFile(), "kept : 1 : System.Int32");
}

TEST_F(SettingsStoreTest, InterruptedWriteKeepsTheOldFileAndTheNextFlushSucceeds) {
  SettingsStore::SetString("game", R"({"score": 10})");
  SettingsStore::Flush();
  const std::string before = ReadFile();
  SettingsStore::SetString("game", R"({"score": 99999, "cells": []})");
  // Arms one failure for the coming write. It is used up by the next flush, so the one after that
  // succeeds without a ClearFailure.
  plat::files::testing::FailNextWriteAfter(7);
  SettingsStore::Flush();
  EXPECT_EQ(ReadFile(), before);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find(path), std::string::npos) << logs[0];
  // Just settings.dat may be in the folder: the broken attempt must not leave its partial file
  // behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  // No value is set in between, so this shows that a failed flush keeps the change pending.
  SettingsStore::Flush();
  SettingsStore::Reset();
  EXPECT_EQ(SettingsStore::GetString("game", ""), R"({"score": 99999, "cells": []})");
  EXPECT_EQ(logs.size(), 1u);
}

TEST_F(SettingsStoreTest, UnwritableFolderWarnsWithThePathAndALaterFlushRetries) {
  // The folder does not exist yet, and the store does not create it, so the first flush fails and
  // logs the full path. The value stays readable in memory.
  const std::string folder = dir + "/not-yet";
  const std::string file = folder + "/settings.dat";
  SettingsStore::Configure(file);
  SettingsStore::SetInt("a", 1);
  SettingsStore::Flush();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find(file), std::string::npos) << logs[0];
  EXPECT_EQ(SettingsStore::GetInt("a"), 1);
  ASSERT_TRUE(plat::files::MakeDirs(folder));
  SettingsStore::Flush();
  EXPECT_EQ(logs.size(), 1u);
  ASSERT_TRUE(plat::files::FileExists(file));
  SettingsStore::Reset();
  EXPECT_EQ(SettingsStore::GetInt("a"), 1);
}

TEST_F(SettingsStoreTest, WithoutAFileTheStoreStillWorksInMemory) {
  // An empty path means no file at all: reads and defaults work on the table, and a flush logs
  // that there is nowhere to write.
  SettingsStore::Configure("");
  EXPECT_EQ(SettingsStore::GetInt("a", 3), 3);
  SettingsStore::Flush();
  EXPECT_EQ(LogCount("no settings file"), 1);
  EXPECT_EQ(SettingsStore::GetInt("a"), 3);
}

TEST_F(SettingsStoreTest, EmptyOrMissingFileStartsEmpty) {
  // The default inserted in the first round is never flushed, and Configure drops it, so the
  // second round starts from an empty table too.
  for (bool exists : {false, true}) {
    SettingsStore::Configure(path);
    std::filesystem::remove(path);
    if (exists) WriteFile("");
    EXPECT_EQ(SettingsStore::GetInt("a", 6), 6);
    EXPECT_TRUE(SettingsStore::HasKey("a"));
    EXPECT_TRUE(logs.empty());
  }
}

// Garbage made of the format's own characters: whatever loads must keep loading the same,
// a later write must work, and nothing may crash.
TEST_F(SettingsStoreTest, MalformedFilesNeverBreakTheStore) {
  // The NUL is built with a count because a string literal would end at it and add nothing.
  const std::vector<std::string> pieces = {" ; ", " : ", ";", ":", "\\", " ", "a", "7", "\r", "\n", "System.Int32",
                                           "System.String", "System.Boolean", "True", "System.Double", std::string(1, '\0')};
  // A fixed seed, so that a failing round can be repeated with the same texts.
  eng::Random random(2024);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int length = random.Range(0, 24);
    for (int n = 0; n < length; ++n) text += pieces[static_cast<size_t>(random.Range(0, static_cast<int>(pieces.size()) - 1))];
    SCOPED_TRACE(testing::PrintToString(text));
    SettingsStore::Configure(path);
    WriteFile(text);
    // This is the first operation after Configure, so it loads the garbage, then marks the table
    // as changed for the flush.
    SettingsStore::SetInt("probe", round);
    SettingsStore::Flush();
    const std::string first = ReadFile();
    SettingsStore::Reset();
    EXPECT_EQ(SettingsStore::GetInt("probe"), round);
    SettingsStore::SetInt("probe", round);
    SettingsStore::Flush();
    // The first rewrite has already removed whatever could not be loaded. From then on load and
    // write must be a stable pair, including the order of the entries.
    EXPECT_EQ(ReadFile(), first) << "a reload and rewrite changed the file";
  }
}

// --- a settings file that is there but cannot be used, links, and left-over temporary files

// What the folder holds, each name with what it is, so a test sees that nothing was replaced
// and nothing was added.
std::multiset<std::string> Listing(const std::string& folder) {
  std::multiset<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    // symlink_status looks at the entry itself. Following links would report a link as whatever it
    // leads to and hide that it had been replaced, and a looping link has no target to report.
    const auto status = std::filesystem::symlink_status(e.path());
    const char* kind = std::filesystem::is_symlink(status)     ? "link"
                       : std::filesystem::is_fifo(status)      ? "fifo"
                       : std::filesystem::is_directory(status) ? "folder"
                                                               : "file";
    out.insert(e.path().filename().string() + " " + kind);
  }
  return out;
}

// The game at start and at its saves, against a file it must not replace: the reads answer
// the defaults, the writes are kept in memory, the file is never written, and one line names it.
void PlayAgainstAnUnusableFile(const std::string& path, std::vector<std::string>& logs) {
  // With no usable table to load, this default is inserted, so the flush below has a change to
  // write and must hold back because of the file.
  EXPECT_EQ(SettingsStore::GetInt("Zumbar2KtSound", 1), 1);
  EXPECT_EQ(SettingsStore::GetInt("Zumbar2KtBest0808", 0), 0);
  SettingsStore::Flush();
  SettingsStore::SetInt("Zumbar2KtBest0808", 120);
  SettingsStore::SetString("Zumbar2KtData0808", R"({"score": 120})");
  SettingsStore::Flush();
  SettingsStore::DeleteKey("Zumbar2KtData0808");
  SettingsStore::Flush();
  EXPECT_EQ(SettingsStore::GetInt("Zumbar2KtBest0808", 0), 120);
  // Three flushes, one line: the problem is not logged again at each save. ASSERT protects
  // logs[0], but it only leaves this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
  // before using logs[0] themselves.
  ASSERT_EQ(logs.size(), 1u) << testing::PrintToString(logs);
  EXPECT_NE(logs[0].find(path), std::string::npos) << logs[0];
}

TEST_F(SettingsStoreTest, AFileWithoutReadPermissionIsNeverReplaced) {
  const std::string stored = "Zumbar2KtBest0808 : 9000 : System.Int32 ; Zumbar2KtData0808 : {} : System.String";
  WriteFile(stored);
  ASSERT_EQ(::chmod(path.c_str(), 0000), 0);
  // For a user who may read any file, mode 0000 stops nothing and the case would not arise, so it
  // is first checked whether permissions count here.
  if (!awkward::PermissionsDoNotStopReads(dir)) {
    ASSERT_NO_FATAL_FAILURE(PlayAgainstAnUnusableFile(path, logs));
    EXPECT_NE(logs[0].find("no read permission"), std::string::npos) << logs[0];
  } else {
    // Root reads it anyway: play as an unprivileged user instead, in a folder that user may
    // write to, so that a store that wrongly saves could replace the file.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    // The callable reports through its return value: 0 when exactly one line names both the file
    // and the missing permission, 1 otherwise. It flushes twice so that a line repeated at each
    // save would be noticed.
    const int result = awkward::AsUnprivilegedUser([&] {
      SettingsStore::Configure(path);
      SettingsStore::GetInt("Zumbar2KtBest0808", 0);
      SettingsStore::SetInt("Zumbar2KtBest0808", 120);
      SettingsStore::Flush();
      SettingsStore::Flush();
      return logs.size() == 1 && logs[0].find(path) != std::string::npos &&
                     logs[0].find("no read permission") != std::string::npos
                 ? 0
                 : 1;
    });
    if (result == awkward::kNoSwitch) GTEST_SKIP() << "root here cannot become an unprivileged user to test a permission";
    EXPECT_EQ(result, 0) << "the store did not log exactly one line naming the file and its missing permission";
  }
  // Gives the owner access again; otherwise ReadFile would return "" for an ordinary user and the
  // comparison would fail.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(ReadFile(), stored);
  EXPECT_EQ(Listing(dir), (std::multiset<std::string>{"settings.dat file"}));
}

// An unreadable file any user (root too) meets: settings.dat leads to a file that opens and
// then fails to read. Replacing the link would lose the player's way to their real file.
TEST_F(SettingsStoreTest, AFileThatFailsToReadIsNeverReplaced) {
  const std::string failing = awkward::FileThatFailsToRead();
  if (failing.empty()) GTEST_SKIP() << "no file here opens and then fails to read";
  ASSERT_EQ(::symlink(failing.c_str(), path.c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(PlayAgainstAnUnusableFile(path, logs));
  EXPECT_NE(logs[0].find("read failed"), std::string::npos) << logs[0];
  EXPECT_EQ(Listing(dir), (std::multiset<std::string>{"settings.dat link"}));
  // The listing shows that a link is still there; this shows that it still leads to the same file.
  EXPECT_EQ(std::filesystem::read_symlink(path).string(), failing);
}

TEST_F(SettingsStoreTest, AFifoIsNeverOpenedAndNeverReplaced) {
  for (bool behindALink : {false, true}) {
    SCOPED_TRACE(behindALink ? "a link to a FIFO" : "a FIFO");
    // The folder is emptied and made again under the same name, so `path` stays valid and the FIFO
    // of the first round does not appear in the second listing.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(plat::files::MakeDirs(dir));
    const std::string fifo = behindALink ? dir + "/pipe" : path;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    if (behindALink) {
      // The target is relative, so it is looked up in the folder that holds the link.
      ASSERT_EQ(::symlink("pipe", path.c_str()), 0);
    }
    logs.clear();
    SettingsStore::Configure(path);
    {
      // Opening a FIFO for reading can block until a writer comes. The guard covers just the
      // store's calls, and Freed tells whether the store had been waiting, so such a mistake ends
      // as a failed check.
      awkward::FifoGuard guard(fifo);
      ASSERT_NO_FATAL_FAILURE(PlayAgainstAnUnusableFile(path, logs));
      EXPECT_FALSE(guard.Freed()) << "the store waited on the FIFO";
    }
    EXPECT_NE(logs[0].find("a FIFO"), std::string::npos) << logs[0];
    EXPECT_EQ(Listing(dir), behindALink ? (std::multiset<std::string>{"settings.dat link", "pipe fifo"})
                                        : (std::multiset<std::string>{"settings.dat fifo"}));
  }
}

TEST_F(SettingsStoreTest, AFolderOrALoopOfLinksIsLoggedAndNeverReplaced) {
  // One obstacle at the settings path: the links to create, whether a folder stands there, a word
  // the log line must contain, and what the folder must still hold afterwards.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it leads to
    bool folder;
    const char* mention;
    std::multiset<std::string> listing;
  };
  const std::vector<Case> cases = {
      {"a folder", {}, true, "a folder", {"settings.dat folder"}},
      {"a link to itself", {{"settings.dat", "settings.dat"}}, false, "loop", {"settings.dat link"}},
      {"two links round", {{"settings.dat", "other"}, {"other", "settings.dat"}}, false, "loop",
       {"settings.dat link", "other link"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(plat::files::MakeDirs(dir));
    if (c.folder) {
      ASSERT_TRUE(plat::files::MakeDirs(path));
    }
    // Link targets need not exist when the link is made, which allows both the link to itself and
    // the pair that lead to each other.
    for (const auto& [name, to] : c.links) ASSERT_EQ(::symlink(to.c_str(), (dir + "/" + name).c_str()), 0);
    logs.clear();
    SettingsStore::Configure(path);
    ASSERT_NO_FATAL_FAILURE(PlayAgainstAnUnusableFile(path, logs));
    EXPECT_NE(logs[0].find(c.mention), std::string::npos) << logs[0];
    EXPECT_EQ(Listing(dir), c.listing);
    for (const auto& [name, to] : c.links) EXPECT_EQ(std::filesystem::read_symlink(dir + "/" + name).string(), to);
  }
}

// A player keeps the settings file in a synced folder and links to it: every save goes to that
// file, and the link stays a link.
TEST_F(SettingsStoreTest, ALinkedSettingsFileStaysALinkAndTheFileItLeadsToGetsEverySave) {
  const std::string synced = dir + "/synced";
  ASSERT_TRUE(plat::files::MakeDirs(synced));
  const std::string real = synced + "/plorvane-settings.dat";
  {
    std::ofstream out(real, std::ios::binary);
    out << "Zumbar2KtBest0808 : 300 : System.Int32";
  }
  ASSERT_EQ(::symlink("synced/plorvane-settings.dat", path.c_str()), 0);
  EXPECT_EQ(SettingsStore::GetInt("Zumbar2KtBest0808", 0), 300);
  // Two saves, because one that replaced the link with a plain file would send the next to the
  // wrong place.
  for (int best : {400, 500}) {
    SettingsStore::SetInt("Zumbar2KtBest0808", best);
    SettingsStore::Flush();
    EXPECT_EQ(std::filesystem::read_symlink(path).string(), "synced/plorvane-settings.dat");
    std::ifstream in(real, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "Zumbar2KtBest0808 : " + std::to_string(best) + " : System.Int32");
    // Both folders are listed, so a temporary file left beside the link or beside the real file
    // would be seen.
    EXPECT_EQ(Listing(dir), (std::multiset<std::string>{"settings.dat link", "synced folder"}));
    EXPECT_EQ(Listing(synced), (std::multiset<std::string>{"plorvane-settings.dat file"}));
  }
  EXPECT_TRUE(logs.empty()) << testing::PrintToString(logs);
  SettingsStore::Reset();
  EXPECT_EQ(SettingsStore::GetInt("Zumbar2KtBest0808", 0), 500);
}

// Sets the access and modification times back by the given number of seconds from now. It must run
// after the file is closed, as a later write would make it look new again.
void AgeFile(const std::string& file, int secondsAgo) {
  struct timeval now {};
  ::gettimeofday(&now, nullptr);
  struct timeval times[2] = {{now.tv_sec - secondsAgo, 0}, {now.tv_sec - secondsAgo, 0}};
  ASSERT_EQ(::utimes(file.c_str(), times), 0) << file;
}

// Saves a crash or a kill interrupted leave their temporary files; the next start removes
// those that are ours and old, and the settings load as they were.
TEST_F(SettingsStoreTest, TheFirstUseRemovesStaleTemporaryFilesOfInterruptedSaves) {
  WriteFile("Zumbar2KtBest0808 : 700 : System.Int32");
  const std::vector<std::pair<std::string, bool>> temps = {
      {".settings.dat.tmp-Ab12Cd", true}, {".settings.dat.tmp-zZ9yY8", true}, {".settings.dat.tmp-000000", true}};
  for (const auto& [name, stale] : temps) {
    // The stream is a temporary that closes at the end of this statement, before AgeFile sets the
    // time.
    std::ofstream(dir + "/" + name) << "Zumbar2KtBest0808 : 7";
    AgeFile(dir + "/" + name, stale ? 3600 : 0);
  }
  // Has the same name pattern as the others but keeps its current time, so age alone must protect
  // it: it may belong to a save still running.
  std::ofstream(dir + "/.settings.dat.tmp-Fresh1") << "a save in progress elsewhere";
  std::ofstream(dir + "/notes.txt") << "the player's own";
  // As old as the stale files, so here only the name can keep it from being removed.
  AgeFile(dir + "/notes.txt", 3600);
  // This first read triggers both the load and the clean-up; the cut-off text in the temporary
  // files must not affect the value.
  EXPECT_EQ(SettingsStore::GetInt("Zumbar2KtBest0808", 0), 700);
  EXPECT_EQ(Listing(dir), (std::multiset<std::string>{"settings.dat file", ".settings.dat.tmp-Fresh1 file", "notes.txt file"}));
  EXPECT_TRUE(logs.empty());
}

TEST_F(SettingsStoreTest, TheFileTextSeamLoadsAndWritesAsTheFileDoes) {
  const std::string text = R"(a : 1 : System.Int32 ; b : x\\\:y : System.String ; c : 2.5 : System.Double)";
  // Replaces the table with the given text, without reading or writing the file, and does not
  // count as a change.
  SettingsStore::LoadFromText(text);
  EXPECT_EQ(SettingsStore::GetInt("a"), 1);
  EXPECT_EQ(SettingsStore::GetString("b", ""), R"(x\:y)");
  EXPECT_EQ(SettingsStore::GetInt("c"), 2);
  // The text comes back exactly, order and escapes included: x\\\:y was read as x\:y and is
  // escaped to the same form again. Reading 2.5 as the int 2 did not alter the stored Double.
  EXPECT_EQ(SettingsStore::FileText(), text);
  SettingsStore::Flush();  // nothing changed
  EXPECT_FALSE(std::filesystem::exists(path));
  SettingsStore::LoadFromText("lonely");
  EXPECT_EQ(LogCount("1 part"), 1);
  // The second load dropped the earlier entries, and its one malformed entry was skipped, so
  // nothing is left to write.
  EXPECT_EQ(SettingsStore::FileText(), "");
}

}  // namespace
