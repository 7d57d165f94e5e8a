#include "ui/context_menu.h"

#include <algorithm>
#include <array>
#include <string>

#include "titles/failure.h"
#include "titles/utf16.h"
#include "ui/win/text.h"

namespace zapotine {

namespace {

// Also what the item goes back to when there is nothing to put back.
constexpr const wchar_t* kPutBackText = L"&Remettre dans la liste\tCtrl+Z";

constexpr std::array kItems = {
    MenuItem{MenuCommand::MarkSeen, L"&Vu ! Retirer ce film de la liste\tSuppr"},
    MenuItem{MenuCommand::PutBack, kPutBackText},
    MenuItem{MenuCommand::Tonight, L"Ce s&oir"},
    MenuItem{MenuCommand::Together, L"À &deux : films en commun avec..."},
    MenuItem{MenuCommand::None, L"-"},
    MenuItem{MenuCommand::Choose, L"&Choisir le fichier de données"},
    MenuItem{MenuCommand::Edit, L"&Editer le fichier de données"},
    MenuItem{MenuCommand::None, L"-"},
    MenuItem{MenuCommand::Reload, L"Recharger le fichier de données"},
    MenuItem{MenuCommand::None, L"-"},
    MenuItem{MenuCommand::Sounds, L"&Sons"},
    MenuItem{MenuCommand::None, L"-"},
    MenuItem{MenuCommand::About, L"A propos"},
    MenuItem{MenuCommand::None, L"-"},
    MenuItem{MenuCommand::Quit, L"&Quitter"},
};

}  // namespace

std::span<const MenuItem> ContextMenuItems() {
  // The table lasts as long as the program, so the span never dangles.
  return kItems;
}

win::MenuHandle BuildContextMenu() {
  win::MenuHandle menu(CreatePopupMenu());
  if (!menu) {
    throw Failure("Impossible de créer le menu contextuel");
  }
  for (const MenuItem& item : kItems) {
    if (item.command == MenuCommand::None) {
      AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
      continue;
    }
    if (item.command == MenuCommand::Tonight) {
      // Filled each time the menu opens; the menu owns it from here on.
      // Its id is its command's too, so that it is found as every other item is.
      const HMENU submenu = CreatePopupMenu();
      std::wstring text = item.text;
      MENUITEMINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
      info.wID = static_cast<UINT>(item.command);
      info.hSubMenu = submenu;
      info.dwTypeData = text.data();
      if (submenu == nullptr ||
          !InsertMenuItemW(menu.get(), static_cast<UINT>(GetMenuItemCount(menu.get())), TRUE,
                           &info)) {
        // Not yet the menu's: it goes here.
        win::MenuHandle{submenu};
        throw Failure("Impossible de créer le menu contextuel");
      }
      continue;
    }
    AppendMenuW(menu.get(), MF_STRING, static_cast<UINT_PTR>(item.command), item.text);
  }
  return menu;
}

HMENU TonightSubmenu(HMENU menu) {
  const auto at = std::find_if(kItems.begin(), kItems.end(), [](const MenuItem& item) {
    return item.command == MenuCommand::Tonight;
  });
  return GetSubMenu(menu, static_cast<int>(at - kItems.begin()));
}

void ShowSoundsSwitch(HMENU menu, bool on) {
  CheckItem(menu, MenuCommand::Sounds, on);
}

void CheckItem(HMENU menu, MenuCommand command, bool checked) {
  const auto mark = static_cast<UINT>(checked ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(menu, static_cast<UINT>(command), static_cast<UINT>(MF_BYCOMMAND) | mark);
}

std::wstring PutBackItemText(std::u16string_view title) {
  constexpr std::size_t kLongest = 40;
  std::u16string shown;
  std::size_t characters = 0;
  // Counts code points, not UTF-16 units, so a surrogate pair is never split. A title of exactly
  // 40 leaves the loop whole; with 41, the first 40 are kept and "…" follows.
  for (std::size_t i = 0; i < title.size(); ++characters) {
    if (characters == kLongest) {
      shown += u'…';
      break;
    }
    const std::size_t length = DecodeCodePoint(title, i).length;
    shown += title.substr(i, length);
    i += length;
  }
  std::wstring text = L"&Remettre « ";
  for (const wchar_t character : win::WideView(shown)) {
    // An "&" would mark an access letter; a tab or a line end would break the item.
    if (character == L'&') {
      text += L"&&";
    } else {
      text += character == L'\t' || character == L'\r' || character == L'\n' ? L' ' : character;
    }
  }
  return text + L" » dans la liste\tCtrl+Z";
}

void UpdateContextMenu(HMENU menu, bool canMarkSeen,
                       const std::optional<std::u16string>& titleToPutBack) {
  const UINT enabled = MF_ENABLED;
  const UINT greyed = MF_GRAYED;
  EnableMenuItem(menu, static_cast<UINT>(MenuCommand::MarkSeen),
                 MF_BYCOMMAND | (canMarkSeen ? enabled : greyed));
  const std::wstring putBack =
      titleToPutBack ? PutBackItemText(*titleToPutBack) : std::wstring(kPutBackText);
  ModifyMenuW(menu, static_cast<UINT>(MenuCommand::PutBack),
              MF_BYCOMMAND | MF_STRING | (titleToPutBack ? enabled : greyed),
              static_cast<UINT_PTR>(MenuCommand::PutBack), putBack.c_str());
}

MenuCommand PopupAt(HMENU menu, HWND owner, POINT at, MenuOpening opening) {
  // Without the foreground the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(owner);
  if (opening == MenuOpening::Keyboard) {
    // The menu's own loop takes the thread's keys: this Down, waiting in the queue, selects the
    // first item as soon as the menu is open.
    PostMessageW(owner, WM_KEYDOWN, VK_DOWN, 0);
  }
  // Blocks until the menu closes. TPM_RETURNCMD returns the identifier instead of sending
  // WM_COMMAND; a dismissal gives 0, which is MenuCommand::None.
  const auto chosen = TrackPopupMenu(
      menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x,
      at.y, 0, owner, nullptr);
  // This empty message forces a switch back to the owner; without it, the next opening of the menu
  // may close at once.
  PostMessageW(owner, WM_NULL, 0, 0);
  return static_cast<MenuCommand>(chosen);
}

MenuCommand PopupAtCursor(HMENU menu, HWND owner) {
  POINT cursor{};
  GetCursorPos(&cursor);
  return PopupAt(menu, owner, cursor, MenuOpening::Mouse);
}

}  // namespace zapotine
