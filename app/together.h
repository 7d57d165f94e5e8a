// "À deux": the second list, read as a data file is and made ready for matching; the films of the
// data list it and "Ce soir"'s choice both keep; the caption's and the box's words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/films_in_common.h"
#include "app/loading.h"
#include "titles/data_file.h"
#include "titles/film_choice.h"

namespace zapotine {

// The films of `name`, read by the data file's reader: nothing, after the box a data file that
// cannot be opened gets, when it cannot be opened. A read that fails half-way throws InOutError,
// as a data file's does; the list is never kept, so nothing else changes either way.
std::optional<FilmIndex> ReadSecondList(DataFiles& files, const FileName& name, LoadHost& host);

// The entries of `titles` that `choice` keeps (FilmsKept()) and that are also among `others`'
// films, bits always set; the choice's alone when there is no second list.
KeptFilms FilmsKeptBoth(const TitleList& titles, const FilmChoice& choice, const FilmIndex* others);

// A file's name without its folder.
std::u16string_view NameWithoutFolder(std::u16string_view fileName);

// What the caption says after the program's own: "à deux avec « NAME »" (the second file's name
// without its folder) when there is a second list, then ", " and the choice's words, then " : N
// films"; "" when neither is in use.
std::u16string DrawSummary(const FileName* secondFile, const FilmChoice& choice,
                           const ChoiceOffer& offer, std::int32_t count);

// The box's text when the two lists have no film in common.
std::u16string NoFilmInCommonText(std::u16string_view dataFile, std::u16string_view secondFile);

}  // namespace zapotine
