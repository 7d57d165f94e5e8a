// Wave sounds through the Windows multimedia system (MCI).
#pragma once

#include <memory>
#include <string>

#include "ui/win/sound_device.h"

namespace zapotine::win {

// Opens a wave file as an MCI device; nothing when it cannot be opened. MCI devices belong to the
// thread that opens them: every command to this one must come from the same thread.
std::unique_ptr<SoundDevice> OpenWaveSound(const std::wstring& path);

// Gets the system's wave output ready: its first use loads and starts the sound drivers, which
// under Wine takes from 25 ms to over a second.
void PrepareWaveOutput();

// Where a sound file is looked for: the current directory, then the program's own folder.
// Empty when it is in neither.
std::wstring FindSoundFile(const std::wstring& fileName);

}  // namespace zapotine::win
