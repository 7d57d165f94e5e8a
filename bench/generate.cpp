/*
 * Writes made-up film lists for the benchmarks: plain titles in a chosen encoding, a
 * Letterboxd-style export with its plain twin, and an IMDb-style export. Each generator seeds its
 * own Random, and each draw moves that state on, so adding, dropping or reordering a draw changes
 * everything generated after it. Rows gather in a chunk written at about 1 MiB and after the last
 * row. Any failure throws, which can leave a partial file behind.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench.h"

namespace zapotine::bench {

namespace {

// Words of French film titles, in UTF-8, written out in the encoding asked for.
constexpr std::array<std::string_view, 64> kWords = {
    "Le",      "La",        "Les",   "L'",    "Un",       "Une",      "du",     "de",
    "des",     "et",        "à",     "sous",  "sans",     "pour",     "Mépris", "Été",
    "Château", "Fenêtre",   "Noël",  "Cœur",  "Garçon",   "Élève",    "Forêt",  "Rivière",
    "Ombre",   "Lumière",   "Mère",  "Frère", "Dernière", "Première", "Nuit",   "Jour",
    "Ciel",    "Mer",       "Boîte", "Crime", "Amour",    "Fiancée",  "Pirate", "Baiser",
    "Règle",   "Jeu",       "Kid",   "Ange",  "Démon",    "Œil",      "Vérité", "Côte",
    "Paris",   "Marseille", "Lyon",  "Ça",    "Où",       "Qui",      "Grève",  "Hôtel",
    "Fête",    "Requiem",   "Naïve", "Île",   "Plage",    "Vacances", "Héros",  "Cinéma",
};

// Enough of Windows-1252 for the words above: Latin-1 plus the oe ligatures.
std::string Windows1252From(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    // Every character that is not ASCII is taken as two bytes, so the input must hold no longer
    // sequence and must not end inside a character.
    const auto trail = static_cast<unsigned char>(utf8[i + 1]);
    // "É" is C3 89: 3 << 6 | 9 gives 0xC9, which is also its Windows-1252 byte.
    const unsigned code = (lead & 0x1Fu) << 6 | (trail & 0x3Fu);
    i += 2;
    // The ligatures lie above 0xFF; the plain cast below would keep only the low byte and turn "œ"
    // (0x153) into "S" (0x53).
    if (code == 0x153) {
      out.push_back('\x9C');
    } else if (code == 0x152) {
      out.push_back('\x8C');
    } else {
      out.push_back(static_cast<char>(code));
    }
  }
  return out;
}

// UTF-16 of the words above, which all lie in the first 2048 characters.
std::string Utf16From(std::string_view utf8, bool bigEndian) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    unsigned code = lead;
    if (lead < 0x80) {
      ++i;
    } else {
      code = (lead & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      i += 2;
    }
    // Each character makes one 16-bit unit, ASCII included: "É" becomes C9 00 in little-endian
    // order and 00 C9 in big-endian.
    const auto high = static_cast<char>(code >> 8);
    const auto low = static_cast<char>(code & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
  }
  return out;
}

std::string Encoded(std::string_view utf8, FileEncoding encoding) {
  switch (encoding) {
    case FileEncoding::kWindows1252:
      return Windows1252From(utf8);
    // Both UTF-8 kinds encode a title alike; the mark belongs once at the head of the file, so
    // GenerateDataFile adds it through MarkOf.
    case FileEncoding::kUtf8:
    case FileEncoding::kUtf8WithMark:
      return std::string(utf8);
    case FileEncoding::kUtf16LittleEndian:
      return Utf16From(utf8, false);
    case FileEncoding::kUtf16BigEndian:
      return Utf16From(utf8, true);
  }
  return {};
}

std::string_view MarkOf(FileEncoding encoding) {
  switch (encoding) {
    case FileEncoding::kUtf8WithMark:
      return "\xEF\xBB\xBF";
    case FileEncoding::kUtf16LittleEndian:
      return "\xFF\xFE";
    case FileEncoding::kUtf16BigEndian:
      return "\xFE\xFF";
    default:
      return {};
  }
}

// Both bounds count characters, not bytes, and both can be reached: Below(56) gives 0 to 55, hence
// a target of 5 to 60.
constexpr std::size_t kShortest = 5;
constexpr std::size_t kLongest = 60;

// One title of 5 to 60 characters, built in UTF-8, with its CR LF, in `encoding`.
void AppendTitle(Random& random, FileEncoding encoding, std::string& out) {
  const std::size_t target = kShortest + random.Below(kLongest - kShortest + 1);
  std::string title;
  std::size_t characters = 0;
  const auto countOf = [](std::string_view utf8) {
    // Counts the bytes that do not continue a UTF-8 character: "Été" is five bytes but three
    // characters.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  while (characters < target) {
    // No space follows an apostrophe, which gives "L'Ombre". Each space is counted too, because
    // the cut below relies on `characters` matching the title exactly.
    if (!title.empty() && title.back() != '\'') {
      title.push_back(' ');
      ++characters;
    }
    const std::string_view word = kWords[random.Below(kWords.size())];
    title += word;
    characters += countOf(word);
  }
  // About one title in eight gets a year, 1920 to 2024. It is plain ASCII, so its size in bytes is
  // also its count of characters.
  if (random.Below(8) == 0) {
    const std::string year = " (" + std::to_string(1920 + random.Below(105)) + ")";
    title += year;
    characters += year.size();
  }
  // Cut to 60 characters, never inside one.
  while (characters > kLongest) {
    // Continuation bytes go first, then the pop after this loop takes the lead byte or the ASCII
    // character, so one turn removes one whole character.
    while ((title.back() & 0xC0) == 0x80) {
      title.pop_back();
    }
    title.pop_back();
    --characters;
  }
  // The line end is encoded with the title, since in UTF-16 CR and LF take two bytes each.
  out += Encoded(title + "\r\n", encoding);
}

// An export's film name: words of the list, 5 to 44 bytes and a word.
std::string ExportName(Random& random) {
  std::string name;
  // The target counts bytes, so an accented letter weighs two. The name is never cut, and the
  // words hold neither comma nor double quote: only the callers add those, and so know when a
  // field needs quoting.
  const std::size_t target = 5 + random.Below(40);
  while (name.size() < target) {
    if (!name.empty()) {
      name.push_back(' ');
    }
    name += kWords[random.Below(kWords.size())];
  }
  return name;
}

// Closes the file when an exception leaves a generator, ignoring the result; the normal path
// releases the pointer and checks fclose itself.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void GenerateDataFile(std::uint64_t lines, std::uint64_t seed, const std::string& path,
                      FileEncoding encoding) {
  // Binary mode keeps CR LF and the UTF-16 bytes as they are on systems that translate line ends.
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    throw std::runtime_error("cannot create " + path);
  }
  // The line count is part of the seed, so a shorter file is not just the start of a longer one.
  // The encoding is not, so the same arguments give the same titles in every encoding.
  Random random(seed * 0x2545F4914F6CDD1Dull + lines);
  std::string chunk(MarkOf(encoding));
  for (std::uint64_t i = 0; i < lines; ++i) {
    AppendTitle(random, encoding, chunk);
    if (chunk.size() >= (1 << 20) || i + 1 == lines) {
      if (std::fwrite(chunk.data(), 1, chunk.size(), file.get()) != chunk.size()) {
        throw std::runtime_error("cannot write " + path);
      }
      chunk.clear();
    }
  }
  // Buffered bytes may reach the system only at closing, so a full disk can show up here.
  // Releasing first keeps the deleter from closing the file a second time.
  if (std::fclose(file.release()) != 0) {
    throw std::runtime_error("cannot write " + path);
  }
}

void GenerateWatchlistExport(std::uint64_t rows, const std::string& exportPath,
                             const std::string& plainPath) {
  std::unique_ptr<std::FILE, FileCloser> exported(std::fopen(exportPath.c_str(), "wb"));
  std::unique_ptr<std::FILE, FileCloser> plain(std::fopen(plainPath.c_str(), "wb"));
  if (!exported || !plain) {
    throw std::runtime_error("cannot create " + exportPath + " or " + plainPath);
  }
  Random random(rows * 0x9E3779B97F4A7C15ull + 1);
  std::string exportChunk = "Date,Name,Year,Letterboxd URI\n";
  std::string plainChunk;
  const auto flush = [](std::FILE* file, std::string& chunk) {
    if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
      throw std::runtime_error("cannot write a generated file");
    }
    chunk.clear();
  };
  for (std::uint64_t i = 0; i < rows; ++i) {
    std::string name = ExportName(random);
    // Of the 16 values, 0 adds a comma, 1 adds quotes and the others leave the name plain.
    const unsigned kind = static_cast<unsigned>(random.Below(16));
    if (kind == 0) {
      // A comma after the first word.
      const std::size_t space = name.find(' ');
      // The space stays after the comma: "Le Baiser" becomes "Le, Baiser". A name of one word gets
      // the comma at its end.
      name = space == std::string::npos ? name + ','
                                        : name.substr(0, space) + ',' + name.substr(space);
    } else if (kind == 1) {
      name.insert(name.begin(), '"');
      name.push_back('"');
    }
    const std::string year = std::to_string(1920 + random.Below(105));
    std::string field;
    // A field holding a comma or quotes is wrapped in quotes and its inner ones are doubled:
    // "Paris" with its own quotes is written """Paris""".
    if (kind <= 1) {
      field.push_back('"');
      for (const char c : name) {
        field.append(c == '"' ? 2 : 1, c);
      }
      field.push_back('"');
    } else {
      field = name;
    }
    char date[16];
    // Days stop at 28 so that the date exists in every month.
    std::snprintf(date, sizeof date, "20%02u-%02u-%02u", static_cast<unsigned>(random.Below(25)),
                  static_cast<unsigned>(1 + random.Below(12)),
                  static_cast<unsigned>(1 + random.Below(28)));
    exportChunk.append(date).append(",").append(field).append(",").append(year);
    // Letterboxd's short links: four letters or digits.
    exportChunk.append(",https://boxd.it/");
    for (int letter = 0; letter < 4; ++letter) {
      exportChunk.push_back(
          "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"[random.Below(62)]);
    }
    exportChunk.push_back('\n');
    // The plain file takes `name`, not the quoted `field`, so both files hold the same title once
    // the export's quoting is undone.
    plainChunk.append(name).append(" (").append(year).append(")\r\n");
    // The export's chunk alone decides when both are written, which keeps the two files at the
    // same row.
    if (exportChunk.size() >= (1 << 20) || i + 1 == rows) {
      flush(exported.get(), exportChunk);
      flush(plain.get(), plainChunk);
    }
  }
  // If the first close fails, the second file has not been released yet, and its deleter closes it
  // during the throw.
  if (std::fclose(exported.release()) != 0 || std::fclose(plain.release()) != 0) {
    throw std::runtime_error("cannot write a generated file");
  }
}

void GenerateImdbExport(std::uint64_t rows, const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> exported(std::fopen(path.c_str(), "wb"));
  if (!exported) {
    throw std::runtime_error("cannot create " + path);
  }
  constexpr std::array<std::string_view, 12> kGenres = {
      "Action", "Comedy", "Drama",   "Crime",  "Romance", "Thriller",
      "Horror", "Sci-Fi", "Western", "Family", "Mystery", "Documentary"};
  // "Movie" stands three times so that about three rows in five are films.
  constexpr std::array<std::string_view, 5> kTypes = {"Movie", "Movie", "Movie", "TV Series",
                                                      "Short"};
  Random random(rows * 0x9E3779B97F4A7C15ull + 7);
  // These 18 columns must stay in step with the row format below, where the empty field between
  // two commas is the description.
  std::string chunk =
      "Position,Const,Created,Modified,Description,Title,Original Title,URL,Title Type,IMDb "
      "Rating,Runtime (mins),Year,Genres,Num Votes,Release Date,Directors,Your Rating,Date "
      "Rated\n";
  for (std::uint64_t i = 0; i < rows; ++i) {
    const std::string name = ExportName(random);
    const bool comma = random.Below(16) == 0;
    // The name itself has no double quote, so wrapping it is enough and nothing needs doubling.
    const std::string title = comma ? "\"" + name + ", le film\"" : name;
    char id[16];
    // The remainder keeps the number to seven digits, so the identifier fits `id`; identifiers
    // repeat after ten million rows.
    std::snprintf(id, sizeof id, "tt%07u", static_cast<unsigned>(i % 10'000'000));
    std::string genres;
    // One to three genres, each drawn on its own, so the same one can come twice. Two or more are
    // joined by commas, hence the quotes added below.
    const std::size_t count = 1 + random.Below(3);
    for (std::size_t g = 0; g < count; ++g) {
      genres += (g == 0 ? "" : ", ") + std::string(kGenres[random.Below(kGenres.size())]);
    }
    if (count > 1) {
      genres = "\"" + genres + "\"";
    }
    const unsigned year = 1920 + static_cast<unsigned>(random.Below(105));
    // A name is at most 53 bytes and its title at most 64, written twice, so a row fits. A longer
    // row would be cut by snprintf and lose its line end.
    char row[512];
    // The temporary strings passed through c_str() live until this call ends. The one `year`
    // serves both the year column and the release date, so the two agree.
    std::snprintf(
        row, sizeof row,
        "%llu,%s,2024-01-%02u,2024-02-%02u,,%s,%s,https://www.imdb.com/title/%s/,%s,"
        "%u.%u,%u,%u,%s,%u,%u-%02u-%02u,%s %s,%u,2024-03-%02u\n",
        static_cast<unsigned long long>(i + 1), id, static_cast<unsigned>(1 + random.Below(28)),
        static_cast<unsigned>(1 + random.Below(28)), title.c_str(), title.c_str(), id,
        std::string(kTypes[random.Below(kTypes.size())]).c_str(),
        static_cast<unsigned>(1 + random.Below(9)), static_cast<unsigned>(random.Below(10)),
        static_cast<unsigned>(60 + random.Below(140)), year, genres.c_str(),
        static_cast<unsigned>(random.Below(2'000'000)), year,
        static_cast<unsigned>(1 + random.Below(12)), static_cast<unsigned>(1 + random.Below(28)),
        std::string(kWords[random.Below(kWords.size())]).c_str(),
        std::string(kWords[random.Below(kWords.size())]).c_str(),
        static_cast<unsigned>(1 + random.Below(10)), static_cast<unsigned>(1 + random.Below(28)));
    chunk += row;
    if (chunk.size() >= (1 << 20) || i + 1 == rows) {
      if (std::fwrite(chunk.data(), 1, chunk.size(), exported.get()) != chunk.size()) {
        throw std::runtime_error("cannot write a generated file");
      }
      chunk.clear();
    }
  }
  if (std::fclose(exported.release()) != 0) {
    throw std::runtime_error("cannot write a generated file");
  }
}

std::optional<FileEncoding> FileEncodingNamed(std::string_view name) {
  struct Named {
    std::string_view name;
    FileEncoding encoding;
  };
  constexpr Named kNames[] = {
      {"windows-1252", FileEncoding::kWindows1252}, {"utf-8", FileEncoding::kUtf8},
      {"utf-8-bom", FileEncoding::kUtf8WithMark},   {"utf-16le", FileEncoding::kUtf16LittleEndian},
      {"utf-16be", FileEncoding::kUtf16BigEndian},
  };
  // The match is exact, case included: "UTF-8" finds nothing and gives nullopt.
  for (const Named& named : kNames) {
    if (named.name == name) {
      return named.encoding;
    }
  }
  return std::nullopt;
}

}  // namespace zapotine::bench
