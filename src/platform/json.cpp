// The JSON reader (a recursive descent over the bytes, bounded in depth) and writer.
#include "platform/json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// The shortest-digits conversion of a double (Grisu2), header only: the saved games and every
// number the program ever wrote keep the same text.
#include <nlohmann/detail/conversions/to_chars.hpp>

namespace plat::json {

namespace {

// The length of the well-formed UTF-8 sequence at s[0..n) (1 to 4), or 0 when it is not one,
// with *good set to how many of its first bytes are a valid start (at least 1): the bytes a
// reader replaces by one U+FFFD. The ranges are those of RFC 3629: no overlong forms, no
// UTF-16 surrogates (U+D800 to U+DFFF), nothing past U+10FFFF.
size_t Utf8Length(const unsigned char* s, size_t n, size_t* good) {
  const unsigned char c = s[0];
  *good = 1;
  if (c < 0x80) return 1;
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    // These limits narrow the second byte only: E0 80 80 would be overlong, and ED A0 80 would be
    // the surrogate U+D800.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (size_t k = 1; k < len; ++k) {
    // A sequence cut off by the end of the input stops here: E2 82 at the end returns 0 with *good
    // at 2, so the two bytes count as one fault.
    if (k >= n) return 0;
    const unsigned char b = s[k];
    if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return 0;
    *good = k + 1;
  }
  return len;
}

// Does not check cp: the caller must pass no surrogate and nothing past U+10FFFF, which
// ParseString ensures. U+20AC, for example, gives the three bytes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The order of the members by key, members of one key in their stored order: a merge sort of
// their indices, in O(n log n) steps for any input.
std::vector<uint32_t> KeyOrder(const std::vector<Value::Member>& m) {
  const size_t n = m.size();
  std::vector<uint32_t> order(n), merged(n);
  for (size_t k = 0; k < n; ++k) order[k] = static_cast<uint32_t>(k);
  // Works bottom-up: sorted runs of width indices are merged in pairs until one run covers
  // everything. Five members take passes of width 1, 2 and 4.
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      // Both ends are clamped to n, so a last run without a partner is just copied across.
      const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      // The right run goes first only when its key is strictly smaller. Equal keys thus keep their
      // stored order, which ParseObject relies on to find the last duplicate.
      size_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi) merged[out++] = m[order[b]].key < m[order[a]].key ? order[b++] : order[a++];
      while (a < mid) merged[out++] = order[a++];
      while (b < hi) merged[out++] = order[b++];
    }
    order.swap(merged);
  }
  return order;
}

}  // namespace

namespace detail {

// Reads a view of the caller's bytes, which must stay alive as long as the parser is used. p_ only
// moves forward; each successful Parse method leaves it just past what it read. A fault is
// recorded once and false is then returned straight up the call chain, so Error reports the place
// where reading stopped making sense.
class Parser {
 public:
  explicit Parser(std::string_view text)
      : begin_(reinterpret_cast<const unsigned char*>(text.data())), p_(begin_), end_(begin_ + text.size()) {}

  // On failure out may hold a partly built array or object, which is why Parse hands back nothing
  // in that case.
  bool Document(Value& out) {
    // A byte order mark may come first.
    if (end_ - p_ >= 3 && p_[0] == 0xEF && p_[1] == 0xBB && p_[2] == 0xBF) p_ += 3;
    SkipBlanks();
    if (!ParseValue(out, 1)) return false;
    SkipBlanks();
    // A NUL byte ends the text there, as it ends a C string: what follows is not read (a file
    // padded with zeros after its text reads as the text).
    if (p_ != end_ && *p_ != '\0') return Fail("text after the value");
    return true;
  }

  // The fault, with the offset of the byte it was found at.
  std::string Error() const { return error_ + " at byte " + std::to_string(errorAt_ - begin_); }

 private:
  // Returns false so that a caller can record a fault and leave in one statement. FailAt is for
  // faults noticed after p_ has moved past the place to report.
  bool Fail(const char* what) { return FailAt(p_, what); }
  bool FailAt(const unsigned char* at, const char* what) {
    error_ = what;
    errorAt_ = at;
    return false;
  }

  void SkipBlanks() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // The first byte alone decides which reader runs. Pass a fresh Value as out: the array and
  // object readers append to its members and do not clear them.
  bool ParseValue(Value& out, int depth) {
    if (p_ == end_) return Fail("unexpected end of text, expected a value");
    switch (*p_) {
      case '{':
      case '[':
        // Tested before descending, which bounds the recursion through ParseArray and ParseObject.
        // A scalar may sit one level deeper than the limit, as it does not recurse.
        if (depth > kMaxDepth) return Fail("arrays and objects nested too deep");
        return *p_ == '{' ? ParseObject(out, depth) : ParseArray(out, depth);
      case '"': {
        std::string s;
        if (!ParseString(s)) return false;
        out = Value(std::move(s));
        return true;
      }
      case 't':
        return Literal("true", Value(true), out);
      case 'f':
        return Literal("false", Value(false), out);
      case 'n':
        return Literal("null", Value(), out);
      default:
        if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return ParseNumber(out);
        return Fail("unexpected byte, expected a value");
    }
  }

  // Only the bytes of the word are compared, so "truex" passes here; the x is then refused by the
  // caller as text after the value or as a missing comma.
  bool Literal(const char* word, Value v, Value& out) {
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return Fail("invalid literal");
    p_ += n;
    out = std::move(v);
    return true;
  }

  bool ParseArray(Value& out, int depth) {
    ++p_;  // '['
    // Set before any item is read, so that [] comes out as an empty Array and not as Null.
    out.kind_ = Value::Kind::Array;
    SkipBlanks();
    // The empty array needs its own test, because the loop demands a value after each comma and so
    // refuses [1,].
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      Value item;
      SkipBlanks();
      if (!ParseValue(item, depth + 1)) return false;
      // Array items live in the same list as object members, with the key left unused.
      out.members_.push_back(Value::Member{std::string(), std::move(item)});
      SkipBlanks();
      if (p_ == end_) return Fail("unexpected end of text in an array");
      if (*p_ == ']') {
        ++p_;
        return true;
      }
      if (*p_ != ',') return Fail("expected ',' or ']' in an array");
      ++p_;
    }
  }

  bool ParseObject(Value& out, int depth) {
    ++p_;  // '{'
    out.kind_ = Value::Kind::Object;
    std::vector<Value::Member>& members = out.members_;
    SkipBlanks();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      SkipBlanks();
      // This also refuses a closing brace after a comma, so {"a":1,} is a fault.
      if (p_ == end_ || *p_ != '"') return Fail("expected a member name in quotes");
      Value::Member m;
      if (!ParseString(m.key)) return false;
      SkipBlanks();
      if (p_ == end_ || *p_ != ':') return Fail("expected ':' after a member name");
      ++p_;
      SkipBlanks();
      if (!ParseValue(m.value, depth + 1)) return false;
      members.push_back(std::move(m));
      SkipBlanks();
      if (p_ == end_) return Fail("unexpected end of text in an object");
      if (*p_ == '}') {
        ++p_;
        break;
      }
      if (*p_ != ',') return Fail("expected ',' or '}' in an object");
      ++p_;
    }
    // Sorted by name; of members with the same name the last one stays.
    const size_t n = members.size();
    if (n > 1) {
      const std::vector<uint32_t> order = KeyOrder(members);
      std::vector<Value::Member> sorted;
      sorted.reserve(n);
      for (size_t k = 0; k < n; ++k) {
        // Equal keys are neighbours here in stored order, so all but the last of a run are
        // skipped: {"b":1,"a":2,"b":3} leaves a as 2 and b as 3. The test reads only members that
        // have not been moved from yet.
        if (k + 1 < n && members[order[k + 1]].key == members[order[k]].key) continue;
        sorted.push_back(std::move(members[order[k]]));
      }
      members = std::move(sorted);
    }
    return true;
  }

  // Four hex digits after "\u", or -1.
  long Hex4() {
    if (end_ - p_ < 4) return -1;
    long v = 0;
    for (int k = 0; k < 4; ++k) {
      const unsigned char c = p_[k];
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        return -1;
      v = v * 16 + d;
    }
    // p_ moves only when all four digits are valid. The digits 00e9 give 14 * 16 + 9 = 233.
    p_ += 4;
    return v;
  }

  // Appends the decoded text to out, which callers pass empty. Plain ASCII is copied, a backslash
  // starts an escape, and bytes from 0x80 up must form whole UTF-8 sequences, so what is stored is
  // well-formed UTF-8.
  bool ParseString(std::string& out) {
    ++p_;  // '"'
    for (;;) {
      if (p_ == end_) return Fail("unexpected end of text in a string");
      const unsigned char c = *p_;
      if (c == '"') {
        ++p_;
        return true;
      }
      // This includes a raw NUL: it ends the text after the value but is a fault inside a string.
      if (c < 0x20) return Fail("control character in a string (it must be escaped)");
      if (c < 0x80 && c != '\\') {
        out += static_cast<char>(c);
        ++p_;
        continue;
      }
      if (c == '\\') {
        // Remembered so that a bad escape is reported at its backslash, not where reading stopped.
        const unsigned char* at = p_;
        if (++p_ == end_) return Fail("unexpected end of text in a string");
        const unsigned char e = *p_++;
        switch (e) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '/': out += '/'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'u': {
            long cp = Hex4();
            if (cp < 0) return FailAt(at, "\\u must be followed by four hex digits");
            if (cp >= 0xDC00 && cp <= 0xDFFF) return FailAt(at, "\\u escape of a low surrogate with no high one before it");
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              long low = -1;
              if (end_ - p_ >= 2 && p_[0] == '\\' && p_[1] == 'u') {
                p_ += 2;
                low = Hex4();
              }
              if (low < 0xDC00 || low > 0xDFFF)
                return FailAt(at, "\\u escape of a high surrogate not followed by one of a low surrogate");
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            AppendUtf8(out, static_cast<uint32_t>(cp));
            break;
          }
          default:
            return FailAt(at, "invalid escape in a string");
        }
        continue;
      }
      size_t good;
      // The count in good matters only to AppendString, which replaces bad bytes; here they are
      // refused.
      const size_t len = Utf8Length(p_, static_cast<size_t>(end_ - p_), &good);
      if (len == 0) return Fail("bytes that are not UTF-8 in a string");
      out.append(reinterpret_cast<const char*>(p_), len);
      p_ += len;
    }
  }

  // Walks the JSON grammar before converting anything, so forms that strtod would take but JSON
  // does not, such as hex digits or "inf", never reach it.
  bool ParseNumber(Value& out) {
    const unsigned char* start = p_;
    auto digit = [this] { return p_ != end_ && *p_ >= '0' && *p_ <= '9'; };
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (!digit()) return Fail("invalid number: expected a digit");
    // A leading zero stands alone; the digit after it is text after the value.
    if (*p_ == '0') {
      ++p_;
    } else {
      while (digit()) ++p_;
    }
    // A fraction or an exponent clears this, so 1.0 and 1e2 are read as doubles although they are
    // whole.
    bool integer = true;
    if (p_ != end_ && *p_ == '.') {
      integer = false;
      ++p_;
      if (!digit()) return Fail("invalid number: expected a digit after '.'");
      while (digit()) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integer = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digit()) return Fail("invalid number: expected a digit in the exponent");
      while (digit()) ++p_;
    }
    if (integer) {
      // Within 64 bits it stays an integer; beyond, it is read as a double like any other.
      uint64_t m = 0;
      bool fits = true;
      // Adding negative, which is 0 or 1, steps over the minus sign.
      for (const unsigned char* q = start + negative; q != p_; ++q) {
        const unsigned d = *q - '0';
        // Asks before multiplying whether m * 10 + d would pass 18446744073709551615. With m at
        // 1844674407370955161, a d of 5 still fits and a d of 6 does not.
        if (m > (std::numeric_limits<uint64_t>::max() - d) / 10) {
          fits = false;
          break;
        }
        m = m * 10 + d;
      }
      if (fits && !negative) {
        out = Value(m);
        return true;
      }
      if (fits && m <= uint64_t{1} << 63) {
        // 2^63 has no positive int64_t to negate, so the smallest value is named directly and
        // -9223372036854775808 remains an integer.
        out = Value(m == uint64_t{1} << 63 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(m));
        return true;
      }
    }
    // strtod needs a terminated string, which the view does not promise, hence the copy.
    const std::string token(reinterpret_cast<const char*>(start), static_cast<size_t>(p_ - start));
    const double v = std::strtod(token.c_str(), nullptr);
    // 1e999 becomes infinity and is refused, whereas a number too small for a double is accepted.
    if (!std::isfinite(v)) return FailAt(start, "number too large for a double");
    out = Value(v);
    return true;
  }

  // Stays at the first byte of the text, before any byte order mark, so that fault offsets count
  // the caller's bytes.
  const unsigned char* begin_;
  const unsigned char* p_;
  const unsigned char* end_;
  std::string error_;
  // Null until a fault is recorded: call Error only after Document has returned false.
  const unsigned char* errorAt_ = nullptr;
};

}  // namespace detail

Value Value::Array(std::initializer_list<Value> items) {
  Value v;
  v.kind_ = Kind::Array;
  v.members_.reserve(items.size());
  // The elements of an initializer list are const, so the items are copied, not moved.
  for (const Value& item : items) v.members_.push_back(Member{std::string(), item});
  return v;
}

Value Value::Object() {
  Value v;
  v.kind_ = Kind::Object;
  return v;
}

// Integers beyond 2^53 may be rounded. A value that is not a number gives 0, so test the kind
// first where the difference matters.
double Value::AsDouble() const {
  switch (kind_) {
    case Kind::Integer: return static_cast<double>(int_);
    case Kind::Unsigned: return static_cast<double>(uint_);
    case Kind::Real: return real_;
    default: return 0;
  }
}

// A Real is not converted even when whole: 3.0 gives nothing, as does an Unsigned above 2^63 - 1.
std::optional<int64_t> Value::AsInt64() const {
  if (kind_ == Kind::Integer) return int_;
  if (kind_ == Kind::Unsigned && uint_ <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    return static_cast<int64_t>(uint_);
  return std::nullopt;
}

size_t Value::Size() const { return kind_ == Kind::Array || kind_ == Kind::Object ? members_.size() : 0; }

// k is not checked and must be below Size().
const Value& Value::At(size_t k) const { return members_[k].value; }

// The search has to be linear, since operator[] appends new keys at the end and the members need
// not be in key order. The pointer is good only until members are added.
const Value* Value::Find(std::string_view key) const {
  if (kind_ != Kind::Object) return nullptr;
  for (const Member& m : members_)
    if (m.key == key) return &m.value;
  return nullptr;
}

// A missing key is added with a Null value. The reference returned can dangle after the next
// insertion, as the vector may move its members.
Value& Value::operator[](std::string_view key) {
  if (kind_ == Kind::Null) kind_ = Kind::Object;
  for (Member& m : members_)
    if (m.key == key) return m.value;
  members_.push_back(Member{std::string(key), Value()});
  return members_.back().value;
}

void Value::Push(Value v) {
  if (kind_ == Kind::Null) kind_ = Kind::Array;
  members_.push_back(Member{std::string(), std::move(v)});
}

bool Value::operator==(const Value& other) const {
  if (IsNumber() && other.IsNumber() && kind_ != other.kind_) {
    // Comparing as doubles can round: the integer 9007199254740993 equals the real
    // 9007199254740992.0.
    if (kind_ == Kind::Real || other.kind_ == Kind::Real) return AsDouble() == other.AsDouble();
    // An Integer and an Unsigned: the same value only when both are 0 to 2^63 - 1.
    return AsInt64() == other.AsInt64();
  }
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::Null: return true;
    case Kind::Bool: return bool_ == other.bool_;
    case Kind::Integer: return int_ == other.int_;
    case Kind::Unsigned: return uint_ == other.uint_;
    case Kind::Real: return real_ == other.real_;
    case Kind::String: return text_ == other.text_;
    case Kind::Array: return members_ == other.members_;
    case Kind::Object: {
      if (members_.size() != other.members_.size()) return false;
      // Looked up by key, so member order does not matter. The parser and operator[] keep keys
      // unique, so with equal sizes a search in one direction is enough.
      for (const Member& m : members_) {
        const Value* v = other.Find(m.key);
        if (!v || !(*v == m.value)) return false;
      }
      return true;
    }
  }
  return false;
}

std::string Value::Dump() const {
  std::string out;
  DumpTo(out);
  return out;
}

// The whole tree appends to one string, with no blanks between tokens.
void Value::DumpTo(std::string& out) const {
  switch (kind_) {
    case Kind::Null: out += "null"; break;
    case Kind::Bool: out += bool_ ? "true" : "false"; break;
    case Kind::Integer: out += std::to_string(int_); break;
    case Kind::Unsigned: out += std::to_string(uint_); break;
    case Kind::Real: AppendNumber(out, real_); break;
    case Kind::String: AppendString(out, text_); break;
    case Kind::Array:
      out += '[';
      for (size_t k = 0; k < members_.size(); ++k) {
        if (k) out += ',';
        members_[k].value.DumpTo(out);
      }
      out += ']';
      break;
    case Kind::Object: {
      out += '{';
      // Sorted on every write, so the order in which keys were added does not show in the text.
      const std::vector<uint32_t> order = KeyOrder(members_);
      for (size_t k = 0; k < order.size(); ++k) {
        if (k) out += ',';
        const Member& m = members_[order[k]];
        AppendString(out, m.key);
        out += ':';
        m.value.DumpTo(out);
      }
      out += '}';
      break;
    }
  }
}

// error may be null and is written only on failure.
std::optional<Value> Parse(std::string_view text, std::string* error) {
  detail::Parser parser(text);
  Value v;
  if (!parser.Document(v)) {
    if (error) *error = parser.Error();
    return std::nullopt;
  }
  return v;
}

void AppendNumber(std::string& out, double v) {
  // JSON has no NaN or infinity, so such a number reads back as Null.
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[64];
  // The conversion writes no terminating NUL; the length comes from the end pointer it returns.
  const char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, static_cast<size_t>(end - buf));
}

// Never fails, unlike the parser: bad bytes are replaced, so the result is always a string that
// ParseString accepts.
void AppendString(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = b[i];
    if (c >= 0x80) {
      size_t good;
      const size_t len = Utf8Length(b + i, n - i, &good);
      if (len) {
        out.append(s.data() + i, len);
        i += len;
      } else {
        out += "\xEF\xBF\xBD";
        // Skips only the valid start of the broken sequence, so a good byte after it survives: E2
        // 82 41 gives one U+FFFD and then A.
        i += good;
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace plat::json
