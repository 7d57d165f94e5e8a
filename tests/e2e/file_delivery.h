// Files handed to the program the way a user's system hands them: dropped from the shell.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

// Drops `files` on `window` of `process` as the shell does: a WM_DROPFILES whose drop block
// (DROPFILES and the names) lies in the program's own memory, where DragQueryFile reads it.
// False when the block could not be made or the message not posted.
bool DropFiles(const Process& process, HWND window, const std::vector<std::wstring>& files);

}  // namespace zapotine::e2e
