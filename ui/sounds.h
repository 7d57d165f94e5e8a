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
  // plays what was asked for until then. With the sounds off, the thread waits until they are
  // switched on.
  void StartSoundThread();

  // Switched off, the sounds are no longer asked for, from the next one on (one that plays may
  // end); as long as they were never on, the sound devices are not even opened. Switched on, they
  // are asked for again, each with a fresh chance to play.
  void SwitchOn(bool on);

  void PlayTyping() { Request(kTyping); }
  void PlayClosing() { Request(kClosing); }
  // For each new title: a sound that could not start may try again. The closing sound of the
  // title before, when it has not started yet, would come with the new title's first letter: it
  // is dropped.
  void ClearRefusals() {
    worker_.Withdraw(kClosing);
    Request(kClearRefusals);
  }

 private:
  static constexpr unsigned kClearRefusals = 1;
  static constexpr unsigned kTyping = 2;
  static constexpr unsigned kClosing = 4;

  void Request(unsigned requests) {
    if (on_) {
      worker_.Request(requests);
    }
  }

  class Players;
  win::Worker worker_;
  bool on_ = true;
  // The window is ready for the sound system: the thread starts once the sounds are on.
  bool threadWanted_ = false;
};

}  // namespace zapotine
