#include "ui/sound_player.h"

namespace zapotine {

void SoundPlayer::Play() {
  if (!device_ || device_->IsPlaying()) {
    return;
  }
  if (device_->IsAtEnd()) {
    device_->Rewind();
  }
  // A sound that does not start playing (no sound device) never will: asking again at every
  // keystroke would only cost the tick handler its time, so the player falls silent for good.
  if (!device_->Play() || !device_->IsPlaying()) {
    device_.reset();
  }
}

}  // namespace zapotine
