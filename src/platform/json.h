// JSON values: a strict reader of JSON text, and a compact writer. What the saved-game record,
// the leaderboard's replies and the state dump need of JSON, and no more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plat::json {

// The deepest nesting of arrays and objects a text may have (the top value counts as one);
// deeper texts are refused rather than read with unbounded recursion.
inline constexpr int kMaxDepth = 256;

namespace detail {
class Parser;
}  // namespace detail

// One JSON value: null, true/false, a number, a string (UTF-8), an array or an object.
// Numbers keep what the text said: an integer written without fraction or exponent that fits
// 64 bits stays an integer (Integer when negative, Unsigned otherwise), anything else is Real.
// An object holds each member name once: read from text, its members are in name order (of
// members of one name, the last one written stays); built, in the order they were added. Its
// text has them in name order either way.
class Value {
 public:
  enum class Kind : uint8_t { Null, Bool, Integer, Unsigned, Real, String, Array, Object };
  // An object member (key and value), or an array element (key empty).
  struct Member;

  // Null.
  Value() = default;
  Value(std::nullptr_t);
  Value(bool b);
  // A signed integer type gives Integer, an unsigned one Unsigned.
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  Value(T v);
  // A float is held as the double of the same value.
  Value(double v);
  Value(float v);
  Value(const char* s);
  Value(std::string s);
  Value(std::string_view s);
  // An array of these elements.
  static Value Array(std::initializer_list<Value> items = {});
  // An object with no members.
  static Value Object();

  Kind GetKind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsBool() const { return kind_ == Kind::Bool; }
  // Integer, Unsigned or Real.
  bool IsNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Unsigned || kind_ == Kind::Real; }
  // Integer or Unsigned.
  bool IsInteger() const { return kind_ == Kind::Integer || kind_ == Kind::Unsigned; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsArray() const { return kind_ == Kind::Array; }
  bool IsObject() const { return kind_ == Kind::Object; }

  // The flag; false for anything but a Bool.
  bool AsBool() const { return kind_ == Kind::Bool && bool_; }
  // Any number as the nearest double; 0 for anything else.
  double AsDouble() const;
  // An integer that fits 64 signed bits, or none (a Real, an Unsigned above 2^63 - 1, no number).
  std::optional<int64_t> AsInt64() const;
  // The Unsigned's value; 0 for anything else.
  uint64_t AsUnsigned() const { return kind_ == Kind::Unsigned ? uint_ : 0; }
  // The string's bytes; empty for anything else.
  const std::string& AsString() const { return text_; }

  // The number of elements of an array or members of an object; 0 for anything else.
  size_t Size() const;
  // Element k of an array (k < Size()).
  const Value& At(size_t k) const;
  // The member called key of an object, or null when there is none or this is no object.
  const Value* Find(std::string_view key) const;
  // The elements (keys empty) or the members, as stored.
  const std::vector<Member>& Members() const { return members_; }

  // The member called key, added as null if missing; a null value becomes an empty object
  // first. Only for objects and null.
  Value& operator[](std::string_view key);
  // Appends an element; a null value becomes an empty array first. Only for arrays and null.
  void Push(Value v);

  // The value as compact JSON text: no spaces, object members in key order, numbers as
  // AppendNumber writes them, strings as AppendString writes them.
  std::string Dump() const;
  void DumpTo(std::string& out) const;

  // The same value: numbers compare by value whatever their kind (an integer and a Real as
  // doubles), arrays element by element, objects member by member.
  bool operator==(const Value& other) const;

 private:
  friend class detail::Parser;

  Kind kind_ = Kind::Null;
  union {
    bool bool_;
    int64_t int_;
    uint64_t uint_;
    double real_ = 0;
  };
  std::string text_;
  std::vector<Member> members_;
};

struct Value::Member {
  std::string key;
  Value value;
  bool operator==(const Member&) const = default;
};

// (Defined here, where Member is complete: each one may have to destroy the member list.)
inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool b) : kind_(Kind::Bool) { bool_ = b; }
template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int>>
inline Value::Value(T v) {
  if constexpr (std::is_signed_v<T>) {
    kind_ = Kind::Integer;
    int_ = static_cast<int64_t>(v);
  } else {
    kind_ = Kind::Unsigned;
    uint_ = static_cast<uint64_t>(v);
  }
}
inline Value::Value(double v) : kind_(Kind::Real) { real_ = v; }
inline Value::Value(float v) : Value(static_cast<double>(v)) {}
inline Value::Value(const char* s) : kind_(Kind::String), text_(s) {}
inline Value::Value(std::string s) : kind_(Kind::String), text_(std::move(s)) {}
inline Value::Value(std::string_view s) : kind_(Kind::String), text_(s) {}

// Reads text as exactly one JSON value (RFC 8259) with optional blanks around it and an
// optional UTF-8 byte order mark first; a NUL byte after the value ends the text (what follows
// is not read), as it ends a C string. None when the text is not that, with *error (when not
// null) set to one line naming the fault and its byte offset from 0: trailing text, a bad
// literal or number, a number too large for a double, a control character or bad escape in a
// string, an unpaired UTF-16 surrogate, bytes that are not UTF-8, nesting deeper than kMaxDepth.
// Never throws; reads any bytes without fault.
std::optional<Value> Parse(std::string_view text, std::string* error = nullptr);

// Appends a double as JSON: the shortest digits that read back as the same double where the
// digits algorithm finds them (1.0, 0.1, 1e+20, -0.0, 1e-05, 3.4028234663852886e+38), "null"
// for infinities and NaN.
void AppendNumber(std::string& out, double v);

// Appends s as a JSON string in quotes: '"', '\\' and the control characters escaped (\n, \t,
// \b, \f, \r, else \u00xx), other UTF-8 as it is; each ill-formed UTF-8 sequence (its longest
// valid start, or one byte) is written as U+FFFD.
void AppendString(std::string& out, std::string_view s);

}  // namespace plat::json
