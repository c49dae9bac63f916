// Sharing the game's store link, optionally with a picture of the current frame.
#pragma once

#include <string>

#include "engine/object.h"
#include "engine/single.h"
#include "engine/ui.h"

class Share : public eng::SingleInstance<Share> {
 public:
  // The subject of every share.
  static constexpr const char* kSubject = "Plorvane";
  // The picture's file name in the cache folder.
  static constexpr const char* kImageName = "shared img.png";

  // A line shown on screen for a moment when the link went to the clipboard (may be null).
  eng::CompRef<eng::UIText> notice;

  // Registers as the instance and stays across scene loads, or destroys its own object.
  void Awake() override;
  // Runs a share asked for in an earlier frame, once that frame has been drawn.
  void Update() override;

  // Starts TakeSSAndShare(isShareImage).
  void ShareClick(bool isShareImage);
  // Waits for the end of the current frame, then (with isShareImage) writes the frame to
  // "shared img.png" in the cache folder and shares subject, link and picture.
  void TakeSSAndShare(bool isShareImage);
  // Writes the last drawn frame as an opaque PNG to path; false on failure.
  static bool WriteScreenshot(const std::string& path);
  // The cache-folder path of the picture.
  static std::string ImagePath();

 private:
  bool pending_ = false;
  bool pendingImage_ = false;
  int64_t askedFrame_ = 0;
  eng::TimerRef noticeTimer_;
  void Run(bool isShareImage);
  void ShowNotice(const std::string& text);
};
