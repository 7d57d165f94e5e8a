// The context menu of "Un autre...": every command beyond asking for another title.
#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>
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
  MarkSeen,
  PutBack,
  Sounds,
  Tonight,   // the "Ce soir" submenu, whose items have ids of their own (ui/tonight_menu.h)
  Together,  // "À deux"
};

struct MenuItem {
  MenuCommand command;  // None for a separator
  const wchar_t* text;  // "&" marks the access letter
};

win::MenuHandle BuildContextMenu();

// The "Ce soir" submenu of a menu BuildContextMenu made.
HMENU TonightSubmenu(HMENU menu);

// The menu's items in their order, separators included. "Remettre" shows the title it puts back
// (see PutBackItemText); here it has none.
std::span<const MenuItem> ContextMenuItems();

// Checks "Sons" when the sounds play.
void ShowSoundsSwitch(HMENU menu, bool on);
// Checks `command`'s item, or not.
void CheckItem(HMENU menu, MenuCommand command, bool checked);

// "&Remettre « TITLE » dans la liste\tCtrl+Z", the title cut past 40 characters with "…".
std::wstring PutBackItemText(std::u16string_view title);

// Enables "Vu !" when a finished title is on screen, and "Remettre" with the title it would put
// back, when there is one.
void UpdateContextMenu(HMENU menu, bool canMarkSeen,
                       const std::optional<std::u16string>& titleToPutBack);

// How the menu was asked for: a menu opened from the keyboard starts with its first item
// selected, so that arrows, Enter and screen readers reach the commands at once.
enum class MenuOpening { Mouse, Keyboard };

// Opens `menu` with its top-left corner at `at` (screen coordinates), with `owner` brought to the
// foreground, and returns the command chosen, or MenuCommand::None when the menu was dismissed.
MenuCommand PopupAt(HMENU menu, HWND owner, POINT at, MenuOpening opening);

// The same at the mouse cursor.
MenuCommand PopupAtCursor(HMENU menu, HWND owner);

}  // namespace zapotine
