// The rate prompt's opening, closing and answers.
#include "screens/rate.h"

#include "board/data.h"
#include "platform/platform.h"
#include "services/settings_store.h"

// Shows the rate prompt and records its answer. ClickButton updates Data::ALLOW_RATE, stores the
// refusal where needed and then closes through SetActive. Opening and closing both play Pulse,
// which runs its callback at once when there is no board, so closing still releases the pause.
void Rate::Pulse(std::function<void()> done) {
  if (!board) {
    if (done) done();
    return;
  }
  auto t = eng::tween::PulseFromRest(board.get());
  if (done) t.OnComplete(std::move(done));
}

void Rate::SetActive(bool isActive) {
  if (isActive) {
    Data::idPopup = 12;
    Data::isPauseGame = true;
    if (imgBG) imgBG->gameObject->SetActive(true);
    if (board) board->SetActive(true);
    Pulse(nullptr);
    return;
  }
  // The game stays paused until the pulse ends, when the flags are cleared and the prompt is
  // hidden together.
  Pulse([this] {
    Data::isPauseGame = false;
    Data::idPopup = 0;
    if (imgBG) imgBG->gameObject->SetActive(false);
    if (board) board->SetActive(false);
  });
}

void Rate::ClickButton(int id) {
  switch (id) {
    case 0: {
      Data::ALLOW_RATE = false;
      SettingsStore::SetBool(Data::KEY_ALLOW_RATE, false);
      SettingsStore::Flush();
      auto& open = plat::Current().openUrl;
      if (!open || !open(Data::LINK_RATE)) plat::Log("Rate: cannot open the store page " + Data::LINK_RATE);
      break;
    }
    case 1:
      // The settings store is not written here, so the answer lasts for this run.
      Data::ALLOW_RATE = false;
      break;
    case 2:
      Data::ALLOW_RATE = false;
      SettingsStore::SetBool(Data::KEY_ALLOW_RATE, false);
      SettingsStore::Flush();
      break;
    default:
      break;
  }
  SetActive(false);
}
