// The context menu of "Un autre...": every command beyond asking for another title.
#pragma once

#include <windows.h>

#include <string_view>

#include "ui/win/handles.h"

namespace zapotine {

enum class MenuCommand : UINT {
  None = 0,
  Choose,
  Edit,
  Reload,
  About,
  Quit,
};

struct MenuItem {
  MenuCommand command;    // None for a separator
  std::string_view text;  // Windows-1252; "&" marks the access letter
};

win::MenuHandle BuildContextMenu();

// Opens `menu` at the mouse cursor, with `owner` brought to the foreground, and returns the
// command chosen, or MenuCommand::None when the menu was dismissed.
MenuCommand PopupAtCursor(HMENU menu, HWND owner);

}  // namespace zapotine
