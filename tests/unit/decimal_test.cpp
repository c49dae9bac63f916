// plat::decimal reads and writes numbers as a stream in the classic locale does: every case is
// checked against the stream itself, and against the value expected.
#include "platform/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace {

// The reference for Read: a text counts as read when the extraction works and nothing is left
// behind it. Leading white space is skipped by the stream itself, so "  42" reads, while "42 "
// leaves a space and does not.
template <class Real>
bool StreamRead(const std::string& text, Real& out) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  in >> out;
  // fail() has to be asked first: when the number ran up to the end of the text, the peek itself
  // sets the fail bit, and a good read would look like a bad one.
  return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

// The reference for Write. digits counts digits after the point when fixed is set and significant
// digits otherwise, so 5000 with 0 digits is "5000" fixed and "5e+03" without.
template <class Real>
std::string StreamWrite(Real value, int digits, bool fixed) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  if (fixed) out << std::fixed;
  out.precision(digits);
  out << value;
  return out.str();
}

struct ReadCase {
  const char* text;
  bool reads;
  double value;  // when it reads (as a double; the float case reads its nearest float)
};

// Both the double and the float test run this table, so each number here has to read or fail alike
// for the two types; numbers that tell them apart belong in the float test's own list.
const ReadCase kReads[] = {
    {"0", true, 0},         {"1.5", true, 1.5},        {"-0.125", true, -0.125}, {"+7", true, 7},
    {"007", true, 7},       {"-007.50", true, -7.5},   {".5", true, 0.5},        {"5.", true, 5},
    {"-.5", true, -0.5},    {"1e3", true, 1000},       {"1E3", true, 1000},      {"1e+3", true, 1000},
    {"2.5e-3", true, 0.0025}, {"0e5", true, 0},        {"0.e5", true, 0},        {"  42", true, 42},
    {"\t\n\v\f\r3", true, 3}, {"123456789012345678901234567890", true, 123456789012345678901234567890.0},
    {"1e-400", true, 0},      // too small for either type: the nearest, as the stream reads it
    {"", false, 0},          {" ", false, 0},           {".", false, 0},          {"+", false, 0},
    {"-", false, 0},         {"+-1", false, 0},         {"e5", false, 0},         {".e5", false, 0},
    {"1e", false, 0},        {"1e+", false, 0},         {"1e-", false, 0},        {"1.2.3", false, 0},
    {"1e5.5", false, 0},     {"1e5e5", false, 0},       {"42 ", false, 0},        {"4 2", false, 0},
    {"1,5", false, 0},       {"0x10", false, 0},        {"inf", false, 0},        {"-inf", false, 0},
    {"nan", false, 0},       {"infinity", false, 0},    {"abc", false, 0},        {"1.5f", false, 0},
    {"1e999", false, 0},     {"-1e999", false, 0},
};

TEST(DecimalTest, ReadsADoubleAsTheClassicStreamDoes) {
  for (const ReadCase& c : kReads) {
    // No case holds -99, so a value that Read left alone can be told from one it set to 0.
    double got = -99, want = -99;
    const bool reads = plat::decimal::Read(std::string(c.text), got);
    EXPECT_EQ(reads, StreamRead(std::string(c.text), want)) << '"' << c.text << '"';
    EXPECT_EQ(reads, c.reads) << '"' << c.text << '"';
    // want is compared after a good read alone, because a failed extraction stores zero or the
    // type's limit in its target, where Read must leave -99.
    if (reads) {
      EXPECT_EQ(got, want) << '"' << c.text << '"';
      EXPECT_EQ(got, c.value) << '"' << c.text << '"';
    } else {
      EXPECT_EQ(got, -99) << "a text that does not read leaves the value alone: \"" << c.text << '"';
    }
  }
}

TEST(DecimalTest, ReadsAFloatAsTheClassicStreamDoes) {
  // A float overflows sooner than a double: 1e39 is too large for it, 3e38 is not.
  const ReadCase floats[] = {{"3e38", true, 3e38f}, {"-3e38", true, -3e38f}, {"1e39", false, 0},
                             {"1e99", false, 0},    {"1e-50", true, 0},      {"0.1", true, 0.1f}};
  auto check = [](const ReadCase& c) {
    float got = -99, want = -99;
    const bool reads = plat::decimal::Read(std::string(c.text), got);
    EXPECT_EQ(reads, StreamRead(std::string(c.text), want)) << '"' << c.text << '"';
    EXPECT_EQ(reads, c.reads) << '"' << c.text << '"';
    if (reads) {
      EXPECT_EQ(got, want) << '"' << c.text << '"';
      // The table holds doubles, so the expected value is narrowed first: 0.0025 as a double is
      // not the number a float can hold.
      EXPECT_EQ(got, static_cast<float>(c.value)) << '"' << c.text << '"';
    }
  };
  for (const ReadCase& c : kReads) check(c);
  for (const ReadCase& c : floats) check(c);
}

TEST(DecimalTest, AZeroInsideTheTextEndsIt) {
  double got = 0, want = 0;
  // The length keeps the constructor from stopping at the zero, and the split literal keeps "\05"
  // from becoming one octal escape. The stream takes the 1 and then finds the zero byte, which is
  // not the end.
  const std::string text("1\0" "5", 3);
  EXPECT_FALSE(plat::decimal::Read(text, got));
  EXPECT_FALSE(StreamRead(text, want));
}

TEST(DecimalTest, WritesAsTheClassicStreamDoes) {
  const double values[] = {0.0, -0.0, 0.1, 1.5, -0.125, 5000, 5000.5, 1e17, 1e300, 2.5e-300, 1.0 / 3,
                           std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double v : values) {
    for (int digits : {0, 1, 6, 9, 17}) {
      for (bool fixed : {false, true}) {
        // The largest double in fixed form has 309 digits before the point, and up to 17 follow it
        // here, so this also covers output far longer than everyday numbers give.
        EXPECT_EQ(plat::decimal::Write(v, digits, fixed), StreamWrite(v, digits, fixed))
            << v << " digits " << digits << (fixed ? " fixed" : "");
        const float f = static_cast<float>(v);
        EXPECT_EQ(plat::decimal::Write(f, digits, fixed), StreamWrite(f, digits, fixed))
            << f << " (float) digits " << digits << (fixed ? " fixed" : "");
      }
    }
  }
  // The float nearest 0.1 is about 0.10000000149, which nine significant digits show as
  // 0.100000001; a double 0.1 would give "0.1" here.
  EXPECT_EQ(plat::decimal::Write(0.1f, 9, false), "0.100000001");
  EXPECT_EQ(plat::decimal::Write(5000.0, 0, true), "5000");
  EXPECT_EQ(plat::decimal::Write(2.5e-300, 2, false), "2.5e-300");
}

}  // namespace
