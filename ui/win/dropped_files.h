// Files dropped on a window that accepts them (WS_EX_ACCEPTFILES), as WM_DROPFILES hands them.
#pragma once

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <optional>
#include <string>

namespace zapotine::win {

// The full name of the first file of the drop, or nothing when it holds none; either way the
// drop's memory is released (DragFinish), so `drop` is not used again.
std::optional<std::wstring> TakeFirstDroppedFile(HDROP drop);

}  // namespace zapotine::win
