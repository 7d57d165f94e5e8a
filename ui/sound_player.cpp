#include "ui/sound_player.h"

#include <algorithm>

namespace zapotine {

namespace {

// Lets go of a device that still claims to play; closes one that is quiet.
void Release(std::unique_ptr<SoundDevice>& device) {
  if (device && device->IsPlaying()) {
    device->Abandon();
  }
  device.reset();
}

}  // namespace

SoundPlayer::SoundPlayer(Opener open, Clock clock)
    : open_(std::move(open)), clock_(std::move(clock)), device_(open_()) {}

SoundPlayer::~SoundPlayer() {
  Release(device_);
  for (std::unique_ptr<SoundDevice>& lost : lost_) {
    Release(lost);
  }
}

bool SoundPlayer::StillPlaying() {
  if (!device_->IsPlaying()) {
    return false;
  }
  const std::chrono::milliseconds position = device_->Position();
  const bool moved = position != position_;
  position_ = position;
  if (moved || position == std::chrono::milliseconds::zero() ||
      clock_() - startedAt_ <= device_->Length() + kLostAfter) {
    return true;
  }
  // Long past its end, and stuck: the system lost it. A device of its own plays the sound from
  // now on; this one is closed once its sound ends, if ever.
  lost_.push_back(std::move(device_));
  device_ = open_();
  return false;
}

void SoundPlayer::CloseLostDevices() {
  std::erase_if(lost_, [](const std::unique_ptr<SoundDevice>& lost) { return !lost->IsPlaying(); });
}

void SoundPlayer::Play() {
  CloseLostDevices();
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
  position_ = std::chrono::milliseconds::zero();
}

}  // namespace zapotine
