// A sound played on request, the way a media player with auto-rewind plays it: a request while
// the sound still plays lets it go on; a sound that played to its end starts again from the top.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "ui/sound_device.h"

namespace zapotine {

class SoundPlayer {
 public:
  // Opens the sound's device; nothing when it cannot be opened.
  using Opener = std::function<std::unique_ptr<SoundDevice>()>;
  // A steady clock.
  using Clock = std::function<std::chrono::milliseconds()>;

  // How long past its end a sound may still claim to play before it counts as lost: the system
  // tells that a sound ended some time after it did (up to a second seen under load). A sound
  // whose position still moves, or that has not begun yet (a sound output that wakes up late: a
  // wireless headset, a busy sound service), is never lost: it is heard, or about to be.
  static constexpr std::chrono::milliseconds kLostAfter{2000};

  // Opens the sound at once.
  SoundPlayer(Opener open, Clock clock);
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;
  // A device still playing is let go, not closed: it may have been lost, and closing a lost one
  // never returns. This happens at the end of the program, which stops it anyway. Devices that
  // are quiet are closed.
  ~SoundPlayer();

  void Play();
  // A sound that did not start keeps still until this is called: a missing or busy sound device
  // then costs one attempt per title instead of one per letter.
  void ClearRefusal() { refused_ = false; }
  bool IsSilent() const { return device_ == nullptr || refused_; }

 private:
  // Whether the device still plays the sound started last, rather than lost it.
  bool StillPlaying();
  // Closes the lost devices that answer again: their sound ended at last.
  void CloseLostDevices();

  Opener open_;
  Clock clock_;
  std::unique_ptr<SoundDevice> device_;
  // Devices that stopped answering mid-sound, kept until their sound ends: a command that would
  // stop one waits as long as it claims to play.
  std::vector<std::unique_ptr<SoundDevice>> lost_;
  bool refused_ = false;
  std::chrono::milliseconds startedAt_{};
  // The device's position when last asked.
  std::chrono::milliseconds position_{};
};

}  // namespace zapotine
