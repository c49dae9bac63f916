// Decimal numbers in text, read and written as a stream in the classic locale reads and writes
// them, without a stream: the streams would bring the standard library's whole locale machinery
// into the web build (a tenth of its code). The decimal point is "." as the program never
// changes the C locale; the web build's standard library has no floating-point from_chars.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace plat::decimal {

// Reads the whole text, after any leading blanks, as [+-]DIGITS[.DIGITS][(e|E)[+-]DIGITS], where
// the digits on one side of the point may be left out: what `stream >> value` takes up to the
// end. False for anything else and for a value too large for Real (out is then left alone); a
// value too small for Real reads as the nearest one it holds, as the stream reads it.
template <class Real>
bool Read(const std::string& text, Real& out) {
  static_assert(std::is_same_v<Real, float> || std::is_same_v<Real, double>);
  const size_t n = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
  auto digit = [&](size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
  size_t i = 0;
  while (i < n && blank(text[i])) ++i;
  const size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t mantissa = 0;
  for (; digit(i); ++i) ++mantissa;
  if (i < n && text[i] == '.') {
    for (++i; digit(i); ++i) ++mantissa;
  }
  if (mantissa == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  if (i != n) return false;
  const char* first = text.c_str() + start;
  char* end = nullptr;
  Real value;
  if constexpr (std::is_same_v<Real, float>) {
    value = std::strtof(first, &end);
  } else {
    value = std::strtod(first, &end);
  }
  if (end != text.c_str() + n || std::isinf(value)) return false;
  out = value;
  return true;
}

// The value with `digits` digits after the point (fixed) or `digits` significant digits (as
// `stream << std::setprecision(digits) << value` writes it, without std::fixed).
template <class Real>
std::string Write(Real value, int digits, bool fixed) {
  const double v = value;
  const char* format = fixed ? "%.*f" : "%.*g";
  const int size = std::snprintf(nullptr, 0, format, digits, v);
  if (size <= 0) return "";
  std::string text(static_cast<size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, format, digits, v);
  return text;
}

}  // namespace plat::decimal
