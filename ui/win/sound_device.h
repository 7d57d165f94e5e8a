// An open sound, as the system's multimedia layer shows it: what the player's rules need of it.
#pragma once

#include <chrono>

namespace zapotine::win {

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

}  // namespace zapotine::win
