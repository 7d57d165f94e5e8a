#include <doctest/doctest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "ui/context_menu.h"

using namespace zapotine;

TEST_CASE("the context menu's items, top to bottom") {
  struct Expected {
    MenuCommand command;
    const wchar_t* caption;  // nullptr: a separator
  };
  const Expected expected[] = {
      {MenuCommand::MarkSeen, L"&Vu ! Retirer ce film de la liste\tSuppr"},
      {MenuCommand::PutBack, L"&Remettre dans la liste\tCtrl+Z"},
      {MenuCommand::None, nullptr},
      {MenuCommand::Choose, L"&Choisir le fichier de données"},
      {MenuCommand::Edit, L"&Editer le fichier de données"},
      {MenuCommand::None, nullptr},
      {MenuCommand::Reload, L"Recharger le fichier de données"},
      {MenuCommand::None, nullptr},
      {MenuCommand::Sounds, L"&Sons"},
      {MenuCommand::None, nullptr},
      {MenuCommand::About, L"A propos"},
      {MenuCommand::None, nullptr},
      {MenuCommand::Quit, L"&Quitter"},
  };
  const win::MenuHandle menu = BuildContextMenu();
  REQUIRE(GetMenuItemCount(menu.get()) == static_cast<int>(std::size(expected)));
  for (UINT i = 0; i < std::size(expected); ++i) {
    CAPTURE(i);
    wchar_t caption[128] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = caption;
    info.cch = static_cast<UINT>(std::size(caption));
    REQUIRE(GetMenuItemInfoW(menu.get(), i, TRUE, &info));
    if (expected[i].caption == nullptr) {
      CHECK((info.fType & MFT_SEPARATOR) != 0);
      continue;
    }
    CHECK(std::wstring(caption) == expected[i].caption);
    CHECK(info.wID == static_cast<UINT>(expected[i].command));
  }
}

TEST_CASE("\"Sons\" is checked when the sounds play, and only then") {
  const win::MenuHandle menu = BuildContextMenu();
  const auto checked = [&](MenuCommand command) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    REQUIRE(GetMenuItemInfoW(menu.get(), static_cast<UINT>(command), FALSE, &info));
    return (info.fState & MFS_CHECKED) != 0;
  };
  for (const bool on : {true, false, true}) {
    CAPTURE(on);
    ShowSoundsSwitch(menu.get(), on);
    CHECK(checked(MenuCommand::Sounds) == on);
    // No other item carries a mark.
    for (const MenuItem& item : ContextMenuItems()) {
      if (item.command != MenuCommand::None && item.command != MenuCommand::Sounds) {
        CHECK_FALSE(checked(item.command));
      }
    }
  }
}

TEST_CASE("Vu ! and Remettre are offered only when they can be done") {
  const win::MenuHandle menu = BuildContextMenu();
  const auto state = [&](MenuCommand command) {
    return GetMenuState(menu.get(), static_cast<UINT>(command), MF_BYCOMMAND);
  };
  const auto caption = [&](MenuCommand command) {
    wchar_t text[128] = {};
    GetMenuStringW(menu.get(), static_cast<UINT>(command), text, 128, MF_BYCOMMAND);
    return std::wstring(text);
  };
  UpdateContextMenu(menu.get(), false, std::nullopt);
  CHECK((state(MenuCommand::MarkSeen) & MF_GRAYED) != 0);
  CHECK((state(MenuCommand::PutBack) & MF_GRAYED) != 0);

  UpdateContextMenu(menu.get(), true, u"Playtime & Cie");
  CHECK((state(MenuCommand::MarkSeen) & MF_GRAYED) == 0);
  CHECK((state(MenuCommand::PutBack) & MF_GRAYED) == 0);
  CHECK(caption(MenuCommand::PutBack) ==
        L"&Remettre \u00ab Playtime && Cie \u00bb dans la liste\tCtrl+Z");
  // Its place in the menu stays.
  CHECK(GetMenuItemID(menu.get(), 1) == static_cast<UINT>(MenuCommand::PutBack));

  // Put back, nothing is left to put back: the item reads as it first did, greyed.
  UpdateContextMenu(menu.get(), true, std::nullopt);
  CHECK((state(MenuCommand::PutBack) & MF_GRAYED) != 0);
  CHECK(caption(MenuCommand::PutBack) == L"&Remettre dans la liste\tCtrl+Z");
}

TEST_CASE("Remettre names a long title by its first 40 characters") {
  CHECK(PutBackItemText(u"Le Fabuleux Destin d\u2019Am\u00e9lie Poulain, version longue") ==
        L"&Remettre \u00ab Le Fabuleux Destin d\u2019Am\u00e9lie Poulain, ver\u2026 \u00bb dans "
        L"la liste\tCtrl+Z");
  CHECK(PutBackItemText(std::u16string(40, u'x')) ==
        L"&Remettre \u00ab " + std::wstring(40, L'x') + L" \u00bb dans la liste\tCtrl+Z");
}
