// Facts the system knows: where things are, what an error code means.
#pragma once

#include <string>

#include "titles/file_name.h"

namespace zapotine::win {

// The full path of the running program file.
std::wstring ProgramPath();

// The folder of the running program file.
std::wstring ProgramFolder();

// Where a sound file is looked for: the current directory, then the program's own folder.
// Empty when it is in neither.
std::wstring FindSoundFile(const std::wstring& fileName);

// The system's Windows folder.
std::wstring WindowsFolder();

// The folder of the system's own DLLs (System32, or SysWOW64 for a 32-bit program on 64-bit
// Windows).
std::wstring SystemFolder();

// `name` made absolute against the current directory (and drive), whatever its length.
std::wstring FullPathName(const std::wstring& name);
FileName FullPathName(const FileName& name);

// The system's own description of an error code, without its trailing line end.
std::wstring SystemMessage(unsigned long errorCode);

}  // namespace zapotine::win
