// Files handed to the program the way a user's system hands them: dropped from the shell, or
// changed by another program.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

// Drops `files` on `window` of `process` as the shell does: a WM_DROPFILES whose drop block
// (DROPFILES and the names) lies in the program's own memory, where DragQueryFile reads it.
// False when the block could not be made or the message not posted.
bool DropFiles(const Process& process, HWND window, const std::vector<std::wstring>& files);

// Another program (an editor, a sync client) saving `file` in place: emptied and written again
// through the same name, from this Windows process, whose writes the system tells the program of
// (a write from the Linux side it never hears of). False when it could not be written whole.
bool SaveAsAnotherProgram(const std::filesystem::path& file, std::string_view bytes);

}  // namespace zapotine::e2e
