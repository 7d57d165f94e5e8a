// Facts the system knows: where things are, what an error code means.
#pragma once

#include <functional>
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

// Why something failed, in French and without a trailing line end: the system's own words in
// French when it has them; else, for the failures a person meets with files, the program's own
// French sentence; else the system's words in its own language.
std::wstring SystemMessage(unsigned long errorCode);

// What the system says of `errorCode` in `language` (a LANGID; 0 lets the system choose), as
// FormatMessageW gives it; empty when it has no such text.
using SystemText = std::function<std::wstring(unsigned long errorCode, unsigned short language)>;

// SystemMessage() with the system's texts taken from `systemText`.
std::wstring SystemMessage(unsigned long errorCode, const SystemText& systemText);

}  // namespace zapotine::win
