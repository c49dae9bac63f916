// Fade-out from the play scene to the menu scene.
#include "screens/menu_fade.h"

#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "play/manager.h"
#include "platform/platform.h"

namespace screens {

// The scene is checked before the image is shown, so a failed check leaves the screen untouched.
// Without a manager or its image the menu loads at once, with no fade.
void FadeOutToMenu(bool killAtEnd) {
  auto& scenes = eng::E().scenes;
  if (!scenes.Has("Menu")) {
    plat::Log("Menu scene not available: staying in the play scene");
    return;
  }
  // Captured by value, because the tween runs this after the function has returned.
  auto load = [killAtEnd] {
    if (killAtEnd) eng::tween::KillAll(false);
    eng::E().scenes.Load("Menu");
  };
  eng::Image* black = Manager::instance ? Manager::instance->blackOut.get() : nullptr;
  if (!black) {
    load();
    return;
  }
  black->gameObject->SetActive(true);
  eng::tween::ColorTo(black, eng::Color(0, 0, 0, 1), 0.5f).OnComplete(load);
}

}  // namespace screens
