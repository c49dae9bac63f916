// The general pool of named board effects, the recycled placement-hint shadows and the
// register of game-over underlays.
#pragma once

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/single.h"

// Named effect templates ("88", "1010", "Explosive", "Suggest") copied on request. Each pool
// here is the instance of its kind from its creation, replacing an earlier one.
class Pools : public eng::LatestInstance<Pools> {
 public:
  // Effect templates, told apart by name; kept inactive under the pool.
  std::vector<eng::ObjRef> templates;

  // A new active copy of the first template named objectType, under the pool; null if none.
  eng::Object* GetObjectForType(const std::string& objectType);
  // Returns obj at once (time 0) or after time seconds of unscaled time.
  void PoolObject(eng::Object* obj, float time);
  // Destroys obj if it carries one of the templates' names; other objects are left alone.
  void PoolObject(eng::Object* obj);
};

// The underlay shown under a cell while the board fades at the end of a game.
class BlockEndGame : public eng::Copyable<BlockEndGame, eng::Behaviour> {
  ENG_KIND(BlockEndGame);
 public:
  eng::Sprite* spr = nullptr;
  void Awake() override { spr = gameObject->GetComponent<eng::Sprite>(); }
  // Puts the underlay 0.1 behind the cell, at the board's cell scale, as the cell's child.
  void SetTranform(eng::Object* cell);
};

// Creates underlays from its template and removes them all at once.
class PoolsBlockEnd : public eng::LatestInstance<PoolsBlockEnd> {
 public:
  eng::ObjRef blockTemplate;  // carries a BlockEndGame; inactive
  std::vector<eng::ObjRef> pooledObjects;

  // A new underlay, registered.
  BlockEndGame* GetObjectForType();
  // Destroys every registered underlay.
  void PoolObject();
};

// A translucent square shown over a board cell as the landing preview of a dragged piece.
class CellShadown : public eng::Copyable<CellShadown, eng::Behaviour> {
  ENG_KIND(CellShadown);
 public:
  // The square sprite; found on the shadow's own object.
  eng::Sprite* spr = nullptr;
  // Finds the square sprite (a copy's reference would still be the template's).
  void Awake() override { spr = gameObject->GetComponent<eng::Sprite>(); }
  // Tints the square with color; idSprite (the piece's colour id) does not change the look.
  void SetSprite(int idSprite, eng::Color color);
  // Local scale = scale x Data::scaleBlockTypeGame; world position = position, 0.1 nearer (z - 0.1).
  void SetTranform(float scale, eng::Vec3 position);
};

// Hands out hint shadows and takes them back for reuse, so dragging creates none per step.
// The latest pool created is the instance.
class PoolsCellShadown : public eng::LatestInstance<PoolsCellShadown> {
 public:
  // The inactive template named "CellShadown", carrying a Sprite and a CellShadown.
  eng::ObjRef shadowTemplate;
  // Hidden shadows ready for reuse, oldest first.
  std::vector<eng::ObjRef> pooledObjects;
  // Shadows now shown as placement hints.
  std::vector<eng::ObjRef> pooledObjectsSuggest;

  // A visible shadow: the first idle one, else (unless onlyPooled) a new copy of the template;
  // null for any type but the template's name. isParent puts it under the pool, isSuggest
  // registers it as a hint.
  CellShadown* GetObjectForType(const std::string& objectType, bool onlyPooled, bool isParent, bool isSuggest);
  // Destroys obj (isDestroy) or hides it under the pool for reuse; objects not named like
  // the template are left alone.
  void PoolObject(eng::Object* obj, bool isDestroy);
  // Hides every hint shadow for reuse and empties the hint list.
  void ResetSuggest();
  // Destroys every child of the pool but the template (hints and idle shadows) and empties
  // both lists.
  void PoolObjectChild();
  // Destroys every idle shadow and empties both lists.
  void PoolObject();

 private:
  bool IsShadow(const eng::Object* obj) const { return obj && shadowTemplate && obj->name == shadowTemplate->name; }
};
