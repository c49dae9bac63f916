// The JSON reader and writer: texts accepted and refused (with where), the values read, the
// text written, each compared with a widely used JSON library given the same text or values.
#include "platform/json.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/json_reference.h"

namespace {

using plat::json::Value;
using Kind = Value::Kind;

// Runs the parser and the writer of plat::json beside nlohmann::json and takes a difference as a
// failure, except for texts nested past kMaxDepth, which the library reads and this parser
// refuses. Tables pin chosen cases, while seeded random doubles and edited texts widen them in a
// repeatable way. Parsed texts go through json_reference::AgreeWithLibrary, which returns an empty
// string for agreement and a description otherwise; written text is compared with dump(). Error
// returns the parser's message, or "(read)" for an accepted text, so a case accepted by mistake
// fails with a readable note.
std::string Error(std::string_view text) {
  std::string error;
  if (plat::json::Parse(text, &error)) return "(read)";
  return error;
}

TEST(Json, ReadsWhatTheLibraryReadsAsTheSameValues) {
  // The texts with a NUL byte give their length, because a std::string made from a bare literal
  // would stop at the first NUL and the bytes after it would not be tested.
  const std::vector<std::string> texts = {
      "null", "true", "false", "0", "-0", "1", "-1", "  7  ", "\t\r\n[1]\n",
      // Integers stay integers within 64 bits; beyond they are doubles.
      "9223372036854775807", "-9223372036854775808", "9223372036854775808", "18446744073709551615",
      "18446744073709551616", "-9223372036854775809", "123456789012345678901234567890",
      // Reals, the smallest rounding to zero.
      "1.5", "-0.0", "0.1", "1e5", "1E+5", "2e-3", "1e-400", "-1e-400", "4.9e-324", "2.2250738585072014e-308",
      "1.7976931348623157e308", "3.4028235e38", "37.5", "0.30000000000000004",
      // Strings: every escape, surrogate pairs, raw UTF-8 of each length, DEL as it is.
      R"("")", R"("a\"b\\c\/d\b\f\n\r\t")", R"("\u0000")", R"("\u00e9\u20AC\uFFFF")", R"("\ud83d\ude00")",
      R"("\uDBFF\uDFFF")", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\"", "\"\x7f\"",
      // Arrays and objects; keys come out sorted, a repeated key keeps its last value.
      "[]", "[ ]", " [1, [2, [3]], {}] ", "{}", "{ }", R"({"b":1,"a":2,"c":[true,null]})",
      R"({"a":1,"a":2})", R"({"a":{"x":1},"b":0,"a":[3]})", R"({"":0})", R"({"k":"v","K":"w","\u00e9":1})",
      // A byte order mark before the value; a NUL byte after it ends the text.
      "\xEF\xBB\xBF{}", "\xEF\xBB\xBF  [1]", std::string("1\0", 2), std::string("{\"a\":[]} \0garbage\0", 18),
      // Replies of the leaderboard server and a saved game, as they come.
      R"({"status":200,"message":"ok","ranks":{"rankday":{"score":5,"position":1,"players":[{"player_name":"A\u00e9","score":5}]}}})",
      R"({"score": 12, "countTimeLeft": 119.9, "cells": [{"i": 0, "j": 1}], "blocks": []})",
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(json_reference::AgreeWithLibrary(text), "") << text;
    // Agreement alone would also hold if both sides refused the text, so acceptance is checked
    // separately.
    EXPECT_TRUE(plat::json::Parse(text).has_value()) << text;
  }
}

TEST(Json, RefusesWhatTheLibraryRefusesSayingWhereAndWhy) {
  struct Case {
    std::string text;
    const char* why;  // a part of the error
    // Counted from zero. In {"a"} the brace stands at 0, the name with its quotes at 1 to 3, and
    // the closing brace, where a colon was due, at 4.
    size_t at;        // the byte it names
  };
  // A missing character is reported where it should stand, which may be just past the end: "1."
  // gives 2. A number too large, a bad escape or a bad UTF-8 sequence is reported at its first
  // byte, so "[0, -1e400]" gives 4, the minus sign. A NUL ends the text only after a complete
  // value; at the start or inside an array it is refused like any other stray byte.
  const std::vector<Case> cases = {
      {"", "end of text", 0},
      {"   ", "end of text", 3},
      {"nul", "literal", 0},
      {"nulll", "text after the value", 4},
      {"True", "unexpected byte", 0},
      {"01", "text after the value", 1},
      {"-", "expected a digit", 1},
      {"1.", "after '.'", 2},
      {".5", "unexpected byte", 0},
      {"+1", "unexpected byte", 0},
      {"1e", "exponent", 2},
      {"1e+", "exponent", 3},
      {"0x10", "text after the value", 1},
      {"NaN", "unexpected byte", 0},
      {"Infinity", "unexpected byte", 0},
      {"-Infinity", "expected a digit", 1},
      {"1e400", "too large", 0},
      {"[0, -1e400]", "too large", 4},
      {"1 2", "text after the value", 2},
      {"{} {}", "text after the value", 3},
      {"[1]x", "text after the value", 3},
      {"[1,]", "expected a value", 3},
      {"[1 2]", "',' or ']'", 3},
      {"[", "end of text", 1},
      {"[1", "end of text", 2},
      {"{", "member name", 1},
      {R"({"a"})", "':'", 4},
      {R"({"a":})", "expected a value", 5},
      {"{a:1}", "member name", 1},
      {R"({"a":1,})", "member name", 7},
      {R"({"a":1 "b":2})", "',' or '}'", 7},
      {"{'a':1}", "member name", 1},
      {R"("abc)", "end of text in a string", 4},
      {"\"a\nb\"", "control character", 2},
      {std::string("\"a\0b\"", 5), "control character", 2},
      {std::string("[1\0]", 4), "',' or ']'", 2},
      {std::string("\0", 1), "unexpected byte", 0},
      {R"("\x")", "invalid escape", 1},
      {R"("ab\)", "end of text in a string", 4},
      {R"("\u12")", "four hex digits", 1},
      {R"("\uZZZZ")", "four hex digits", 1},
      {R"("\ud800")", "high surrogate", 1},
      {R"("\ud800\u0041")", "high surrogate", 1},
      {R"("\ud800x")", "high surrogate", 1},
      {R"("\udc00")", "low surrogate", 1},
      {R"("\udfff\ud800")", "low surrogate", 1},
      {"\x80", "unexpected byte", 0},
      {"\"\x80\"", "not UTF-8", 1},
      {"\"a\xc0\xaf\"", "not UTF-8", 2},          // an overlong '/'
      {"\"\xe0\x80\xaf\"", "not UTF-8", 1},       // an overlong '/' in three bytes
      {"\"\xed\xa0\x80\"", "not UTF-8", 1},       // a surrogate written as UTF-8
      {"\"\xf4\x90\x80\x80\"", "not UTF-8", 1},   // past U+10FFFF
      {"\"\xe2\x82\"", "not UTF-8", 1},           // cut short
      {"\"\xff\"", "not UTF-8", 1},
      {"\xEF\xBB{}", "unexpected byte", 0},       // half a byte order mark
      {" \xEF\xBB\xBF{}", "unexpected byte", 1},  // the mark after a blank
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json_reference::AgreeWithLibrary(c.text), "") << c.text;
    const std::string error = Error(c.text);
    EXPECT_NE(error.find(c.why), std::string::npos) << c.text << " -> " << error;
    EXPECT_NE(error.find(" at byte " + std::to_string(c.at)), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(Json, NestingIsReadToItsLimitAndRefusedPastItWithoutFault) {
  // Repeats the opening, puts the inner text in the middle and repeats the closing as often: depth
  // 2 with brackets around 0 gives [[0]].
  auto nested = [](int depth, const char* open, const char* close, const char* inner) {
    std::string s;
    for (int k = 0; k < depth; ++k) s += open;
    s += inner;
    for (int k = 0; k < depth; ++k) s += close;
    return s;
  };
  const int limit = plat::json::kMaxDepth;
  // Arrays and objects count towards the same limit. The mixed text opens two levels in each
  // round, so it takes half as many rounds to reach it.
  for (const std::string& text : {nested(limit, "[", "]", ""), nested(limit, "{\"a\":", "}", "1"),
                                  nested(limit / 2, "[{\"k\":", "}]", "null")}) {
    const auto v = plat::json::Parse(text);
    ASSERT_TRUE(v.has_value()) << text.size();
    EXPECT_EQ(json_reference::AgreeWithLibrary(text), "");
    // These texts hold no blanks and are written the way Dump writes, so they have to come back
    // byte for byte.
    EXPECT_EQ(v->Dump(), text);
  }
  // One deeper: refused where the first too-deep bracket stands (the library reads these).
  EXPECT_EQ(Error(nested(limit + 1, "[", "]", "")), "arrays and objects nested too deep at byte " + std::to_string(limit));
  // Here each level is five bytes long, so the offset is not simply the depth as it is for single
  // brackets, and only the reason is checked.
  EXPECT_NE(Error(nested(limit + 1, "{\"a\":", "}", "1")).find("nested too deep"), std::string::npos);
  // The library reads this text and the parser does not, so the comparison has to count a refusal
  // for depth as agreement.
  EXPECT_EQ(json_reference::AgreeWithLibrary(nested(limit + 1, "[", "]", "")), "");
  // Hostile depths, closed or not, end in an error, not in a stack overflow.
  for (const std::string& text : {std::string(1000000, '['), nested(200000, "[", "]", "0"), nested(100000, "{\"\":", "}", "0")})
    EXPECT_NE(Error(text).find("nested too deep"), std::string::npos);
}

TEST(Json, NumbersKeepTheirKindAndValue) {
  struct Case {
    const char* text;
    Kind kind;
    // Empty for two different reasons: the number is written as a real, even a whole one such as
    // 1.0, or it is an integer outside the range of int64_t.
    std::optional<int64_t> asInt;
    double asDouble;
  };
  // The way a number is written decides its kind. Without a point or an exponent it is Unsigned up
  // to 18446744073709551615 and, with a minus sign, Integer down to -9223372036854775808; one step
  // past either end makes it Real. So 9223372036854775808 is still an integer although AsInt64 has
  // no answer for it, and -0 is an Integer of value 0.
  const std::vector<Case> cases = {
      {"0", Kind::Unsigned, 0, 0},
      {"-0", Kind::Integer, 0, 0},
      {"42", Kind::Unsigned, 42, 42},
      {"-42", Kind::Integer, -42, -42},
      {"9223372036854775807", Kind::Unsigned, INT64_MAX, 9223372036854775807.0},
      {"9223372036854775808", Kind::Unsigned, std::nullopt, 9223372036854775808.0},
      {"18446744073709551615", Kind::Unsigned, std::nullopt, 18446744073709551615.0},
      {"-9223372036854775808", Kind::Integer, INT64_MIN, -9223372036854775808.0},
      {"18446744073709551616", Kind::Real, std::nullopt, 18446744073709551616.0},
      {"-9223372036854775809", Kind::Real, std::nullopt, -9223372036854775809.0},
      {"1.0", Kind::Real, std::nullopt, 1.0},
      {"1e2", Kind::Real, std::nullopt, 100.0},
      {"-2.5E-1", Kind::Real, std::nullopt, -0.25},
  };
  for (const Case& c : cases) {
    const auto v = plat::json::Parse(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(v->GetKind(), c.kind) << c.text;
    EXPECT_TRUE(v->IsNumber()) << c.text;
    EXPECT_EQ(v->IsInteger(), c.kind != Kind::Real) << c.text;
    EXPECT_EQ(v->AsInt64(), c.asInt) << c.text;
    // Exact comparison works even where a double cannot hold the integer: 18446744073709551615
    // becomes 18446744073709551616 on both sides.
    EXPECT_EQ(v->AsDouble(), c.asDouble) << c.text;
  }
  // What is not a number answers as none.
  for (const char* text : {"\"1\"", "true", "null", "[1]", "{}"}) {
    const auto v = plat::json::Parse(text);
    ASSERT_TRUE(v.has_value());
    EXPECT_FALSE(v->IsNumber()) << text;
    EXPECT_EQ(v->AsInt64(), std::nullopt) << text;
    // Zero is also a valid number, so a caller that has to tell the two apart must ask IsNumber or
    // AsInt64 first.
    EXPECT_EQ(v->AsDouble(), 0.0) << text;
  }
}

TEST(Json, MembersAreFoundByNameAndElementsByIndex) {
  // Four members are written but three are held, because the name "a" appears twice, and they are
  // held in name order instead of the order of the text.
  const auto v = plat::json::Parse(R"({"z": [10, "x", {"q": false}], "a": true, "a": null, "m": "s"})");
  ASSERT_TRUE(v.has_value());
  ASSERT_EQ(v->Size(), 3u);
  EXPECT_EQ(v->Members()[0].key, "a");
  EXPECT_EQ(v->Members()[1].key, "m");
  EXPECT_EQ(v->Members()[2].key, "z");
  ASSERT_NE(v->Find("a"), nullptr);
  EXPECT_TRUE(v->Find("a")->IsNull()) << "the last of two members of one name";
  EXPECT_EQ(v->Find("m")->AsString(), "s");
  EXPECT_EQ(v->Find("zz"), nullptr);
  // An empty name is a legal key, so this is an ordinary search that finds nothing, not a special
  // case.
  EXPECT_EQ(v->Find(""), nullptr);
  // Refers into the parsed value, so v has to outlive it.
  const Value& z = *v->Find("z");
  ASSERT_TRUE(z.IsArray());
  ASSERT_EQ(z.Size(), 3u);
  EXPECT_EQ(z.At(0).AsInt64(), 10);
  EXPECT_EQ(z.At(1).AsString(), "x");
  EXPECT_EQ(z.Find("x"), nullptr) << "an array has no members";
  ASSERT_NE(z.At(2).Find("q"), nullptr);
  EXPECT_TRUE(z.At(2).Find("q")->IsBool());
  EXPECT_FALSE(z.At(2).Find("q")->AsBool());
  // Asking a value for something its kind does not have gives an empty answer, not an error: size
  // 0, false or an empty string.
  EXPECT_EQ(z.At(1).Size(), 0u) << "a string has no elements";
  EXPECT_EQ(z.At(1).AsBool(), false);
  EXPECT_EQ(z.At(0).AsString(), "");
}

TEST(Json, ManyMembersInAnyOrderAreHeldOnceEachInNameOrder) {
  // Names written from the last to the first, each twice (the second time with its index).
  std::string text = "{";
  const int n = 5000;
  // The first pass writes null for every name and the second writes the index, so a member that
  // reads back as its index shows that the later of the two was kept.
  for (int pass = 0; pass < 2; ++pass)
    for (int k = n - 1; k >= 0; --k) {
      // Only the opening brace is there before the first member, so this puts a comma before each
      // member but that one.
      if (text.size() > 1) text += ',';
      text += "\"m" + std::to_string(k) + "\":" + (pass ? std::to_string(k) : "null");
    }
  text += "}";
  EXPECT_EQ(json_reference::AgreeWithLibrary(text), "");
  const auto v = plat::json::Parse(text);
  ASSERT_TRUE(v.has_value());
  ASSERT_EQ(v->Size(), static_cast<size_t>(n));
  // A strict comparison proves the order and the absence of duplicates at once. Names are compared
  // as text, so "m10" comes before "m2".
  for (size_t k = 1; k < v->Size(); ++k) ASSERT_LT(v->Members()[k - 1].key, v->Members()[k].key) << k;
  for (int k : {0, 1, 777, n - 1}) {
    const Value* m = v->Find("m" + std::to_string(k));
    ASSERT_NE(m, nullptr) << k;
    EXPECT_EQ(m->AsInt64(), k);
  }
}

TEST(Json, DoublesAreWrittenAsTheLibraryWritesThem) {
  struct Case {
    double v;
    const char* text;
  };
  // Whole values keep a ".0", so they read back as reals. Plain digits run from 0.0001 up to below
  // 1e15; outside that range an exponent with at least two digits is used, as in 1e-05. A float is
  // widened first, so 0.1f shows the digits of the double, 0.10000000149011612. JSON has no
  // notation for infinity or NaN, and they become null.
  const std::vector<Case> cases = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {-1.0, "-1.0"},
      {0.1, "0.1"},
      {0.1f, "0.10000000149011612"},
      {37.5, "37.5"},
      {119.9, "119.9"},
      {1e14, "100000000000000.0"},
      {123456789012345.6, "123456789012345.6"},
      {1e15, "1e+15"},
      {1234567890123456.7, "1.2345678901234567e+15"},  // 17 digits, one of two that read back
      {1e20, "1e+20"},
      {1.5e300, "1.5e+300"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {1.25e-7, "1.25e-07"},
      {5e-324, "5e-324"},
      {DBL_MAX, "1.7976931348623157e+308"},
      {-DBL_MIN, "-2.2250738585072014e-308"},
      {static_cast<double>(FLT_MAX), "3.4028234663852886e+38"},
      {0.30000000000000004, "0.30000000000000004"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
  };
  for (const Case& c : cases) {
    // Starts with a character already in place, to show that AppendNumber adds to the string and
    // does not replace it.
    std::string out = "x";
    plat::json::AppendNumber(out, c.v);
    EXPECT_EQ(out, std::string("x") + c.text);
    EXPECT_EQ(out.substr(1), nlohmann::json(c.v).dump()) << c.text;
  }
  // Any double, and any float held as a double: the library's digits, which read back exactly.
  std::mt19937_64 bits(20261224);
  int checked = 0;
  for (int k = 0; k < 200000; ++k) {
    const uint64_t b = bits();
    double d;
    // Odd rounds take all 64 bits as a double. Even rounds take the low 32 as a float, and every
    // fourth one rounds that to three decimals. Raw bits reach tiny, huge and non-finite values
    // that a range of ordinary numbers would hardly touch, and memcpy is the defined way to
    // reinterpret them.
    if (k % 2) {
      std::memcpy(&d, &b, sizeof d);
    } else {
      float f;
      const uint32_t b32 = static_cast<uint32_t>(b);
      std::memcpy(&f, &b32, sizeof f);
      // The multiplication is done in double, where even the largest float times 1000 does not
      // overflow.
      d = k % 4 ? f : std::round(static_cast<double>(f) * 1000) / 1000;  // also the short decimals
    }
    std::string out;
    plat::json::AppendNumber(out, d);
    ASSERT_EQ(out, nlohmann::json(d).dump()) << k;
    // Infinity and NaN are written as null, which has no number to read back.
    if (!std::isfinite(d)) continue;
    const auto back = plat::json::Parse(out);
    ASSERT_TRUE(back.has_value()) << out;
    ASSERT_EQ(back->AsDouble(), d) << out;
    ++checked;
  }
  // Non-finite patterns are rare, about 1 in 256 for floats and 1 in 2048 for doubles, so some 440
  // of the 200000 rounds are skipped. The bound catches a loop that skips far more.
  EXPECT_GT(checked, 190000);
}

TEST(Json, StringsAreWrittenAsTheLibraryWritesThem) {
  std::vector<std::string> strings = {
      "", "plain", "quote \" and backslash \\ and slash /", "\b\f\n\r\t", std::string("nul \0 inside", 12),
      "\x01\x1f\x7f", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
  };
  // Every ASCII byte on its own, which takes in all the control characters, the quote and the
  // backslash. It stops at 0x80 because a single byte from there on is not valid UTF-8.
  for (int c = 0; c < 0x80; ++c) strings.push_back(std::string(1, static_cast<char>(c)));
  for (const std::string& s : strings) {
    std::string out;
    plat::json::AppendString(out, s);
    EXPECT_EQ(out, nlohmann::json(s).dump()) << s;
    const auto back = plat::json::Parse(out);
    ASSERT_TRUE(back.has_value()) << out;
    EXPECT_EQ(back->AsString(), s);
  }
  // Ill-formed UTF-8 (which the library refuses to write by default) comes out as U+FFFD, as
  // the library writes it when told to replace: one for each longest valid start.
  for (const std::string s : {"\x80", "a\xff" "b", "\xc3", "\xc3(", "\xe2\x82", "\xe2\x82x", "\xed\xa0\x80",
                              "\xf0\x9f\x98", "\xf0\x9f\x98\xf0\x9f\x98\x80", "\xc0\xaf", "\xf5\x80\x80\x80",
                              "ok\xe2\x82\xac\x80\x80ok"}) {
    std::string out;
    plat::json::AppendString(out, s);
    // The arguments ask for no indentation, leave non-ASCII text unescaped and replace bad bytes
    // instead of throwing. E2 82 before an x is the valid start of one character and gives one
    // U+FFFD, while C0 AF gives two, since neither byte can start a character.
    EXPECT_EQ(out, nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) << out;
    // The replaced text has to be valid JSON in its own right.
    EXPECT_EQ(json_reference::AgreeWithLibrary(out), "") << out;
  }
}

TEST(Json, BuiltValuesAreWrittenAsTheLibraryWritesThem) {
  // Starts as null and becomes an object when the first key is set.
  Value ours;
  nlohmann::json ref;
  // Gives both sides the same C++ value with its own type, so every call also tests how that type
  // is converted: int, size_t, bool, float or a C string.
  auto both = [&](const char* key, auto v) {
    ours[key] = v;
    ref[key] = v;
  };
  both("scene", std::string("GamePlay"));
  both("frame", int64_t{123456789012});
  both("mode", 2);
  both("stars", size_t{7});
  both("gameOver", false);
  // Held as a double, so the text shows the digits of the widened value and not the short form of
  // the float.
  both("clock", 59.983334f);
  both("turn", -90.f);
  both("ratio", 0.1);
  both("player", "Ann \"A\" \xc3\xa9");
  both("mode", 3);  // set again: one member, the new value
  // An empty array has to be made explicitly, because a default value is null, as the member after
  // it shows.
  ours["empty"] = Value::Array();
  ref["empty"] = nlohmann::json::array();
  ours["none"] = Value();
  ref["none"] = nullptr;
  ours["at"] = Value::Array({195.5f, 844.f});
  // nlohmann::json takes a braced list for an object only when every item is a pair that starts
  // with a string, so two numbers make an array.
  ref["at"] = {195.5f, 844.f};
  Value tray = Value::Array();
  nlohmann::json refTray = nlohmann::json::array();
  for (int k = 0; k < 3; ++k) {
    Value piece;
    nlohmann::json refPiece;
    piece["slot"] = k;
    refPiece["slot"] = k;
    piece["id"] = 44 - k;
    refPiece["id"] = 44 - k;
    // The minus applies to the int, so the first round gives 0.0 and not -0.0. The third gives
    // -20000000.0, still without an exponent.
    piece["screen"] = Value::Array({k * 0.3f, -k * 1e7f});
    refPiece["screen"] = {k * 0.3f, -k * 1e7f};
    tray.Push(piece);
    refTray.push_back(refPiece);
  }
  tray.Push(Value());
  refTray.push_back(nullptr);
  ours["tray"] = tray;
  ref["tray"] = refTray;
  Value nested;
  // Each missing step of the chain is created as an object on the way down.
  nested["b"]["a"] = true;
  ref["nested"]["b"]["a"] = true;
  ours["nested"] = nested;
  EXPECT_EQ(ours.Dump(), ref.dump());
  // The text is compared first and then the values themselves, so an error in one cannot hide
  // behind the other.
  EXPECT_EQ(json_reference::Differs(ours, ref), "");
  // What is written reads back as what was built.
  const auto back = plat::json::Parse(ours.Dump());
  ASSERT_TRUE(back.has_value());
  // The parser makes 3 an Unsigned although it was set from an int here, and the two still have to
  // count as equal.
  EXPECT_EQ(*back, ours);
  EXPECT_NE(*back, Value::Object());
  EXPECT_EQ(Value::Object().Dump(), "{}");
  EXPECT_EQ(Value().Dump(), "null");
}

// Texts near the ones the game reads, changed a byte at a time, as a fuzzer would but the same
// every run: every one is accepted or refused as the library does, as the same value.
TEST(Json, ChangedTextsAreJudgedAsTheLibraryJudgesThem) {
  const std::vector<std::string> seeds = {
      R"({"score": 1234, "countTimeLeft": 37.5, "isSaveMe": true, "cells": [{"i": 0, "j": -1}], "blocks": []})",
      R"({"status":200,"players":[{"player_name":"\u00e9\ud83d\ude00","score":18446744073709551615}]})",
      R"([null, false, -0.0, 1e-7, "a\"\\\/\b\f\n\r\t", {"": []}])",
      "\xEF\xBB\xBF [\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\", 9223372036854775808, -9223372036854775809]",
  };
  // Edits draw on bytes with a meaning in JSON, letters of the literals and escapes, and lead and
  // continuation bytes of UTF-8, so that many results are close to valid instead of plain noise.
  const std::string alphabet = "{}[]\",:\\/ \t\n0123456789-+.eEtrufalsnbu\x7f\x80\xbf\xc3\xe2\xed\xf0\xf4\xff";
  std::mt19937 rnd(7);
  int accepted = 0, refused = 0;
  for (int k = 0; k < 30000; ++k) {
    // The standard fixes the sequence of mt19937, and taking the remainder keeps the choices the
    // same with every standard library, which its distributions would not promise.
    std::string text = seeds[rnd() % seeds.size()];
    const int edits = 1 + static_cast<int>(rnd() % 3);
    // A cut at position 0 leaves nothing, and a further edit would then divide by a size of zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const size_t at = rnd() % text.size();
      const char c = alphabet[rnd() % alphabet.size()];
      // Overwrites a byte, inserts one before it, removes it, or cuts the text off there. The
      // position is always inside the text, so a cut removes at least one byte.
      switch (rnd() % 4) {
        case 0: text[at] = c; break;
        case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
        case 2: text.erase(at, 1); break;
        default: text.resize(at); break;
      }
    }
    const std::string problem = json_reference::AgreeWithLibrary(text);
    // Stops at the first disagreement and prints the text, which is enough to repeat the case
    // alone.
    ASSERT_EQ(problem, "") << text;
    (plat::json::Parse(text) ? accepted : refused)++;
  }
  // Both sides of the line were tried.
  EXPECT_GT(accepted, 1000);
  EXPECT_GT(refused, 1000);
}

}  // namespace
