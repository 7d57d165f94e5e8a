// The program's two sounds, played on a thread of their own. A request returns at once: whatever
// the sound system takes (starting up, a slow or vanished sound server) never holds up a tick of
// the reveal.
#pragma once

#include <functional>
#include <memory>

#include "ui/sound_player.h"
#include "ui/win/worker.h"

namespace zapotine {

class Sounds {
 public:
  // The openers run on the sounds' thread, then `prepareOutput`, once it is started.
  Sounds(SoundPlayer::Opener typing, SoundPlayer::Opener closing, SoundPlayer::Clock clock,
         std::function<void()> prepareOutput);

  // Starts the sounds' thread, which opens the sounds and gets the sound output ready, then
  // plays what was asked for until then.
  void StartSoundThread() { worker_.StartThread(); }

  void PlayTyping() { worker_.Request(kTyping); }
  void PlayClosing() { worker_.Request(kClosing); }
  // For each new title: a sound that could not start may try again. The closing sound of the
  // title before, when it has not started yet, would come with the new title's first letter: it
  // is dropped.
  void ClearRefusals() {
    worker_.Withdraw(kClosing);
    worker_.Request(kClearRefusals);
  }

 private:
  static constexpr unsigned kClearRefusals = 1;
  static constexpr unsigned kTyping = 2;
  static constexpr unsigned kClosing = 4;

  class Players;
  win::Worker worker_;
};

}  // namespace zapotine
