/*
 * Builds the real Win32 context menu and its "Ce soir" submenu, changes them through the program's
 * own functions and reads them back from Windows. The fixed items are compared one by one by
 * position, while the submenu is flattened by ItemsOf and Shown into one string, so that text,
 * order, marks and greying are checked together. Choices are tested by looking up an item's
 * identifier by its caption and handing it to TonightChoiceFor. No window is needed, since menus
 * exist on their own.
 */
#include <doctest/doctest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/context_menu.h"
#include "ui/tonight_menu.h"

using namespace zapotine;

TEST_CASE("the context menu's items, top to bottom") {
  struct Expected {
    MenuCommand command;
    const wchar_t* caption;  // nullptr: a separator
  };
  const Expected expected[] = {
      {MenuCommand::MarkSeen, L"&Vu ! Retirer ce film de la liste\tSuppr"},
      {MenuCommand::PutBack, L"&Remettre dans la liste\tCtrl+Z"},
      {MenuCommand::Tonight, L"Ce s&oir"},
      {MenuCommand::Together, L"À &deux : films en commun avec..."},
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
  // Stops the test on a wrong count, as the loop below pairs item i with row i and one item too
  // many or too few would shift the pairs.
  REQUIRE(GetMenuItemCount(menu.get()) == static_cast<int>(std::size(expected)));
  for (UINT i = 0; i < std::size(expected); ++i) {
    CAPTURE(i);
    wchar_t caption[128] = {};
    // Filled in anew for each item: GetMenuItemInfoW overwrites cch with the length of the text it
    // copied, and a second call would take that for the size of the buffer.
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = caption;
    info.cch = static_cast<UINT>(std::size(caption));
    REQUIRE(GetMenuItemInfoW(menu.get(), i, TRUE, &info));
    // A separator has neither caption nor command to compare, only its type.
    if (expected[i].caption == nullptr) {
      CHECK((info.fType & MFT_SEPARATOR) != 0);
      continue;
    }
    CHECK(std::wstring(caption) == expected[i].caption);
    CHECK(info.wID == static_cast<UINT>(expected[i].command));
  }
}

namespace {

struct SubmenuItem {
  std::wstring text;  // empty: a separator
  // Tells one choice among several (a bullet) from a switch that goes on and off by itself (a
  // tick); Windows keeps this in the item's type, and whether it is marked in its state.
  bool radio = false;
  bool checked = false;
  bool greyed = false;
  UINT id = 0;
};

std::vector<SubmenuItem> ItemsOf(HMENU menu) {
  std::vector<SubmenuItem> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[128] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = static_cast<UINT>(std::size(text));
    REQUIRE(GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info));
    if ((info.fType & MFT_SEPARATOR) != 0) {
      // All defaults: the empty text is what Shown later takes for a separator.
      items.push_back({});
      continue;
    }
    items.push_back({text, (info.fType & MFT_RADIOCHECK) != 0, (info.fState & MFS_CHECKED) != 0,
                     (info.fState & MFS_GRAYED) != 0, info.wID});
  }
  return items;
}

// One line an item: its text, "(o)" or "[x]" for a mark, "~" when greyed.
std::wstring Shown(const std::vector<SubmenuItem>& items) {
  std::wstring shown;
  for (const SubmenuItem& item : items) {
    if (item.text.empty()) {
      shown += L"-\n";
      continue;
    }
    shown += item.text;
    if (item.checked) {
      shown += item.radio ? L" (o)" : L" [x]";
    } else if (!item.radio) {
      // Only an unmarked switch shows empty brackets. An unmarked radio item shows its bare text,
      // so losing the radio type changes the string even where nothing is checked.
      shown += L" [ ]";
    }
    shown += item.greyed ? L" ~\n" : L"\n";
  }
  return shown;
}

}  // namespace

TEST_CASE("Ce soir offers what the file says, the choice marked") {
  const win::MenuHandle menu = BuildContextMenu();
  const HMENU submenu = TonightSubmenu(menu.get());
  REQUIRE(submenu != nullptr);

  // A plain list without years: every item greyed but the whole list.
  FillTonightMenu(submenu, ChoiceOffer{}, FilmChoice{});
  // With no limit chosen, three radio items are marked at once: the whole list, all lengths and
  // all periods. Missing years and genres each leave a greyed line in their place.
  CHECK(Shown(ItemsOf(submenu)) ==
        L"&Toute la liste (o)\n-\n"
        L"Toutes les &durées (o) ~\n1 h 30 ou moins ~\n"
        L"2 h ou moins ~\n2 h 30 ou moins ~\n-\n"
        L"Toutes les é&poques (o) ~\nAucune année dans ce fichier ~\n-\n"
        L"&Films seulement [ ] ~\n-\n"
        L"Aucun genre dans ce fichier [ ] ~\n");

  ChoiceOffer offer;
  offer.minutes = true;
  offer.kinds = true;
  offer.decades = {1910, 1970, 2020};
  offer.genres = {{"comedy", u"Comédie"}, {"drama", u"Drame"}, {"x", u"Rock & roll"}};
  // At most 120 minutes, the decade 1970, films only, and two genres: each marks its own item
  // below, and "Toute la liste" loses its mark.
  const FilmChoice choice{120, 1970, true, {"drama", "x"}};
  FillTonightMenu(submenu, offer, choice);
  // The genre "Rock & roll" comes back with its "&" doubled, as Windows would take a single one
  // for the mark of an access key and not show it.
  CHECK(Shown(ItemsOf(submenu)) ==
        L"&Toute la liste\n-\n"
        L"Toutes les &durées\n1 h 30 ou moins\n"
        L"2 h ou moins (o)\n2 h 30 ou moins\n-\n"
        L"Toutes les é&poques\nAnnées 1910\nAnnées 1970 (o)\n"
        L"Années 2020\n-\n"
        L"&Films seulement [x]\n-\n"
        L"Comédie [ ]\nDrame [x]\nRock && roll [x]\n");

  // Each item makes its choice; filled again, the menu holds only the new items.
  const auto idOf = [&](const std::wstring& text) {
    // Reads the submenu as it now stands, so the identifiers are those of the second filling. FAIL
    // leaves the test by throwing; the return after it is never reached.
    for (const SubmenuItem& item : ItemsOf(submenu)) {
      if (item.text == text) {
        return item.id;
      }
    }
    FAIL("no such item");
    return UINT{0};
  };
  struct Case {
    const wchar_t* item;
    FilmChoice made;
  };
  // Each row starts from the same choice made above, not from the row before. A length or a period
  // replaces only its own value, "Films seulement" flips, and a genre is added when absent
  // (Comédie) or taken out when present (Drame). "Toute la liste" clears everything.
  const std::vector<Case> cases = {
      {L"&Toute la liste", {}},
      {L"Toutes les &durées", {0, 1970, true, {"drama", "x"}}},
      {L"1 h 30 ou moins", {90, 1970, true, {"drama", "x"}}},
      {L"2 h 30 ou moins", {150, 1970, true, {"drama", "x"}}},
      {L"Toutes les é&poques", {120, 0, true, {"drama", "x"}}},
      {L"Années 1910", {120, 1910, true, {"drama", "x"}}},
      {L"Années 2020", {120, 2020, true, {"drama", "x"}}},
      {L"&Films seulement", {120, 1970, false, {"drama", "x"}}},
      {L"Comédie", {120, 1970, true, {"drama", "x", "comedy"}}},
      {L"Drame", {120, 1970, true, {"x"}}},
  };
  for (const Case& c : cases) {
    CAPTURE(std::wstring(c.item).size());
    const std::optional<FilmChoice> made = TonightChoiceFor(idOf(c.item), offer, choice);
    REQUIRE(made);
    CHECK(*made == c.made);
  }
  CHECK_FALSE(TonightChoiceFor(static_cast<UINT>(MenuCommand::Quit), offer, choice));
  // The offer has three genres, numbered 0 to 2 from kFirstGenre, so 3 is the first identifier
  // past the end.
  CHECK_FALSE(TonightChoiceFor(tonight_ids::kFirstGenre + 3, offer, choice));
  // 13 items from genres, periods, lengths and the rest, plus 4 separators; had the first
  // filling's 13 lines stayed, there would be 30.
  CHECK(GetMenuItemCount(submenu) == 17);
}

TEST_CASE("\"Sons\" is checked when the sounds play, and only then") {
  const win::MenuHandle menu = BuildContextMenu();
  const auto checked = [&](MenuCommand command) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    // FALSE makes Windows look the item up by its command identifier, not its position.
    REQUIRE(GetMenuItemInfoW(menu.get(), static_cast<UINT>(command), FALSE, &info));
    return (info.fState & MFS_CHECKED) != 0;
  };
  // On, off, then on again: the mark must go away as well as come, and come back after that.
  for (const bool on : {true, false, true}) {
    CAPTURE(on);
    ShowSoundsSwitch(menu.get(), on);
    CHECK(checked(MenuCommand::Sounds) == on);
    // No other item carries a mark.
    for (const MenuItem& item : ContextMenuItems()) {
      // Separators share the command None, which names no item to look up.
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
  // The flag says whether a film can be marked as seen, the optional title which film can be put
  // back; each governs its own item.
  UpdateContextMenu(menu.get(), false, std::nullopt);
  CHECK((state(MenuCommand::MarkSeen) & MF_GRAYED) != 0);
  CHECK((state(MenuCommand::PutBack) & MF_GRAYED) != 0);

  UpdateContextMenu(menu.get(), true, u"Playtime & Cie");
  CHECK((state(MenuCommand::MarkSeen) & MF_GRAYED) == 0);
  CHECK((state(MenuCommand::PutBack) & MF_GRAYED) == 0);
  // The title's "&" is doubled here too, while the one before "Remettre" stays single as the
  // access key.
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
  // The 40th character is the "r" of "ver", the first three letters of "version"; the ellipsis
  // comes on top of the 40.
  CHECK(PutBackItemText(u"Le Fabuleux Destin d\u2019Am\u00e9lie Poulain, version longue") ==
        L"&Remettre \u00ab Le Fabuleux Destin d\u2019Am\u00e9lie Poulain, ver\u2026 \u00bb dans "
        L"la liste\tCtrl+Z");
  // Exactly 40 characters are still shown whole, without an ellipsis.
  CHECK(PutBackItemText(std::u16string(40, u'x')) ==
        L"&Remettre \u00ab " + std::wstring(40, L'x') + L" \u00bb dans la liste\tCtrl+Z");
}
