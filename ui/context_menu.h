// The context menu of "Un autre...": every command beyond asking for another title.
#pragma once

#include <windows.h>

#include <span>
#include <string_view>

#include "ui/win/handles.h"

namespace zapotine {

enum class MenuCommand : UINT {
  None = 0,
  Choose,  // N11
  Edit,    // Editerlefichierdedonnees1
  Reload,  // Recharger1
  About,   // Apropos1
  Quit,    // exit1
};

struct MenuItem {
  MenuCommand command;    // None for a separator
  std::string_view text;  // Windows-1252; "&" marks the access letter
};

// The items, top to bottom.
std::span<const MenuItem> PopupMenu1Items();

win::MenuHandle BuildPopupMenu1();

// Opens `menu` at the mouse cursor, with `owner` brought to the foreground, and returns the
// command chosen, or MenuCommand::None when the menu was dismissed.
MenuCommand PopupAtCursor(HMENU menu, HWND owner);

}  // namespace zapotine
