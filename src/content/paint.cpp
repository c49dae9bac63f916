// The pictures made a band of rows at a time (paint.h).
#include "content/paint.h"

#include <chrono>
#include <memory>

#include "content/kept.h"

namespace content::paint {

int DrawBand(const RowArt& art, eng::Texture& t, int next) {
  if (next >= art.height) return art.height;  // nothing left (or a picture of no rows)
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::duration<double, std::milli>(kBandMs);
  do {
    art.Rows(t, next, next + 1);
    next = std::min(art.height, next + 1);
  } while (next < art.height && Clock::now() < until);
  return next;
}

namespace {

// A picture of row art being drawn a band at a time: nothing sees it until its last band.
struct BandedDrawing {
  RowArt art;
  eng::TexturePtr picture;
  int next = 0;
};
SteppedPictureCache<std::string, BandedDrawing>& BandedPictures() {
  static SteppedPictureCache<std::string, BandedDrawing> pictures;
  return pictures;
}
// Draws the rows left of a picture begun in bands; with keep, keeps it in the cache folder.
eng::TexturePtr FinishBanded(const std::string& key, bool keep, BandedDrawing& d) {
  d.art.Rows(*d.picture, d.next, d.art.height);
  d.next = d.art.height;
  if (!keep) return d.picture;
  return kept::Picture(key, [&d] { return d.picture; });
}

}  // namespace

eng::TexturePtr Banded(const BandedPicture& p) {
  return BandedPictures().Get(
      p.key,
      [&p] {
        if (!p.keep) return p.art.Draw();
        return kept::Picture(p.key, [&p] { return p.art.Draw(); });
      },
      [&p](BandedDrawing& d) { return FinishBanded(p.key, p.keep, d); });
}

float BandedStep(const BandedPicture& p) {
  return BandedPictures().Step(
      p.key,
      [&p](BandedDrawing& d) {
        // Kept by an earlier start: read back whole.
        if (p.keep)
          if (eng::TexturePtr t = kept::Picture(p.key, [] { return eng::TexturePtr(); })) return t;
        d.art = p.art;
        d.picture = d.art.Canvas();
        d.next = 0;
        return eng::TexturePtr();
      },
      [](BandedDrawing& d) {
        d.next = DrawBand(d.art, *d.picture, d.next);
        return d.art.height > 0 ? static_cast<float>(d.next) / static_cast<float>(d.art.height) : 1.f;
      },
      [&p](BandedDrawing& d) { return FinishBanded(p.key, p.keep, d); });
}

preload::Job BandedJob(BandedPicture p, float weight) {
  auto shared = std::make_shared<const BandedPicture>(std::move(p));
  return {[shared] { Banded(*shared); }, weight, [shared] { return BandedStep(*shared); }};
}

}  // namespace content::paint
