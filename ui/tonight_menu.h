// The "Ce soir" submenu of the context menu: the films that fit tonight, chosen by what the data
// file says of them (titles/film_choice.h decides what each choice keeps).
#pragma once

#include <windows.h>

#include <optional>

#include "titles/film_choice.h"

namespace zapotine {

// Fills `submenu` with the items `offer` allows, `choice` marked: radio items for the whole list,
// the durations and the eras, check items for films only and the genres; what the file does not
// say is greyed.
void FillTonightMenu(HMENU submenu, const ChoiceOffer& offer, const FilmChoice& choice);

// The choice the submenu's item `id` makes of `choice`, or nothing when `id` is none of its items.
std::optional<FilmChoice> TonightChoiceFor(UINT id, const ChoiceOffer& offer,
                                           const FilmChoice& choice);

// The submenu's command ids, beyond every MenuCommand.
namespace tonight_ids {
inline constexpr UINT kWholeList = 0x100;
inline constexpr UINT kEveryDuration = 0x101;
inline constexpr UINT kFirstDuration = 0x102;  // one a duration of kChoiceMinutes
inline constexpr UINT kEveryEra = 0x110;
inline constexpr UINT kFirstDecade = 0x111;  // one a decade from the 1870s
inline constexpr UINT kNoYear = 0x12F;
inline constexpr UINT kFilmsOnly = 0x130;
inline constexpr UINT kFirstGenre = 0x140;  // one a genre of the offer, in its order
inline constexpr UINT kNoGenre = 0x1FF;
}  // namespace tonight_ids

}  // namespace zapotine
