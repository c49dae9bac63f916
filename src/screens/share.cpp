// The deferred share: the frame is read after it has been drawn, then handed to the platform.
#include "screens/share.h"

#include <vector>

#include "board/data.h"
#include "engine/engine.h"
#include "platform/platform.h"
#include "platform/png.h"

void Share::Awake() {
  eng::DontDestroyOnLoad(gameObject);
}

void Share::ShareClick(bool isShareImage) { TakeSSAndShare(isShareImage); }

void Share::TakeSSAndShare(bool isShareImage) {
  // The draw list of this frame is built at its very end; the next frame's update reads it.
  pending_ = true;
  pendingImage_ = pendingImage_ || isShareImage;
  askedFrame_ = eng::E().clock.frameCount;
}

void Share::Update() {
  if (!pending_ || eng::E().clock.frameCount <= askedFrame_) return;
  const bool image = pendingImage_;
  pending_ = pendingImage_ = false;
  Run(image);
}

std::string Share::ImagePath() { return plat::Current().cacheDir + "/" + kImageName; }

bool Share::WriteScreenshot(const std::string& path) {
  const eng::DrawList& list = eng::E().drawList;
  if (list.width <= 0 || list.height <= 0) return false;
  std::vector<uint8_t> rgba;
  eng::Rasterize(list, rgba);
  // The picture is the screen as seen: no transparency.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return plat::WritePng(path, list.width, list.height, rgba);
}

void Share::Run(bool isShareImage) {
  std::string file;
  if (isShareImage) {
    file = ImagePath();
    if (!WriteScreenshot(file)) {
      plat::Log("Share: cannot write the picture " + file + "; sharing the link alone");
      file.clear();
    }
  }
  auto& share = plat::Current().share;
  if (!share) {
    plat::Log("Share: this platform has no share sheet");
    return;
  }
  switch (share(kSubject, Data::LINK_SHARE, file)) {
    case plat::ShareOutcome::Sheet: break;
    case plat::ShareOutcome::Clipboard: ShowNotice("Link copied to the clipboard"); break;
    case plat::ShareOutcome::Failed: ShowNotice("Sharing is not available here"); break;
  }
}

void Share::ShowNotice(const std::string& text) {
  if (!notice) return;
  notice->text = text;
  eng::Object* holder = notice->gameObject->Parent() ? notice->gameObject->Parent() : notice->gameObject;
  holder->SetActive(true);
  noticeTimer_.Cancel();
  noticeTimer_ = After(2.5f, [holder] { holder->SetActive(false); }, eng::TimeKind::Unscaled);
}
