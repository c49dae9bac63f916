// The test back end: no window, scripted touches, frames kept for screenshots, sounds recorded.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace plat {

class HeadlessHost : public Host {
 public:
  // One scripted event, applied at the poll of its frame (frames count from 1).
  struct Event {
    int64_t frame = 0;
    enum class Kind { Down, Move, Up, Back, Pause, Resume, Quit, Text, AdWatch, AdClose } kind = Kind::Down;
    float x = 0, y = 0;  // screen pixels, origin top-left
    std::string text;    // Text: typed into the focused field (UTF-8)
  };

  HeadlessHost(int width, int height) : width_(width), height_(height) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Resize(int w, int h) { width_ = w, height_ = h; }
  // A notched phone, for tests: the pixels covered at each edge.
  void SetSafeInsets(Insets insets) { insets_ = insets; }
  Insets SafeInsets() const override { return insets_; }
  void Poll(eng::Input& input, HostEvents& events) override;
  void Present(const eng::DrawList& list) override {
    last_ = list;
    ++presents;
  }
  // Frames shown so far (frames that showed nothing new are not shown again).
  int64_t presents = 0;
  // Mixes one frame's worth of audio (1/60 s) and throws it away, as a device would play it.
  void FeedAudio(eng::Mixer& mixer) override;

  // Adds events (kept in frame order).
  void Script(std::vector<Event> events);
  // Number of polls so far (the frame being prepared).
  int64_t Frame() const { return frame_; }
  // The last presented frame, drawn in software.
  std::vector<uint8_t> Pixels() const;
  bool SaveScreenshot(const std::string& path, std::string* error = nullptr) const;
  const eng::DrawList& LastFrame() const { return last_; }

  // Captures the platform log (tests assert what the game warned about); with echo, the
  // lines still go to stderr as well.
  void CaptureLog(Services& services, bool echo = false);
  std::vector<std::string> log;

  // Records every sound played (clip name, volume) through the mixer's play hook.
  void RecordSounds(eng::Mixer& mixer);
  std::vector<std::pair<std::string, float>> sounds;

 private:
  int width_, height_;
  int64_t frame_ = 0;
  std::vector<Event> script_;
  size_t next_ = 0;
  eng::DrawList last_;
  std::vector<float> audio_;
  Insets insets_;
};

}  // namespace plat
