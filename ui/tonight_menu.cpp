/*
 * Builds a submenu from what the film data offers and what is already chosen, then turns the id of
 * a picked item back into a new choice. Nothing is kept between the two steps: an id is a base
 * plus an index, so filling and decoding must use the same bases and an offer whose genres stand
 * in the same order.
 */
#include "ui/tonight_menu.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "titles/film_facts.h"
#include "ui/win/text.h"

namespace zapotine {

namespace {

using namespace tonight_ids;

enum class Mark { kRadio, kCheck };

// Appends at the end, since the item count is the position after the last item. The radio type
// only changes the look of the mark: that one item of a group bears it comes from the conditions
// callers pass as `marked`.
void Add(HMENU menu, UINT id, const std::wstring& text, Mark mark, bool marked, bool enabled) {
  MENUITEMINFOW item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING;
  item.fType = MFT_STRING | (mark == Mark::kRadio ? MFT_RADIOCHECK : 0u);
  item.fState = (marked ? MFS_CHECKED : MFS_UNCHECKED) | (enabled ? MFS_ENABLED : MFS_GRAYED);
  item.wID = id;
  // `dwTypeData` is a pointer to non-const characters, so it gets a copy.
  std::wstring shown = text;
  item.dwTypeData = shown.data();
  InsertMenuItemW(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &item);
}

void AddSeparator(HMENU menu) {
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
}

// A name from the file, where an "&" would mark an access letter.
std::wstring ItemText(std::u16string_view name) {
  std::wstring text;
  for (const wchar_t character : win::WideView(name)) {
    // Windows draws a doubled "&" as one: "Action & Aventure" becomes "Action && Aventure" and
    // reads as written.
    text += character == L'&' ? std::wstring(L"&&") : std::wstring(1, character);
  }
  return text;
}

bool Chosen(const FilmChoice& choice, const std::string& key) {
  return std::find(choice.genres.begin(), choice.genres.end(), key) != choice.genres.end();
}

}  // namespace

void FillTonightMenu(HMENU submenu, const ChoiceOffer& offer, const FilmChoice& choice) {
  // Emptied first, so that the same submenu can be filled again without doubling its items.
  while (GetMenuItemCount(submenu) > 0) {
    DeleteMenu(submenu, 0, MF_BYPOSITION);
  }
  Add(submenu, kWholeList, L"&Toute la liste", Mark::kRadio, choice.IsEmpty(), true);
  AddSeparator(submenu);
  Add(submenu, kEveryDuration, L"Toutes les &durées", Mark::kRadio, choice.maxMinutes == 0,
      offer.minutes);
  for (UINT i = 0; i < std::size(kChoiceMinutes); ++i) {
    Add(submenu, kFirstDuration + i, ItemText(DurationText(kChoiceMinutes[i])), Mark::kRadio,
        choice.maxMinutes == kChoiceMinutes[i], offer.minutes);
  }
  AddSeparator(submenu);
  Add(submenu, kEveryEra, L"Toutes les é&poques", Mark::kRadio, choice.decade == 0,
      !offer.decades.empty());
  if (offer.decades.empty()) {
    Add(submenu, kNoYear, L"Aucune année dans ce fichier", Mark::kRadio, false, false);
  }
  for (const int decade : offer.decades) {
    // TonightChoiceFor reverses this id with ten years a step: kFirstDecade + 2 comes back as
    // kFirstYear + 20.
    Add(submenu, kFirstDecade + static_cast<UINT>(DecadeOf(decade)), ItemText(DecadeText(decade)),
        Mark::kRadio, choice.decade == decade, true);
  }
  AddSeparator(submenu);
  Add(submenu, kFilmsOnly, L"&Films seulement", Mark::kCheck, choice.filmsOnly, offer.kinds);
  AddSeparator(submenu);
  if (offer.genres.empty()) {
    Add(submenu, kNoGenre, L"Aucun genre dans ce fichier", Mark::kCheck, false, false);
  }
  for (UINT i = 0; i < offer.genres.size(); ++i) {
    Add(submenu, kFirstGenre + i, ItemText(offer.genres[i].label), Mark::kCheck,
        Chosen(choice, offer.genres[i].key), true);
  }
}

std::optional<FilmChoice> TonightChoiceFor(UINT id, const ChoiceOffer& offer,
                                           const FilmChoice& choice) {
  // Starting from a copy keeps the other criteria: a new duration leaves era and genres as they
  // were.
  FilmChoice next = choice;
  if (id == kWholeList) {
    return FilmChoice{};
  }
  if (id == kEveryDuration) {
    next.maxMinutes = 0;
  } else if (id >= kFirstDuration && id < kFirstDuration + std::size(kChoiceMinutes)) {
    next.maxMinutes = kChoiceMinutes[id - kFirstDuration];
  } else if (id == kEveryEra) {
    next.decade = 0;
  } else if (id >= kFirstDecade && id < kFirstDecade + kDecades) {
    next.decade = kFirstYear + 10 * static_cast<int>(id - kFirstDecade);
  } else if (id == kFilmsOnly) {
    next.filmsOnly = !next.filmsOnly;
  } else if (id >= kFirstGenre && id < kFirstGenre + offer.genres.size()) {
    const std::string& key = offer.genres[id - kFirstGenre].key;
    // Genres add up: picking one toggles it alone.
    if (Chosen(next, key)) {
      std::erase(next.genres, key);
    } else {
      next.genres.push_back(key);
    }
  } else {
    return std::nullopt;
  }
  return next;
}

}  // namespace zapotine
