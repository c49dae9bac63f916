// Our JSON reader and writer checked against a widely used JSON library as the reference: the
// same texts accepted and refused, the same values read, the same text written. Shared by the
// unit tests and the fuzz target of the reader.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/json.h"

namespace json_reference {

// The nesting of arrays and objects of a value as the library read it (a scalar is 0).
inline int Depth(const nlohmann::json& v) {
  if (!v.is_array() && !v.is_object()) return 0;
  int deepest = 0;
  for (const auto& e : v) deepest = std::max(deepest, Depth(e));
  return deepest + 1;
}

// "" when ours holds what the library read, else where the first difference is (path).
inline std::string Differs(const plat::json::Value& ours, const nlohmann::json& ref, const std::string& path = "$") {
  using K = plat::json::Value::Kind;
  using T = nlohmann::json::value_t;
  auto kind = [&](const char* what) { return path + ": ours is not " + what; };
  switch (ref.type()) {
    case T::null:
      return ours.IsNull() ? "" : kind("null");
    case T::boolean:
      if (!ours.IsBool()) return kind("a bool");
      return ours.AsBool() == ref.get<bool>() ? "" : path + ": another bool";
    case T::number_integer:
      if (ours.GetKind() != K::Integer) return kind("a signed integer");
      return ours.AsInt64() == ref.get<int64_t>() ? "" : path + ": another integer";
    case T::number_unsigned:
      if (ours.GetKind() != K::Unsigned) return kind("an unsigned integer");
      return ours.AsUnsigned() == ref.get<uint64_t>() ? "" : path + ": another unsigned integer";
    case T::number_float: {
      if (ours.GetKind() != K::Real) return kind("a real number");
      const double a = ours.AsDouble(), b = ref.get<double>();
      return a == b && std::signbit(a) == std::signbit(b) ? "" : path + ": another real number";
    }
    case T::string:
      if (!ours.IsString()) return kind("a string");
      return ours.AsString() == ref.get_ref<const std::string&>() ? "" : path + ": another string";
    case T::array: {
      if (!ours.IsArray()) return kind("an array");
      if (ours.Size() != ref.size()) return path + ": another number of elements";
      for (size_t k = 0; k < ref.size(); ++k) {
        std::string d = Differs(ours.At(k), ref[k], path + "[" + std::to_string(k) + "]");
        if (!d.empty()) return d;
      }
      return "";
    }
    case T::object: {
      if (!ours.IsObject()) return kind("an object");
      if (ours.Size() != ref.size()) return path + ": another number of members";
      for (auto it = ref.begin(); it != ref.end(); ++it) {
        const plat::json::Value* found = ours.Find(it.key());
        if (!found) return path + ": no member \"" + it.key() + "\"";
        std::string d = Differs(*found, it.value(), path + "." + it.key());
        if (!d.empty()) return d;
      }
      return "";
    }
    default:
      return path + ": the library read a kind of value JSON text cannot hold";
  }
}

// "" when our reader and the library agree on text: both refuse it (ours with an error that
// names a byte), or both read the same value, which ours writes as the library writes it and
// reads back from that text as the same value. The one difference we make: nesting deeper
// than plat::json::kMaxDepth is refused.
inline std::string AgreeWithLibrary(std::string_view text) {
  std::string error;
  const std::optional<plat::json::Value> ours = plat::json::Parse(text, &error);
  const nlohmann::json ref = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (!ours) {
    if (error.find(" at byte ") == std::string::npos) return "refused with an error that names no byte: '" + error + "'";
    const std::string at = error.substr(error.rfind(' ') + 1);
    if (at.empty() || at.find_first_not_of("0123456789") != std::string::npos ||
        std::strtoull(at.c_str(), nullptr, 10) > text.size())
      return "refused at a byte past the end: '" + error + "'";
    if (ref.is_discarded()) return "";
    if (error.find("nested too deep") != std::string::npos && Depth(ref) > plat::json::kMaxDepth) return "";
    return "refused what the library reads: '" + error + "'";
  }
  if (ref.is_discarded()) return "read what the library refuses, as " + ours->Dump();
  const std::string d = Differs(*ours, ref);
  if (!d.empty()) return "read another value than the library: " + d;
  const std::string written = ours->Dump();
  if (written != ref.dump()) return "wrote " + written + " where the library writes " + ref.dump();
  const std::optional<plat::json::Value> back = plat::json::Parse(written);
  if (!back || !(*back == *ours)) return "what it wrote does not read back as the same value: " + written;
  return "";
}

}  // namespace json_reference
