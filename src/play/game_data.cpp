// Writing and reading the saved-game record as JSON.
#include "play/game_data.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/json.h"

namespace {

using plat::json::Value;

// The float as the shortest decimal that reads back as the same float, held as a double, so
// 37.5 prints as 37.5 and 0.1f as 0.1 rather than 0.10000000149011612.
double ShortestDouble(float v) {
  if (!std::isfinite(v)) return 0.0;
  // The web build's standard library has no float to_chars: try precisions upwards instead.
  char buf[64];
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return std::strtod(buf, nullptr);
}

// The record's text, pretty-printed as a JSON library's dump(4) writes an object whose members
// keep their insertion order; the numbers' text is the one the JSON writer gives them.
class RecordWriter {
 public:
  // Opens the record's outer object.
  RecordWriter() { text_ = "{"; }
  void Int(const char* name, int v) { Member(name) += std::to_string(v); }
  void Bool(const char* name, bool v) { Member(name) += v ? "true" : "false"; }
  void Double(const char* name, double v) { plat::json::AppendNumber(Member(name), v); }
  // A list of objects, each written by write(*this, item) with Int members; [] when empty.
  template <typename T, typename Write>
  void List(const char* name, const std::vector<T>& items, Write write) {
    std::string& out = Member(name);
    if (items.empty()) {
      out += "[]";
      return;
    }
    out += "[";
    ++depth_;
    for (size_t k = 0; k < items.size(); ++k) {
      out += k ? ",\n" : "\n";
      Indent();
      out += "{";
      ++depth_;
      first_ = true;
      write(*this, items[k]);
      --depth_;
      out += "\n";
      Indent();
      out += "}";
    }
    --depth_;
    out += "\n";
    Indent();
    out += "]";
    first_ = false;
  }
  // Closes the outer object and hands the text over.
  std::string Finish() {
    text_ += "\n}";
    return std::move(text_);
  }

 private:
  // The line of a member, ready for its value.
  std::string& Member(const char* name) {
    text_ += first_ ? "\n" : ",\n";
    first_ = false;
    Indent();
    text_ += '"';
    text_ += name;
    text_ += "\": ";
    return text_;
  }
  void Indent() { text_.append(static_cast<size_t>(4 * depth_), ' '); }

  std::string text_;
  int depth_ = 1;
  bool first_ = true;
};

// Reads member name of obj into out when present; false (with why) when present but unusable.
bool ReadInt(const Value& obj, const char* name, int& out, std::string& why) {
  const Value* v = obj.Find(name);
  if (!v) return true;
  if (const std::optional<int64_t> n = v->AsInt64();
      n && *n >= std::numeric_limits<int32_t>::min() && *n <= std::numeric_limits<int32_t>::max()) {
    out = static_cast<int>(*n);
    return true;
  }
  why = std::string("member \"") + name + "\" is not a 32-bit integer";
  return false;
}

bool ReadFloat(const Value& obj, const char* name, float& out, std::string& why) {
  const Value* it = obj.Find(name);
  if (!it) return true;
  if (it->IsNumber()) {
    const double v = it->AsDouble();
    // Every number that rounds to a finite float, up to half a step past the largest one:
    // the shortest text of the largest float (3.4028235e+38, as ToJson writes it) is a little
    // above it and must read back.
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (std::isfinite(v) && std::fabs(v) < kLargest + 0x1p103) {
      out = std::fabs(v) > kLargest ? static_cast<float>(std::copysign(kLargest, v)) : static_cast<float>(v);
      return true;
    }
  }
  why = std::string("member \"") + name + "\" is not a finite number";
  return false;
}

bool ReadBool(const Value& obj, const char* name, bool& out, std::string& why) {
  const Value* v = obj.Find(name);
  if (!v) return true;
  if (v->IsBool()) {
    out = v->AsBool();
    return true;
  }
  why = std::string("member \"") + name + "\" is not true or false";
  return false;
}

// The array member name as a list of objects; null when missing; false when unusable.
bool ReadArray(const Value& obj, const char* name, const Value*& out, std::string& why) {
  out = nullptr;
  const Value* v = obj.Find(name);
  if (!v || v->IsNull()) return true;
  if (v->IsArray()) {
    for (size_t k = 0; k < v->Size(); ++k)
      if (!v->At(k).IsObject()) {
        why = std::string("an entry of \"") + name + "\" is not an object";
        return false;
      }
    out = v;
    return true;
  }
  why = std::string("member \"") + name + "\" is not a list";
  return false;
}

}  // namespace

std::string ToJson(const GameData& data) {
  RecordWriter w;
  w.Int("score", data.score);
  w.Int("countRotate", data.countRotate);
  w.Int("countLoad", data.countLoad);
  w.Int("countStep", data.countStep);
  w.Double("countTimeLeft", ShortestDouble(data.countTimeLeft));
  w.Bool("isSaveMe", data.isSaveMe);
  w.List("cells", data.cells, [](RecordWriter& o, const CellData& c) {
    o.Int("i", c.i);
    o.Int("j", c.j);
    o.Int("idSprite", c.idSprite);
    o.Int("status", c.status);
    o.Int("count", c.count);
    o.Int("addTime", c.addTime);
  });
  w.List("blocks", data.blocks, [](RecordWriter& o, const BlockData& b) {
    o.Int("id", b.id);
    o.Int("idPosInBot", b.idPosInBot);
    o.Int("idParentStar", b.idParentStar);
    o.Int("idTypeJewel", b.idTypeJewel);
  });
  return w.Finish();
}

std::optional<GameData> FromJson(const std::string& text, std::string* whyOut) {
  std::string why;
  auto fail = [&](std::string reason) -> std::optional<GameData> {
    if (whyOut) *whyOut = std::move(reason);
    return std::nullopt;
  };
  std::string error;
  const std::optional<Value> parsed = plat::json::Parse(text, &error);
  if (!parsed) return fail("not JSON (" + error + ")");
  const Value& root = *parsed;
  if (!root.IsObject()) return fail("not a JSON object");

  GameData d;
  if (!ReadInt(root, "score", d.score, why) || !ReadInt(root, "countRotate", d.countRotate, why) ||
      !ReadInt(root, "countLoad", d.countLoad, why) || !ReadInt(root, "countStep", d.countStep, why) ||
      !ReadFloat(root, "countTimeLeft", d.countTimeLeft, why) || !ReadBool(root, "isSaveMe", d.isSaveMe, why))
    return fail(why);

  const Value* cells = nullptr;
  const Value* blocks = nullptr;
  if (!ReadArray(root, "cells", cells, why) || !ReadArray(root, "blocks", blocks, why)) return fail(why);
  if (cells) {
    for (size_t k = 0; k < cells->Size(); ++k) {
      const Value& e = cells->At(k);
      CellData c;
      if (!ReadInt(e, "i", c.i, why) || !ReadInt(e, "j", c.j, why) || !ReadInt(e, "idSprite", c.idSprite, why) ||
          !ReadInt(e, "status", c.status, why) || !ReadInt(e, "count", c.count, why) ||
          !ReadInt(e, "addTime", c.addTime, why))
        return fail("cell: " + why);
      d.cells.push_back(c);
    }
  }
  if (blocks) {
    for (size_t k = 0; k < blocks->Size(); ++k) {
      const Value& e = blocks->At(k);
      BlockData b;
      if (!ReadInt(e, "id", b.id, why) || !ReadInt(e, "idPosInBot", b.idPosInBot, why) ||
          !ReadInt(e, "idParentStar", b.idParentStar, why) || !ReadInt(e, "idTypeJewel", b.idTypeJewel, why))
        return fail("piece: " + why);
      d.blocks.push_back(b);
    }
  }
  return d;
}
