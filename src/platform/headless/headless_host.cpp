// Headless back end: scripted input by frame, software frames, recorded sounds.
#include "platform/headless/headless_host.h"

#include <algorithm>
#include <cstdio>

#include "platform/png.h"

namespace plat {

// Plays a scripted list of events into the engine's input one frame at a time and keeps what the
// game puts out for inspection. Each Poll advances the frame counter, then consumes the events now
// due through next_, a cursor into script_ that only moves forward. Script sorts just the part
// from that cursor on, so events can be added midway through a run. Pixels and SaveScreenshot
// rasterize the last presented draw list on demand. The log and sound hooks capture this, so the
// host must outlive their use.
void HeadlessHost::Script(std::vector<Event> events) {
  script_.insert(script_.end(), events.begin(), events.end());
  // The sort is stable, so a Down and an Up both added for frame 5 keep that order.
  std::stable_sort(script_.begin() + static_cast<std::ptrdiff_t>(next_), script_.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
}

void HeadlessHost::Poll(eng::Input& input, HostEvents& events) {
  ++frame_;
  // An event added for a frame already past still meets this test and is applied at the next poll.
  while (next_ < script_.size() && script_[next_].frame <= frame_) {
    const Event& e = script_[next_++];
    switch (e.kind) {
      case Event::Kind::Down: input.PointerDown({e.x, e.y}); break;
      case Event::Kind::Move: input.PointerMove({e.x, e.y}); break;
      case Event::Kind::Up: input.PointerUp({e.x, e.y}); break;
      case Event::Kind::Back: input.BackKey(); break;
      case Event::Kind::Pause: events.paused = true; break;
      case Event::Kind::Resume: events.resumed = true; break;
      case Event::Kind::Quit: events.quit = true; break;
      case Event::Kind::Text: input.TypeText(e.text); break;
      case Event::Kind::AdWatch: events.advertWatch = true; break;
      case Event::Kind::AdClose: events.advertClose = true; break;
    }
  }
}

void HeadlessHost::FeedAudio(eng::Mixer& mixer) {
  constexpr int kFrames = eng::Mixer::kRate / 60;
  audio_.resize(kFrames * 2);
  mixer.Mix(audio_.data(), kFrames);
}

std::vector<uint8_t> HeadlessHost::Pixels() const {
  std::vector<uint8_t> rgba;
  eng::Rasterize(last_, rgba);
  return rgba;
}

bool HeadlessHost::SaveScreenshot(const std::string& path, std::string* error) const {
  if (last_.width <= 0) {
    if (error) *error = "no frame has been drawn";
    return false;
  }
  if (!WritePng(path, last_.width, last_.height, Pixels())) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

void HeadlessHost::CaptureLog(Services& services, bool echo) {
  services.log = [this, echo](const std::string& line) {
    log.push_back(line);
    if (echo) std::fprintf(stderr, "%s\n", line.c_str());
  };
}

void HeadlessHost::RecordSounds(eng::Mixer& mixer) {
  mixer.onPlay = [this](const std::string& name, float volume) { sounds.emplace_back(name, volume); };
}

}  // namespace plat
