/*
 * Matches the film list against a second file and words the result. The second file is read into
 * an index; the first list's entries found in it are then narrowed by the current choice into a
 * bit set and its count. The text functions turn file names, choice and count into French words.
 * Nothing is stored between calls: a null index or file name stands for no second list.
 */
#include "app/together.h"

#include <memory>

namespace zapotine {

std::optional<FilmIndex> ReadSecondList(DataFiles& files, const FileName& name, LoadHost& host) {
  const std::unique_ptr<DataFile> file = files.Open(name);
  if (!file) {
    host.ShowErrorBox(kErrorCaption, kDataFileNotFound);
    return std::nullopt;
  }
  TitleList titles;
  ReadTitleList(*file, titles);
  return FilmIndex(TitleListFilms(titles));
}

KeptFilms FilmsKeptBoth(const TitleList& titles, const FilmChoice& choice,
                        const FilmIndex* others) {
  KeptFilms kept = FilmsKept(titles, choice);
  if (others == nullptr) {
    return kept;
  }
  KeptFilms both;
  // One bit per title, rounded up to whole words: 130 titles take (130 + 63) / 64 = 3 words.
  both.bits.assign((static_cast<std::size_t>(titles.TitleCount()) + 63) / 64, 0);
  const auto keeps = [&](std::size_t entry) {
    // Empty bits mean the choice keeps every film, so that is tested before indexing.
    return kept.bits.empty() || (kept.bits[entry / 64] >> (entry % 64) & 1) != 0;
  };
  for (const std::int32_t common : FilmsInCommon(TitleListFilms(titles), *others)) {
    const auto entry = static_cast<std::size_t>(common);
    if (keeps(entry)) {
      // Entry 70 is bit 6 of word 1.
      both.bits[entry / 64] |= std::uint64_t{1} << (entry % 64);
      ++both.count;
    }
  }
  return both;
}

std::u16string_view NameWithoutFolder(std::u16string_view fileName) {
  // In "C:\Films\vus.txt" the last separator is at 8, so the view starts at 9; it points into the
  // caller's string.
  return fileName.substr(fileName.find_last_of(u"\\/:") + 1);  // npos + 1 is 0
}

std::u16string DrawSummary(const FileName* secondFile, const FilmChoice& choice,
                           const ChoiceOffer& offer, std::int32_t count) {
  std::u16string words =
      secondFile != nullptr
          ? u"à deux avec « " + std::u16string(NameWithoutFolder(*secondFile)) + u" »"
          : std::u16string();
  if (!choice.IsEmpty()) {
    words += (words.empty() ? u"" : u", ") + ChoiceWords(choice, offer);
  }
  return words.empty() ? words : words + FilmCountWords(count);
}

std::u16string NoFilmInCommonText(std::u16string_view dataFile, std::u16string_view secondFile) {
  return u"Aucun film de « " + std::u16string(NameWithoutFolder(dataFile)) +
         u" » n'est aussi dans « " + std::u16string(NameWithoutFolder(secondFile)) + u" ».";
}

}  // namespace zapotine
