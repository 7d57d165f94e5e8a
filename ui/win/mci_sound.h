// Wave sounds through the Windows multimedia system (MCI).
#pragma once

#include <windows.h>
// After windows.h, which it builds on.
#include <mmsystem.h>

#include <chrono>
#include <memory>
#include <string>

namespace zapotine::win {

// An open wave file: what the sound player needs of it (ui/sound_device.h). Opened and played on
// the sounds' own thread, which has no message loop: MCI posts messages only to the window a
// command names with the notify flag (MM_MCINOTIFY), and no command here asks for them; polling
// the mode and the position tells what a notification would.
class MciWaveSound {
 public:
  explicit MciWaveSound(MCIDEVICEID id);
  MciWaveSound(const MciWaveSound&) = delete;
  MciWaveSound& operator=(const MciWaveSound&) = delete;
  ~MciWaveSound();

  bool IsPlaying();
  bool IsAtEnd();
  // Where the sound stands: it moves while the sound is heard.
  std::chrono::milliseconds Position();
  void Rewind();
  // Starts playing without waiting; false when the system refuses.
  bool Play();
  std::chrono::milliseconds Length() const { return length_; }
  // Lets go of the device without another word to it (see ui/sound_device.h).
  void Abandon() { abandoned_ = true; }

 private:
  DWORD_PTR Status(DWORD item) const;

  MCIDEVICEID id_;
  std::chrono::milliseconds length_;
  bool abandoned_ = false;
};

// Opens a wave file as an MCI device; nothing when it cannot be opened. MCI devices belong to the
// thread that opens them: every command to this one must come from the same thread.
std::unique_ptr<MciWaveSound> OpenWaveSound(const std::wstring& path);

// Gets the system's wave output ready: its first use loads and starts the sound drivers, which
// under Wine takes from 25 ms to over a second.
void PrepareWaveOutput();

}  // namespace zapotine::win
