// A piece of the tray: its squares, its board cells while dragged, its drop and its rotation.
#pragma once

#include <memory>
#include <vector>

#include "board/bpoint.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/timer.h"
#include "play/game_data.h"

// A piece: square children on the cell grid, child 0 the anchor. Templates live inactive in
// the piece catalogue; a piece is a copy of one, and its creation step (Awake) runs when the
// copy is first active. Square and marker references of a template point into the copy.
class Block : public eng::Behaviour {
  ENG_KIND(Block);
 public:
  // Height of a held piece above the finger, in world units.
  static constexpr float LIFT = 2.6f;

  // Index of the piece's template in the catalogue; saved with the game.
  int id = 0;
  // The squares; child 0 is the anchor whose cell is the piece's board position.
  std::vector<eng::ObjRef> trans;
  // World y of the piece in its tray slot, remembered at the first touch (world units); 0 = not known.
  float posY = 0;
  // The sprite of each square, in trans order; filled when the piece is created.
  std::vector<eng::Sprite*> sprsBlockFront;
  // Board cell of the anchor at the last preview update.
  BPoint bPointFirstCurent;
  // Board cell of the anchor now.
  BPoint bPointFirst;
  // Per square, its offset from the anchor: x = rows, y = columns, status 1.
  std::vector<BPoint> matrixLocal;
  // Per square, the board cell it covers now, clamped into the board; status 2 on the star square.
  std::vector<BPoint> matrixWorld;
  // Last result of the fits-somewhere test; bright squares when true.
  bool isVisible = false;
  // Tray slot, 0 to 2.
  int idPosInBot = 0;
  // The piece's colour id (jewel type 0 to 5), handed to the cells it fills.
  int idSprite = 0;
  // The piece's own object (position, rotation, scale), cached at creation.
  eng::Object* mTranform = nullptr;
  // A move tween has completed: the piece follows the finger directly and snaps back at once.
  bool isEffectMove = false;
  // The rotate marker shown while the rotate button is armed; may be absent.
  eng::ObjRef rotateObject;
  // The star marker of the rotate mode; may be absent.
  eng::ObjRef starObject;
  // Index of the square carrying the star, -1 for none.
  int idParentStar = -1;
  // Rotation of the piece in degrees: 0, 90, 180, 270 or 360.
  float zRotation = 0;
  // Where the finger went down while the rotate marker was shown (world units, z = 0).
  eng::Vec3 touchDown;
  // Since the last touch-down the piece has followed the finger and mapped itself onto the
  // board; only such a piece can be dropped.
  bool isDragged = false;

  Block() = default;
  Block(const Block&) = default;
  Block& operator=(const Block&) = delete;
  // A copy for Instantiate.
  std::unique_ptr<eng::Component> Clone() const override;
  // Points the copy's square and marker references at the copy's own objects (null for any
  // that pointed outside the template).
  void RemapReferences(const eng::RefMap& map) override;

  // Creation: takes the square sprites, spreads the squares to one board cell apart, resets
  // the anchor cells, builds matrixLocal; no star, no rotation.
  void Awake() override;
  // Before the first frame: no move effect yet, matrixWorld sized, squares at tray size.
  void Start() override;

  // Rebuilds matrixLocal from the squares' world positions (follows the current rotation).
  void SetMatrix();
  // The cell of square countLocalMatrix with the anchor at (row i, column j), unclamped;
  // status 2 on the star square, else 1.
  BPoint LocalToWorld(int countLocalMatrix, int iFirstWorldMatrix, int jFirstWorldMatrix) const;
  // The cells of every square, in square order, with the anchor at (row i, column j).
  std::vector<BPoint> GetMatrixWorld(int i, int j) const;
  // Square k's cell for the anchor (i, j) is on the board and empty.
  bool CheckAbilitiInMatrixChild(int k, int i, int j) const;
  // The piece may be dropped with its anchor at (i, j); in a tutorial a fixed cell decides.
  bool CheckAbilitiInMatrixBlock(int i, int j) const;
  // Moves to a world position and scale: at once after a completed move effect, else in 0.1 s.
  void SetTransform(eng::Vec3 pos, eng::Vec3 scale);
  // Puts the piece at once at local (posX, 0.24, -3) in the tray (world units), with scale.
  void SetTransform(float posX, eng::Vec3 scale);
  // Every square's local scale = scale x Data::scaleBlockTypeGame.
  void ScaleChild(float scale);
  // Gives every square the shared block face.
  void SetSprites();
  // Stores isVisible and tints the squares bright (fits) or dim (fits nowhere).
  void SetColors(bool isVisible);
  // Shows the star on a random square, or hides it; nothing without a star marker.
  void SetStar(bool enable);
  // Puts the star on square idParentStar, or hides it for -1 (restoring a saved game).
  void SetStar(int idParentStar);
  // Recomputes the cells under the piece and refreshes the board's previews when the anchor
  // has moved to another cell.
  void SetMove();
  // Touch down at a world point while the piece is taken from the tray.
  void Down(eng::Vec2 touchDown);
  // The held finger moved to a world point.
  void Drag(eng::Vec2 touchInput);
  // The held finger lifted: drop, refuse, or (rotate marker shown) turn. The drop is taken only
  // when the piece was dragged and still covers the cells its preview showed.
  void Up();
  // Sends the piece back to its tray slot and clears the previews.
  void ResetPosition();
  // Turns the piece by 90 degrees over 0.3 s.
  void Rotate();
  // Sets the rotation (degrees) at once and rebuilds matrixLocal; above 360 becomes 0.
  void Rotate(float zRotation);
  // Shows or hides the rotate marker (spinning while shown).
  void SetCapableRotating(bool enable);
  // The saved-game record of the piece: id, slot, star square, colour id.
  BlockData GetBlockData() const;

  // Tray x of the piece's slot (world units).
  float SlotX() const;
  // The rotate marker exists and is shown (a touch may be a tap to turn the piece).
  bool RotateMarkerShown() const;
  // The anchor is still over the cell of the last preview.
  bool StillOverPreview() const;

 private:
  // Flies back to the tray slot at depth z (world units) and removes the preview squares.
  void BackToTray(float z);
  // The accepted drop: sound, score, fill, clear or mode hooks, bombs, refill or tutorial
  // step; the piece is destroyed at its end.
  void Drop();
};
