// An open sound, as the system's multimedia layer shows it: what the player's rules need of it.
#pragma once

#include <chrono>
#include <memory>
#include <utility>

namespace zapotine {

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  virtual bool IsPlaying() = 0;
  virtual bool IsAtEnd() = 0;
  // Where the sound stands: it moves while the sound is heard.
  virtual std::chrono::milliseconds Position() = 0;
  virtual void Rewind() = 0;
  // Starts playing without waiting; false when the system refuses.
  virtual bool Play() = 0;
  virtual std::chrono::milliseconds Length() = 0;
  // Lets go of the device without another word to it. A sound the system lost in the middle
  // (under Wine: its sound server went away) claims to play forever, and any command that would
  // stop it (rewind, play, close) then waits forever too.
  virtual void Abandon() = 0;
};

// A sound of the Windows layer (win::MciWaveSound), seen by the player through the interface.
template <typename Sound>
class SoundDeviceOver final : public SoundDevice {
 public:
  explicit SoundDeviceOver(std::unique_ptr<Sound> sound) : sound_(std::move(sound)) {}

  bool IsPlaying() override { return sound_->IsPlaying(); }
  bool IsAtEnd() override { return sound_->IsAtEnd(); }
  std::chrono::milliseconds Position() override { return sound_->Position(); }
  void Rewind() override { sound_->Rewind(); }
  bool Play() override { return sound_->Play(); }
  std::chrono::milliseconds Length() override { return sound_->Length(); }
  void Abandon() override { sound_->Abandon(); }

 private:
  std::unique_ptr<Sound> sound_;
};

// `sound` as a device; nothing when there is no sound.
template <typename Sound>
std::unique_ptr<SoundDevice> AsSoundDevice(std::unique_ptr<Sound> sound) {
  if (!sound) {
    return nullptr;
  }
  return std::make_unique<SoundDeviceOver<Sound>>(std::move(sound));
}

}  // namespace zapotine
