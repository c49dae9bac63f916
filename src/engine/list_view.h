// A recycling list on the canvas: a viewport that shows rows 0..count-1 stacked downwards,
// asks a provider for a row object only when its index scrolls into view, and takes row
// objects from pools of named templates so that a long list needs only as many objects as fit
// on screen. A finger drag (or the mouse wheel) scrolls it; let go it coasts with momentum and
// springs back when pulled past either end, as lists on phones do.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"

namespace eng {

class ListView : public Component {
 public:
  // Gives the row object for index (from NewRow), or null for no row there.
  using Provider = std::function<Object*(ListView& list, int index)>;
  // Told of every row object the list is about to show (new, reused or refreshed).
  using RowShown = std::function<void(Object* row, int index)>;

  // Canvas units: the height of a row and the gap between two rows.
  float rowHeight = 90;
  float spacing = 8;
  // Fraction of the velocity left after one second of coasting.
  float decelerationRate = 0.135f;
  // How far a row may be pulled past an end, in canvas units, before it stops following.
  float maxOverscroll = 160;
  // Screen pixels a finger moves before a press becomes a drag.
  float dragThreshold = 10;
  // Canvas units one notch of the mouse wheel scrolls.
  float wheelStep = 80;
  RowShown onRowShown;
  // False: touches and the wheel leave the list alone (a notice covers it).
  bool interactable = true;

  // Adds a named row template; its copies are the rows NewRow hands out. The template itself
  // is kept inactive.
  void AddTemplate(const std::string& name, Object* rowTemplate);
  // Starts the list: count rows asked for from provider, scrolled to the top.
  void Init(int count, Provider provider);
  // Changes the row count keeping the scroll position (clamped to the new end), then asks
  // again for every row in view.
  void SetCount(int count);
  // Asks the provider again for every row in view, keeping the scroll position.
  void RefreshShown();

  // From within the provider: a row object made from template name (a free one of its pool,
  // or a new copy). created tells whether it was made just now.
  Object* NewRow(const std::string& name, bool* created = nullptr);

  int Count() const { return count_; }
  // The rows in view: index and row object, top first.
  struct Shown {
    int index;
    Object* row;
  };
  const std::vector<Shown>& ShownRows() const { return shown_; }
  bool IsShown(int index) const;
  // Row objects made so far (shown or pooled), for every template.
  int RowObjectCount() const;

  // Distance scrolled from the top, canvas units (negative or past the end while pulled).
  float Scroll() const { return scroll_; }
  // Scroll position of the last row's bottom at the viewport's bottom (0 when all rows fit).
  float MaxScroll() const;
  // Jumps to a scroll position (clamped) and stops any motion.
  void ScrollTo(float position);
  // Scrolling speed now, canvas units per second (positive: the rows move up).
  float Velocity() const { return velocity_; }
  // The current touch (or the one that ended last) dragged the list: a row's button should
  // not take it as a tap.
  bool Dragged() const { return dragged_; }

  void Update() override;
  void OnDestroy() override;

 private:
  struct Pool {
    ObjRef rowTemplate;
    std::vector<ObjRef> free;
    std::vector<ObjRef> all;
  };
  float ViewHeight() const;
  float Pitch() const { return rowHeight + spacing; }
  void Layout(bool askAll);
  void Release(Object* row);
  void Track();
  void Coast(float dt);

  Provider provider_;
  std::map<std::string, Pool> pools_;
  std::map<const Object*, std::string> poolOf_;
  std::vector<Shown> shown_;
  // Indexes in view for which the provider gave no row: not asked again until a refresh or
  // until they have left the view.
  std::vector<int> gaps_;
  int count_ = 0;
  float scroll_ = 0, velocity_ = 0;
  bool tracking_ = false, dragged_ = false;
  int finger_ = -1;
  float lastY_ = 0, pressY_ = 0;
};

}  // namespace eng
