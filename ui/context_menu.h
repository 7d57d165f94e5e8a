// The context menu of "Un autre...": every command beyond asking for another title.
#pragma once

#include <windows.h>

#include <span>

#include "ui/win/handles.h"

namespace zapotine {

enum class MenuCommand : UINT {
  None = 0,
  Choose,
  Edit,
  Reload,
  About,
  Quit,
  Sounds,
};

struct MenuItem {
  MenuCommand command;  // None for a separator
  const wchar_t* text;  // "&" marks the access letter
};

win::MenuHandle BuildContextMenu();

// Checks "Sons" when the sounds play.
void ShowSoundsSwitch(HMENU menu, bool on);

// The menu's items in their order, separators included.
std::span<const MenuItem> ContextMenuItems();

// How the menu was asked for: a menu opened from the keyboard starts with its first item
// selected, so that arrows, Enter and screen readers reach the commands at once.
enum class MenuOpening { Mouse, Keyboard };

// Opens `menu` with its top-left corner at `at` (screen coordinates), with `owner` brought to the
// foreground, and returns the command chosen, or MenuCommand::None when the menu was dismissed.
MenuCommand PopupAt(HMENU menu, HWND owner, POINT at, MenuOpening opening);

// The same at the mouse cursor.
MenuCommand PopupAtCursor(HMENU menu, HWND owner);

}  // namespace zapotine
