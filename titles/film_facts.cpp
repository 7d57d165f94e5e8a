#include "titles/film_facts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <optional>

#include "titles/utf16.h"

namespace zapotine {

namespace {

constexpr std::uint32_t kMaxMinutes = 0xFFFF;

// What a type field says, once kept.
constexpr std::uint32_t kKindSaid = 1;
constexpr std::uint32_t kKindNotFilm = 2;
// A list names a few types: past this many, the others are read again at each film.
constexpr std::size_t kMostKinds = 64;

// IMDb's types that are no film, as GenreKey() makes them.
constexpr std::array<std::string_view, 12> kNotFilms = {
    "tvseries", "tvminiseries", "miniseries", "tvepisode",     "short",          "shortfilm",
    "tvshort",  "videogame",    "tvspecial",  "podcastseries", "podcastepisode", "musicvideo"};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
  while (!text.empty() && text.back() == ' ') {
    text.remove_suffix(1);
  }
  return text;
}

// One to four digits and nothing else, as runtimes and years are written, or nothing: each unit
// read at a place clamped to the field, with no branch a digit, where the count of digits would
// be mispredicted from one film to the next.
std::optional<std::uint32_t> ShortNumberIn(std::string_view field) {
  const std::size_t size = field.size();
  if (size == 0 || size > 4) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  bool digits = true;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto digit = static_cast<std::uint32_t>(
        static_cast<unsigned char>(field[std::min(i, size - 1)]) - static_cast<unsigned char>('0'));
    const bool counted = i < size;
    digits = digits && (!counted || digit < 10);
    value = counted ? value * 10 + digit : value;
  }
  return digits ? std::optional<std::uint32_t>(value) : std::nullopt;
}

// A whole number of decimal digits, spaces around it ignored; nothing but digits or it is none.
std::uint32_t NumberIn(std::string_view field, std::uint32_t largest) {
  if (const std::optional<std::uint32_t> value = ShortNumberIn(field)) {
    return std::min(largest + 1, *value);
  }
  field = Trimmed(field);
  if (field.empty()) {
    return 0;
  }
  std::uint32_t value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') {
      return 0;
    }
    value = std::min(largest + 1, value * 10 + static_cast<std::uint32_t>(c - '0'));
  }
  return value;
}

std::uint16_t YearIn(std::string_view field) {
  const std::uint32_t year = NumberIn(field, kLastYear);
  return year >= kFirstYear && year <= kLastYear ? static_cast<std::uint16_t>(year) : 0;
}

}  // namespace

int YearAtTitleEnd(std::u16string_view title) {
  constexpr std::size_t kLength = 7;  // " (YYYY)"
  if (title.size() < kLength) {
    return 0;
  }
  const std::u16string_view end = title.substr(title.size() - kLength);
  if (end[0] != u' ' || end[1] != u'(' || end[6] != u')') {
    return 0;
  }
  char digits[4];
  for (std::size_t i = 0; i < 4; ++i) {
    const char16_t c = end[2 + i];
    if (c < u'0' || c > u'9') {
      return 0;
    }
    digits[i] = static_cast<char>(c);
  }
  return YearIn({digits, 4});
}

int YearAtTitleEnd(std::string_view bytes, TextEncoding encoding) {
  constexpr std::size_t kLength = 7;  // " (YYYY)"
  const std::size_t unit = UnitSize(encoding);
  if (bytes.size() < kLength * unit) {
    return 0;
  }
  // The last seven units, each read whole: a unit outside ASCII is no part of " (YYYY)".
  const std::string_view end = bytes.substr(bytes.size() - kLength * unit);
  char16_t units[kLength];
  for (std::size_t i = 0; i < kLength; ++i) {
    char16_t c = static_cast<unsigned char>(end[i * unit]);
    if (unit == 2) {
      const auto high = static_cast<unsigned char>(
          end[i * unit + (encoding == TextEncoding::Utf16BigEndian ? 0 : 1)]);
      const auto low = static_cast<unsigned char>(
          end[i * unit + (encoding == TextEncoding::Utf16BigEndian ? 1 : 0)]);
      c = static_cast<char16_t>(high << 8 | low);
    }
    units[i] = c > 0x7F ? u'\0' : c;
  }
  return YearAtTitleEnd({units, kLength});
}

std::uint64_t ImdbIdOf(std::string_view text) {
  constexpr std::size_t kMostDigits = 18;  // below 2^63: no overflow
  if (text.size() < 3 || text.size() > 2 + kMostDigits || !text.starts_with("tt")) {
    return 0;
  }
  std::uint64_t id = 0;
  for (const char digit : text.substr(2)) {
    if (digit < '0' || digit > '9') {
      return 0;
    }
    id = id * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  return id;
}

std::string GenreKey(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  for (const char c : name) {
    if (c == ' ' || c == '-' || c == '_') {
      continue;
    }
    key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return key;
}

void ListFacts::Reserve(std::size_t films) {
  if (films > capacity_) {
    Grow(films);
  }
}

void ListFacts::Resize(std::size_t films) {
  if (films > capacity_) {
    Grow(films);
  }
  for (std::size_t film = count_; film < films; ++film) {
    Films()[film] = FilmFacts{};
  }
  count_ = films;
}

void ListFacts::Grow(std::size_t films) {
  if (films > SIZE_MAX / sizeof(FilmFacts) - kLargeBlock) {
    throw std::bad_alloc();
  }
  std::size_t bytes = films * sizeof(FilmFacts);
  if (bytes > kLargeBlock / 2) {
    bytes = (bytes + kLargeBlock - 1) / kLargeBlock * kLargeBlock;
  }
  MemoryBlock bigger = AllocateBlock(bytes);
  if (count_ != 0) {
    std::memcpy(bigger.get(), films_.get(), count_ * sizeof(FilmFacts));
  }
  films_ = std::move(bigger);
  capacity_ = bytes / sizeof(FilmFacts);
}

void ListFacts::Add(const FilmFields& fields) {
  FilmFacts film;
  // A runtime past what 16 bits hold is no runtime, as a year out of range is no year; one of
  // kLongestMinutes or more is kept as that many.
  const std::uint32_t minutes = NumberIn(fields.minutes, kMaxMinutes - 1);
  film.minutes =
      (minutes < kMaxMinutes ? std::min<std::uint32_t>(minutes, kLongestMinutes) : 0) & 0xFFu;
  const std::uint16_t year = YearIn(fields.year);
  film.yearSince = (year != 0 ? year - (kFirstYear - 1) : 0) & 0xFFu;
  film.genreSet = GenreSetOf(fields.genres) & kMaxGenreSets;
  const std::uint32_t kind = KindOf(fields.kind);
  film.notFilm = (kind & kKindNotFilm) != 0 ? 1u : 0u;
  const std::uint64_t id = ImdbIdOf(Trimmed(fields.id));
  film.imdbId = (id <= UINT32_MAX ? id : 0) & 0xFFFFFFFFu;
  if (count_ == capacity_) {
    Grow(std::max<std::size_t>(1024, 2 * capacity_));
  }
  Films()[count_++] = film;
  saysMinutes_ = saysMinutes_ || film.minutes != 0;
  saysYears_ = saysYears_ || year != 0;
  saysKinds_ = saysKinds_ || (kind & kKindSaid) != 0;
}

namespace {

std::uint64_t Word(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, 8);
  return word;
}

std::uint32_t HalfWord(const char* bytes) {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes, 4);
  return word;
}

std::uint64_t Mixed(std::uint64_t hash, std::uint64_t word) {
  hash = (hash ^ word) * 0x100000001B3u;
  return hash ^ (hash >> 29);
}

// A hash's first slot in a table of `mask` + 1 slots; the low bits serve 32-bit builds too.
std::size_t FirstSlot(std::uint64_t hash, std::size_t mask) {
  return static_cast<std::size_t>(hash) & mask;
}

// Bytes 8 to size - 8 of a field of 17 to kMiddleInWords bytes, in three overlapping words read
// at places that depend on its size alone: no loop whose end the processor would mispredict from
// one field to the next, nor a call to compare them.
constexpr std::size_t kMiddleInWords = 40;

std::uint64_t MiddleWord(const char* bytes, std::size_t size, std::size_t word) {
  const std::size_t at = word == 0   ? 8
                         : word == 1 ? std::min<std::size_t>(16, size - 8)
                                     : size - 16;
  return Word(bytes + at);
}

}  // namespace

// The ends, read as overlapping words, hold every byte of a field of 16 bytes or less; FNV-1a
// folds in the words between them of a longer one. A genres field is a few dozen bytes.
ListFacts::FieldTable::Key ListFacts::FieldTable::KeyOf(std::string_view field) {
  const char* const bytes = field.data();
  const std::size_t size = field.size();
  Key key;
  if (size >= 8) {
    key.first = Word(bytes);
    key.last = Word(bytes + size - 8);
  } else if (size >= 4) {
    key.first = HalfWord(bytes);
    key.last = HalfWord(bytes + size - 4);
  } else if (size > 0) {
    key.first = static_cast<unsigned char>(bytes[0]) |
                static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[size / 2])) << 8 |
                static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[size - 1])) << 16;
  }
  std::uint64_t hash = Mixed(Mixed(0xCBF29CE484222325u ^ size, key.first), key.last);
  if (size > 16 && size <= kMiddleInWords) {
    for (std::size_t word = 0; word < 3; ++word) {
      hash = Mixed(hash, MiddleWord(bytes, size, word));
    }
  } else {
    for (std::size_t at = 8; at + 8 < size; at += 8) {
      hash = Mixed(hash, Word(bytes + at));
    }
  }
  key.hash = hash ^ (hash >> 32);
  return key;
}

const std::uint32_t* ListFacts::FieldTable::Find(std::string_view field, const Key& key) const {
  if (slots_.empty()) {
    return nullptr;
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = FirstSlot(key.hash, mask);; slot = (slot + 1) & mask) {
    const Slot& found = slots_[slot];
    if (found.bytes == SIZE_MAX) {
      return nullptr;
    }
    if (found.first == key.first && found.last == key.last && found.length == field.size() &&
        (field.size() <= 16 || SameMiddle(bytes_.data() + found.bytes, field))) {
      return &found.made;
    }
  }
}

// Bytes 8 to size - 8 of two fields of the same size, more than 16.
bool ListFacts::FieldTable::SameMiddle(const char* kept, std::string_view field) {
  const std::size_t size = field.size();
  if (size > kMiddleInWords) {
    return std::memcmp(kept + 8, field.data() + 8, size - 16) == 0;
  }
  std::uint64_t differ = 0;
  for (std::size_t word = 0; word < 3; ++word) {
    differ |= MiddleWord(kept, size, word) ^ MiddleWord(field.data(), size, word);
  }
  return differ == 0;
}

void ListFacts::FieldTable::Keep(std::string_view field, const Key& key, std::uint32_t made,
                                 std::size_t most) {
  if (field.size() > UINT32_MAX || kept_ >= most) {
    return;
  }
  if (2 * (kept_ + 1) > slots_.size()) {
    std::vector<Slot> bigger(std::max<std::size_t>(64, 2 * slots_.size()));
    for (const Slot& slot : slots_) {
      if (slot.bytes == SIZE_MAX) {
        continue;
      }
      const std::string_view kept(bytes_.data() + slot.bytes, slot.length);
      std::size_t at = FirstSlot(KeyOf(kept).hash, bigger.size() - 1);
      while (bigger[at].bytes != SIZE_MAX) {
        at = (at + 1) & (bigger.size() - 1);
      }
      bigger[at] = slot;
    }
    slots_ = std::move(bigger);
  }
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = FirstSlot(key.hash, mask);
  while (slots_[at].bytes != SIZE_MAX) {
    at = (at + 1) & mask;
  }
  const std::size_t bytes = bytes_.size();
  bytes_.append(field);
  slots_[at] = {key.first, key.last, made, static_cast<std::uint32_t>(field.size()), bytes};
  ++kept_;
}

std::uint32_t ListFacts::GenreSetOf(std::string_view genres) {
  if (Trimmed(genres).empty()) {
    return 0;
  }
  // Films name the same few sets again and again: most rows find theirs by its bytes at once.
  const FieldTable::Key key = FieldTable::KeyOf(genres);
  if (const std::uint32_t* known = genreFields_.Find(genres, key); known != nullptr) {
    return *known;
  }
  const std::uint32_t set = SetOfMask(GenreMaskOf(genres));
  genreFields_.Keep(genres, key, set, SIZE_MAX);
  return set;
}

std::uint32_t ListFacts::KindOf(std::string_view kind) {
  // A Letterboxd export has no type column.
  if (kind.empty()) {
    return 0;
  }
  const FieldTable::Key key = FieldTable::KeyOf(kind);
  if (const std::uint32_t* known = kindFields_.Find(kind, key); known != nullptr) {
    return *known;
  }
  const std::string name = GenreKey(Trimmed(kind));
  const bool notFilm = std::find(kNotFilms.begin(), kNotFilms.end(), name) != kNotFilms.end();
  const std::uint32_t says = (name.empty() ? 0 : kKindSaid) | (notFilm ? kKindNotFilm : 0);
  kindFields_.Keep(kind, key, says, kMostKinds);
  return says;
}

std::uint32_t ListFacts::SetOfMask(std::uint64_t mask) {
  if (mask == 0) {
    return 0;
  }
  const auto slotOf = [](std::uint64_t key, std::size_t size) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 32) & (size - 1);
  };
  if (2 * sets_.size() > setSlots_.size()) {
    std::vector<std::uint32_t> bigger(std::bit_ceil(std::max<std::size_t>(64, 4 * sets_.size())),
                                      0);
    for (std::size_t set = 1; set < sets_.size(); ++set) {
      std::size_t at = slotOf(sets_[set], bigger.size());
      while (bigger[at] != 0) {
        at = (at + 1) & (bigger.size() - 1);
      }
      bigger[at] = static_cast<std::uint32_t>(set + 1);
    }
    setSlots_ = std::move(bigger);
  }
  std::size_t at = slotOf(mask, setSlots_.size());
  for (; setSlots_[at] != 0; at = (at + 1) & (setSlots_.size() - 1)) {
    if (sets_[setSlots_[at] - 1] == mask) {
      return setSlots_[at] - 1;
    }
  }
  if (sets_.size() > kMaxGenreSets) {
    return 0;
  }
  sets_.push_back(mask);
  setSlots_[at] = static_cast<std::uint32_t>(sets_.size());
  return static_cast<std::uint32_t>(sets_.size() - 1);
}

std::uint64_t ListFacts::GenreMaskOf(std::string_view genres) {
  std::uint64_t mask = 0;
  while (!genres.empty()) {
    const std::size_t comma = std::min(genres.find(','), genres.size());
    const std::string_view name = Trimmed(genres.substr(0, comma));
    genres.remove_prefix(std::min(comma + 1, genres.size()));
    const std::string key = GenreKey(name);
    if (key.empty()) {
      continue;
    }
    const auto found = std::find_if(genres_.begin(), genres_.end(),
                                    [&](const Genre& genre) { return genre.key == key; });
    if (found != genres_.end()) {
      mask |= std::uint64_t{1} << (found - genres_.begin());
    } else if (genres_.size() < kMaxGenres) {
      mask |= std::uint64_t{1} << genres_.size();
      genres_.push_back({key, std::string(name)});
    }
  }
  return mask;
}

}  // namespace zapotine
