// A sound played on request, the way a media player with auto-rewind plays it: a request while
// the sound still plays lets it go on; a sound that played to its end starts again from the top.
#pragma once

#include <memory>

namespace zapotine {

// An open sound, as the multimedia system shows it.
class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  virtual bool IsPlaying() = 0;
  virtual bool IsAtEnd() = 0;
  virtual void Rewind() = 0;
  // Starts playing without waiting; false when the system refuses.
  virtual bool Play() = 0;
};

class SoundPlayer {
 public:
  // No device: a silent player.
  explicit SoundPlayer(std::unique_ptr<SoundDevice> device = nullptr)
      : device_(std::move(device)) {}

  void Play();
  bool IsSilent() const { return device_ == nullptr; }

 private:
  std::unique_ptr<SoundDevice> device_;
};

}  // namespace zapotine
