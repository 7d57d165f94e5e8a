#include "app/films_in_common.h"

#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "titles/match_key.h"

namespace zapotine {

namespace {

constexpr std::int32_t kLastYear = 9999;

// The year as the tables keep it: 0 for none, and for anything outside 1 to 9999.
std::int16_t YearOf(std::int32_t year) {
  return year >= 1 && year <= kLastYear ? static_cast<std::int16_t>(year) : std::int16_t{0};
}

// FNV-1a over the key's units, finished by splitmix64's finaliser, which spreads them over the
// high half the tables keep.
std::uint64_t Mixed(std::uint64_t value) {
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

std::uint64_t KeyHash(std::u16string_view key) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const char16_t unit : key) {
    hash = (hash ^ unit) * 0x100000001B3ull;
  }
  return Mixed(hash);
}

// The stored form of a key's hash: its high half, never 0 (0 marks an empty slot).
std::uint32_t StoredHash(std::uint64_t hash) {
  const auto high = static_cast<std::uint32_t>(hash >> 32);
  return high == 0 ? 1 : high;
}

// A year entry's packed key: never 0, as a key's start is below 2^32 and its year above 0.
std::uint64_t KeyAndYear(std::uint32_t keyStart, std::int16_t year) {
  return std::uint64_t{keyStart} << 16 | static_cast<std::uint16_t>(year);
}

// The smallest power of two of slots for `used` of them, at most half used, and 16 at least.
std::size_t SlotsFor(std::size_t used) {
  std::size_t slots = 16;
  while (slots < 2 * used) {
    slots *= 2;
  }
  return slots;
}

// Where the probe for `hash` starts, among the slots `mask` covers (a power of two less one).
std::size_t HomeSlot(std::uint64_t hash, std::size_t mask) {
  return static_cast<std::size_t>(hash & mask);
}

// Room for `used` + 1 entries with at most half of the slots used: the slots grown to twice as
// many, or as they are. `hashOf` gives where a slot's probe starts, and 0 for an empty slot.
template <typename Slot, typename HashOf>
void GrowFor(std::vector<Slot>& slots, std::size_t used, HashOf hashOf) {
  if (2 * (used + 1) <= slots.size()) {
    return;
  }
  std::vector<Slot> grown(SlotsFor(used + 1));
  const std::size_t mask = grown.size() - 1;
  for (const Slot& slot : slots) {
    if (hashOf(slot) == 0) {
      continue;
    }
    std::size_t at = HomeSlot(hashOf(slot), mask);
    while (hashOf(grown[at]) != 0) {
      at = (at + 1) & mask;
    }
    grown[at] = slot;
  }
  slots = std::move(grown);
}

}  // namespace

Film FilmOfTitle(std::u16string title) {
  constexpr std::size_t kYearEnding = 7;  // " (YYYY)"
  Film film;
  film.year = YearAtTitleEnd(title);
  if (film.year != 0) {
    title.resize(title.size() - kYearEnding);
  }
  film.name = std::move(title);
  return film;
}

bool SameFilm(const Film& a, const Film& b) {
  if (a.imdbId != 0 && b.imdbId != 0) {
    return a.imdbId == b.imdbId;
  }
  const std::u16string key = MatchKey(a.name);
  if (key.empty() || key != MatchKey(b.name)) {
    return false;
  }
  const std::int16_t yearA = YearOf(a.year);
  const std::int16_t yearB = YearOf(b.year);
  return yearA == 0 || yearB == 0 || (yearA - yearB >= -1 && yearA - yearB <= 1);
}

Film TitleListFilms::FilmAt(std::int32_t index) const {
  Film film = FilmOfTitle(titles_.TitleText(index));
  if (const ListFacts* facts = titles_.Facts()) {
    film.imdbId = facts->ImdbId(static_cast<std::size_t>(index));
  }
  return film;
}

FilmIndex::FilmIndex(const FilmSource& films) {
  // As many keys as films at most: room for them all at once, rather than growing through every
  // size before.
  keyEntries_.resize(SlotsFor(static_cast<std::size_t>(films.FilmCount())));
  MatchKeyMaker keys;
  std::u16string key;
  for (std::int32_t index = 0; index < films.FilmCount(); ++index) {
    const Film film = films.FilmAt(index);
    key.clear();
    keys.Append(film.name, key);
    Add(film, key);
  }
}

void FilmIndex::Add(const Film& film, std::u16string_view key) {
  if (film.imdbId != 0) {
    AddId(film.imdbId);
  }
  // An empty key names nothing: such a film is found by its identifier or not at all, and no
  // entry of the index has an empty key for another to meet.
  if (key.empty()) {
    return;
  }
  const Films films = film.imdbId != 0 ? kSomeFilm : kSomeFilm | kSomeFilmWithoutId;
  KeyEntry& entry = KeyEntryFor(key, KeyHash(key));
  entry.anyYear |= films;
  AddYear(entry, YearOf(film.year), films);
}

bool FilmIndex::IsKeyAt(std::uint32_t keyStart, std::u16string_view key) const {
  // keys_ holds the key and its 0 unit after it, or another key, whose 0 unit comes before or
  // whose units differ.
  return keyStart + key.size() < keys_.size() && keys_[keyStart + key.size()] == 0 &&
         std::u16string_view(keys_).substr(keyStart, key.size()) == key;
}

FilmIndex::KeyEntry& FilmIndex::KeyEntryFor(std::u16string_view key, std::uint64_t hash) {
  GrowFor(keyEntries_, usedKeyEntries_, [](const KeyEntry& entry) { return entry.hash; });
  const std::uint32_t stored = StoredHash(hash);
  const std::size_t mask = keyEntries_.size() - 1;
  for (std::size_t at = HomeSlot(stored, mask);; at = (at + 1) & mask) {
    KeyEntry& entry = keyEntries_[at];
    if (entry.hash == stored && IsKeyAt(entry.keyStart, key)) {
      return entry;
    }
    if (entry.hash == 0) {
      if (keys_.size() + key.size() + 1 > std::numeric_limits<std::uint32_t>::max()) {
        throw std::bad_alloc();
      }
      entry.hash = stored;
      entry.keyStart = static_cast<std::uint32_t>(keys_.size());
      keys_.append(key).push_back(0);
      ++usedKeyEntries_;
      return entry;
    }
  }
}

const FilmIndex::KeyEntry* FilmIndex::FindKey(std::u16string_view key, std::uint64_t hash) const {
  const std::uint32_t stored = StoredHash(hash);
  const std::size_t mask = keyEntries_.size() - 1;
  for (std::size_t at = HomeSlot(stored, mask); keyEntries_[at].hash != 0; at = (at + 1) & mask) {
    const KeyEntry& entry = keyEntries_[at];
    if (entry.hash == stored && IsKeyAt(entry.keyStart, key)) {
      return &entry;
    }
  }
  return nullptr;
}

void FilmIndex::AddYear(KeyEntry& entry, std::int16_t year, Films films) {
  if (year == 0) {
    entry.noYear |= films;
    return;
  }
  for (std::size_t at = 0; at < entry.years.size(); ++at) {
    if (entry.years[at] == 0 || entry.years[at] == year) {
      entry.years[at] = year;
      entry.ofYears[at] |= films;
      return;
    }
  }
  entry.moreYears = true;
  const auto hashOf = [](const YearEntry& slot) { return Mixed(slot.keyAndYear); };
  GrowFor(yearEntries_, usedYearEntries_, hashOf);
  const std::uint64_t keyAndYear = KeyAndYear(entry.keyStart, year);
  const std::size_t mask = yearEntries_.size() - 1;
  for (std::size_t at = HomeSlot(Mixed(keyAndYear), mask);; at = (at + 1) & mask) {
    YearEntry& slot = yearEntries_[at];
    if (slot.keyAndYear == 0) {
      slot.keyAndYear = keyAndYear;
      ++usedYearEntries_;
    }
    if (slot.keyAndYear == keyAndYear) {
      slot.films |= films;
      return;
    }
  }
}

FilmIndex::Films FilmIndex::FilmsOfYear(const KeyEntry& entry, std::int16_t year) const {
  // A year one before the first is none: its films are the entry's noYear.
  if (year == 0) {
    return 0;
  }
  for (std::size_t at = 0; at < entry.years.size(); ++at) {
    if (entry.years[at] == year) {
      return entry.ofYears[at];
    }
  }
  if (!entry.moreYears) {
    return 0;
  }
  const std::uint64_t keyAndYear = KeyAndYear(entry.keyStart, year);
  const std::size_t mask = yearEntries_.size() - 1;
  for (std::size_t at = HomeSlot(Mixed(keyAndYear), mask); yearEntries_[at].keyAndYear != 0;
       at = (at + 1) & mask) {
    if (yearEntries_[at].keyAndYear == keyAndYear) {
      return yearEntries_[at].films;
    }
  }
  return 0;
}

void FilmIndex::AddId(std::uint64_t imdbId) {
  // Mixed() is a bijection that keeps 0 alone at 0: an empty slot's hash, as GrowFor wants.
  GrowFor(ids_, usedIds_, [](std::uint64_t id) { return Mixed(id); });
  const std::size_t mask = ids_.size() - 1;
  for (std::size_t at = HomeSlot(Mixed(imdbId), mask);; at = (at + 1) & mask) {
    if (ids_[at] == imdbId) {
      return;
    }
    if (ids_[at] == 0) {
      ids_[at] = imdbId;
      ++usedIds_;
      return;
    }
  }
}

bool FilmIndex::HoldsId(std::uint64_t imdbId) const {
  if (ids_.empty()) {
    return false;
  }
  const std::size_t mask = ids_.size() - 1;
  for (std::size_t at = HomeSlot(Mixed(imdbId), mask); ids_[at] != 0; at = (at + 1) & mask) {
    if (ids_[at] == imdbId) {
      return true;
    }
  }
  return false;
}

bool FilmIndex::HoldsKey(std::u16string_view key, std::int32_t year, std::uint64_t imdbId) const {
  if (imdbId != 0 && HoldsId(imdbId)) {
    return true;
  }
  const KeyEntry* entry = FindKey(key, KeyHash(key));
  if (entry == nullptr) {
    return false;
  }
  // A film with an identifier is the same as a film with another only by it: by its name it
  // can only be one without.
  const Films wanted = imdbId != 0 ? kSomeFilmWithoutId : kSomeFilm;
  const std::int16_t own = YearOf(year);
  if (own == 0) {
    return (entry->anyYear & wanted) != 0;
  }
  const Films films = entry->noYear | FilmsOfYear(*entry, own) |
                      FilmsOfYear(*entry, static_cast<std::int16_t>(own - 1)) |
                      FilmsOfYear(*entry, static_cast<std::int16_t>(own + 1));
  return (films & wanted) != 0;
}

bool FilmIndex::Holds(const Film& film) const {
  return HoldsKey(MatchKey(film.name), film.year, film.imdbId);
}

std::vector<std::int32_t> FilmsInCommon(const FilmSource& films, const FilmIndex& others) {
  std::vector<std::int32_t> common;
  MatchKeyMaker keys;
  std::u16string key;
  for (std::int32_t index = 0; index < films.FilmCount(); ++index) {
    const Film film = films.FilmAt(index);
    key.clear();
    keys.Append(film.name, key);
    if (others.HoldsKey(key, film.year, film.imdbId)) {
      common.push_back(index);
    }
  }
  return common;
}

}  // namespace zapotine
