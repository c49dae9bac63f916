// The general pool of named board effects and the register of game-over underlays.
#pragma once

#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/timer.h"

// Named effect templates ("88", "1010", "Explosive", "Suggest") copied on request.
class Pools : public eng::Behaviour {
 public:
  static inline eng::CompRef<Pools> instance;
  // Effect templates, told apart by name; kept inactive under the pool.
  std::vector<eng::ObjRef> templates;

  void Awake() override { instance = this; }
  // A new active copy of the first template named objectType, under the pool; null if none.
  eng::Object* GetObjectForType(const std::string& objectType);
  // Returns obj at once (time 0) or after time seconds of unscaled time.
  void PoolObject(eng::Object* obj, float time);
  // Destroys obj if it carries one of the templates' names; other objects are left alone.
  void PoolObject(eng::Object* obj);
};

// The underlay shown under a cell while the board fades at the end of a game.
class BlockEndGame : public eng::Copyable<BlockEndGame, eng::Behaviour> {
 public:
  eng::Sprite* spr = nullptr;
  void Awake() override { spr = gameObject->GetComponent<eng::Sprite>(); }
  // Puts the underlay 0.1 behind the cell, at the board's cell scale, as the cell's child.
  void SetTranform(eng::Object* cell);
};

// Creates underlays from its template and removes them all at once.
class PoolsBlockEnd : public eng::Behaviour {
 public:
  static inline eng::CompRef<PoolsBlockEnd> instance;
  eng::ObjRef blockTemplate;  // carries a BlockEndGame; inactive
  std::vector<eng::ObjRef> pooledObjects;

  void Awake() override { instance = this; }
  // A new underlay, registered.
  BlockEndGame* GetObjectForType();
  // Destroys every registered underlay.
  void PoolObject();
};
