#include "ui/sound_player.h"

namespace zapotine {

SoundPlayer::SoundPlayer(Opener open, Clock clock)
    : open_(std::move(open)), clock_(std::move(clock)), device_(open_()) {}

SoundPlayer::~SoundPlayer() {
  if (device_ && device_->IsPlaying()) {
    device_->Abandon();
  }
}

bool SoundPlayer::StillPlaying() {
  if (!device_->IsPlaying()) {
    return false;
  }
  if (clock_() - startedAt_ <= device_->Length() + kLostAfter) {
    return true;
  }
  // Long past its end: the system lost it. A device of its own plays the sound from now on.
  device_->Abandon();
  device_ = open_();
  return false;
}

void SoundPlayer::Play() {
  if (IsSilent() || StillPlaying() || !device_) {
    return;
  }
  if (device_->IsAtEnd()) {
    device_->Rewind();
  }
  // Without a working sound device, MCI accepts the request and plays nothing: only the mode
  // tells.
  if (!device_->Play() || !device_->IsPlaying()) {
    refused_ = true;
    return;
  }
  startedAt_ = clock_();
}

}  // namespace zapotine
