// Wave sounds through the Windows multimedia system (MCI).
#pragma once

#include <memory>
#include <string>

#include "ui/sound_player.h"

namespace zapotine::win {

// Opens a wave file as an MCI device; nothing when it cannot be opened.
std::unique_ptr<SoundDevice> OpenWaveSound(const std::wstring& path);

// Where a sound file is looked for: the current directory, then the program's own folder.
// Empty when it is in neither.
std::wstring FindSoundFile(const std::wstring& fileName);

}  // namespace zapotine::win
