// Writing and reading the saved-game record as JSON.
#include "play/game_data.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

namespace {

using OJson = nlohmann::ordered_json;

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

OJson CellJson(const CellData& c) {
  OJson o = OJson::object();
  o["i"] = c.i;
  o["j"] = c.j;
  o["idSprite"] = c.idSprite;
  o["status"] = c.status;
  o["count"] = c.count;
  o["addTime"] = c.addTime;
  return o;
}

OJson BlockJson(const BlockData& b) {
  OJson o = OJson::object();
  o["id"] = b.id;
  o["idPosInBot"] = b.idPosInBot;
  o["idParentStar"] = b.idParentStar;
  o["idTypeJewel"] = b.idTypeJewel;
  return o;
}

// Reads member name of obj into out when present; false (with why) when present but unusable.
bool ReadInt(const nlohmann::json& obj, const char* name, int& out, std::string& why) {
  auto it = obj.find(name);
  if (it == obj.end()) return true;
  if (it->is_number_integer()) {
    const bool isUnsigned = it->is_number_unsigned();
    if (isUnsigned ? it->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                   : (it->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                      it->get<int64_t>() <= std::numeric_limits<int32_t>::max())) {
      out = static_cast<int>(it->get<int64_t>());
      return true;
    }
  }
  why = std::string("member \"") + name + "\" is not a 32-bit integer";
  return false;
}

bool ReadFloat(const nlohmann::json& obj, const char* name, float& out, std::string& why) {
  auto it = obj.find(name);
  if (it == obj.end()) return true;
  if (it->is_number()) {
    const double v = it->get<double>();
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

bool ReadBool(const nlohmann::json& obj, const char* name, bool& out, std::string& why) {
  auto it = obj.find(name);
  if (it == obj.end()) return true;
  if (it->is_boolean()) {
    out = it->get<bool>();
    return true;
  }
  why = std::string("member \"") + name + "\" is not true or false";
  return false;
}

// The array member name as a list of objects; null when missing; false when unusable.
bool ReadArray(const nlohmann::json& obj, const char* name, const nlohmann::json*& out, std::string& why) {
  out = nullptr;
  auto it = obj.find(name);
  if (it == obj.end() || it->is_null()) return true;
  if (it->is_array()) {
    for (const auto& e : *it)
      if (!e.is_object()) {
        why = std::string("an entry of \"") + name + "\" is not an object";
        return false;
      }
    out = &*it;
    return true;
  }
  why = std::string("member \"") + name + "\" is not a list";
  return false;
}

}  // namespace

std::string ToJson(const GameData& data) {
  OJson root = OJson::object();
  root["score"] = data.score;
  root["countRotate"] = data.countRotate;
  root["countLoad"] = data.countLoad;
  root["countStep"] = data.countStep;
  root["countTimeLeft"] = ShortestDouble(data.countTimeLeft);
  root["isSaveMe"] = data.isSaveMe;
  OJson cells = OJson::array();
  for (const auto& c : data.cells) cells.push_back(CellJson(c));
  root["cells"] = std::move(cells);
  OJson blocks = OJson::array();
  for (const auto& b : data.blocks) blocks.push_back(BlockJson(b));
  root["blocks"] = std::move(blocks);
  return root.dump(4);
}

std::optional<GameData> FromJson(const std::string& text, std::string* whyOut) {
  std::string why;
  auto fail = [&](std::string reason) -> std::optional<GameData> {
    if (whyOut) *whyOut = std::move(reason);
    return std::nullopt;
  };
  const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded()) return fail("not JSON");
  if (!root.is_object()) return fail("not a JSON object");

  GameData d;
  if (!ReadInt(root, "score", d.score, why) || !ReadInt(root, "countRotate", d.countRotate, why) ||
      !ReadInt(root, "countLoad", d.countLoad, why) || !ReadInt(root, "countStep", d.countStep, why) ||
      !ReadFloat(root, "countTimeLeft", d.countTimeLeft, why) || !ReadBool(root, "isSaveMe", d.isSaveMe, why))
    return fail(why);

  const nlohmann::json* cells = nullptr;
  const nlohmann::json* blocks = nullptr;
  if (!ReadArray(root, "cells", cells, why) || !ReadArray(root, "blocks", blocks, why)) return fail(why);
  if (cells) {
    for (const auto& e : *cells) {
      CellData c;
      if (!ReadInt(e, "i", c.i, why) || !ReadInt(e, "j", c.j, why) || !ReadInt(e, "idSprite", c.idSprite, why) ||
          !ReadInt(e, "status", c.status, why) || !ReadInt(e, "count", c.count, why) ||
          !ReadInt(e, "addTime", c.addTime, why))
        return fail("cell: " + why);
      d.cells.push_back(c);
    }
  }
  if (blocks) {
    for (const auto& e : *blocks) {
      BlockData b;
      if (!ReadInt(e, "id", b.id, why) || !ReadInt(e, "idPosInBot", b.idPosInBot, why) ||
          !ReadInt(e, "idParentStar", b.idParentStar, why) || !ReadInt(e, "idTypeJewel", b.idTypeJewel, why))
        return fail("piece: " + why);
      d.blocks.push_back(b);
    }
  }
  return d;
}
