// "À deux" on generated lists: a plain list and a Letterboxd export that share about half of
// their films, each written another way in the export.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/films_in_common.h"
#include "bench/bench.h"
#include "titles/data_file.h"
#include "titles/stdio_data_files.h"
#include "titles/title_list.h"

namespace zapotine::bench {

namespace {

// Words of film titles, in UTF-8, each with its spelling without accents.
struct Word {
  // The generator takes written for the plain list and for names the export keeps as they are, and
  // bare only when the export spells a name the second way. In the table of other scripts, bare
  // may be another letter case or the very same text.
  std::string_view written;
  std::string_view bare;
};

// Words are drawn by position, so adding, removing or moving an entry changes the lists a given
// seed produces, and timings taken before and after no longer compare.
constexpr std::array<Word, 40> kFrenchWords = {{
    {"Le", "Le"},           {"La", "La"},           {"Les", "Les"},
    {"Un", "Un"},           {"Une", "Une"},         {"du", "du"},
    {"de", "de"},           {"et", "et"},           {"à", "a"},
    {"sans", "sans"},       {"Mépris", "Mepris"},   {"Été", "Ete"},
    {"Château", "Chateau"}, {"Fenêtre", "Fenetre"}, {"Noël", "Noel"},
    {"Garçon", "Garcon"},   {"Élève", "Eleve"},     {"Forêt", "Foret"},
    {"Rivière", "Riviere"}, {"Ombre", "Ombre"},     {"Lumière", "Lumiere"},
    {"Mère", "Mere"},       {"Nuit", "Nuit"},       {"Jour", "Jour"},
    {"Ciel", "Ciel"},       {"Mer", "Mer"},         {"Crime", "Crime"},
    {"Amour", "Amour"},     {"Fiancée", "Fiancee"}, {"Pirate", "Pirate"},
    {"Vérité", "Verite"},   {"Côte", "Cote"},       {"Paris", "Paris"},
    {"Hôtel", "Hotel"},     {"Fête", "Fete"},       {"Île", "Ile"},
    {"Héros", "Heros"},     {"Cinéma", "Cinema"},   {"Night", "Night"},
    {"Home", "Home"},
}};

// Words of other scripts, where every character goes through the tables.
constexpr std::array<Word, 16> kOtherWords = {{
    {"Иван", "ИВАН"},
    {"Грозный", "грозный"},
    {"Война", "ВОЙНА"},
    {"Ὀδύσσεια", "Οδυσσεια"},
    {"ΠΟΛΙΣ", "πολις"},
    {"千と千尋", "千と千尋"},
    {"神隠し", "神隠し"},
    {"となりの", "となりの"},
    {"トトロ", "トトロ"},
    {"기생충", "기생충"},
    {"올드보이", "올드보이"},
    {"Việt", "Viet"},
    {"Đường", "Duong"},
    {"القاهرة", "القاهرة"},
    {"Straße", "STRASSE"},
    {"Ærø", "ærø"},
}};

struct GeneratedFilm {
  std::string name;
  int year = 0;  // 0: none
};

// The numeric value goes into the random seed, so reordering these changes the generated lists.
enum class Shape { kFilms, kOneName, kNoName, kScripts };

// Matches the exact spelling, and throws on any other name, before a file is written.
Shape ShapeNamed(std::string_view name) {
  if (name == "films") {
    return Shape::kFilms;
  }
  if (name == "one-name") {
    return Shape::kOneName;
  }
  if (name == "no-name") {
    return Shape::kNoName;
  }
  if (name == "scripts") {
    return Shape::kScripts;
  }
  throw std::runtime_error("no such shape: " + std::string(name));
}

// A name of two to six words, as written and as the other list writes it.
std::pair<std::string, std::string> NameOf(Random& random, Shape shape) {
  // Both spellings are drawn independently and may be equal. Braces evaluate from left to right,
  // so a seed gives the same pair with every compiler.
  if (shape == Shape::kOneName) {
    constexpr std::array<std::string_view, 4> kHamlets = {"Hamlet", "HAMLET", "Hamlet!", "hamlet"};
    return {std::string(kHamlets[random.Below(4)]), std::string(kHamlets[random.Below(4)])};
  }
  // Names without a single letter or digit, one of them empty.
  if (shape == Shape::kNoName) {
    constexpr std::array<std::string_view, 4> kNoNames = {"", "!!!", "—", "?"};
    return {std::string(kNoNames[random.Below(4)]), std::string(kNoNames[random.Below(4)])};
  }
  // The two tables are arrays of different sizes, hence different types: a pointer and a count let
  // one loop read either.
  const auto& words = shape == Shape::kScripts ? kOtherWords.data() : kFrenchWords.data();
  const std::size_t count = shape == Shape::kScripts ? kOtherWords.size() : kFrenchWords.size();
  std::string written;
  std::string other;
  const std::size_t length = 2 + random.Below(5);
  // The other list writes the name without accents, in capitals, or with other punctuation.
  const std::size_t way = random.Below(4);
  // One way holds for the whole name; way 0 leaves it unchanged. "Le Mépris" becomes "Le Mepris"
  // with 1, "Le-Mépris:" with 2 and "LE MéPRIS" with 3.
  for (std::size_t at = 0; at < length; ++at) {
    const Word& word = words[random.Below(count)];
    if (at > 0) {
      written.push_back(' ');
      other.push_back(way == 2 ? '-' : ' ');
    }
    written += word.written;
    std::string spelled(way == 1 ? word.bare : word.written);
    if (way == 3) {
      // Only ASCII letters change: the bytes of an accented letter in UTF-8 lie outside a to z, so
      // the text stays valid.
      std::transform(spelled.begin(), spelled.end(), spelled.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      });
    }
    other += spelled;
  }
  if (way == 2) {
    other += ':';
  }
  return {written, other};
}

// Returns 0 for no year, otherwise 1870 to 2099.
int YearOf(Random& random) {
  // A quarter without a year.
  return random.Below(4) == 0 ? 0 : static_cast<int>(1870 + random.Below(230));
}

struct FileCloser {
  // unique_ptr does not call this for a null pointer, so a failed fopen never reaches fclose.
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Binary mode keeps the line ends exactly as generated. The file is released to an explicit fclose
// because buffered data may fail to be written only then; after a short write, the deleter closes
// it instead.
void WriteFile(const std::string& path, const std::string& content) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file || std::fwrite(content.data(), 1, content.size(), file.get()) != content.size() ||
      std::fclose(file.release()) != 0) {
    throw std::runtime_error("cannot write " + path);
  }
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the inner
// quotes: a"b becomes "a""b".
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(text);
  }
  std::string field = "\"";
  for (const char c : text) {
    field.append(c == '"' ? 2 : 1, c);
  }
  return field + '"';
}

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy, so the caller's order stays. Needs at least one value; 4, 1, 2, 3 give 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

void GenerateTogether(std::uint64_t films, std::string_view shapeName, const std::string& listPath,
                      const std::string& exportPath) {
  const Shape shape = ShapeNamed(shapeName);
  // The seed depends on the film count and the shape alone, so the same arguments give the same
  // files. The product wraps around, as unsigned arithmetic does.
  Random random(films * 0x2545F4914F6CDD1Dull + static_cast<unsigned>(shape));
  std::string list;
  std::string exported = "Date,Name,Year,Letterboxd URI\n";
  for (std::uint64_t at = 0; at < films; ++at) {
    const auto [name, otherName] = NameOf(random, shape);
    const int year = YearOf(random);
    list += name;
    if (year != 0) {
      list += " (" + std::to_string(year) + ")";
    }
    list += "\r\n";
    // Half of the export's films are the list's, a few a year apart; the others its own.
    std::string exportName = otherName;
    // Starts as the same film under its other spelling; the draws below may replace it or shift
    // its year.
    int exportYear = year;
    if (random.Below(2) == 0) {
      const auto [ownName, unused] = NameOf(random, shape);
      exportName = ownName;
      exportYear = YearOf(random);
    } else if (year != 0 && random.Below(8) == 0) {
      // About one in eight of the shared films that have a year: 1999 in the list, 2000 in the
      // export.
      exportYear = year + 1;
    }
    // A film without a year leaves the field empty but keeps its comma, so the columns still match
    // the header.
    exported += "2024-01-15," + CsvField(exportName) + "," +
                (exportYear != 0 ? std::to_string(exportYear) : std::string()) +
                ",https://boxd.it/" + std::to_string(at) + "\n";
  }
  WriteFile(listPath, list);
  WriteFile(exportPath, exported);
}

// Reading and parsing stay outside the timed rounds. repeats must be at least 1, since the figures
// are taken from the rounds' times.
void MeasureTogether(const std::string& listPath, const std::string& otherPath, int repeats) {
  const TitleList list = ReadDataFile(listPath);
  const TitleList other = ReadDataFile(otherPath);
  const TitleListFilms listFilms(list);
  const TitleListFilms otherFilms(other);
  std::vector<double> totals;
  std::vector<double> indexes;
  std::vector<double> matches;
  std::size_t common = 0;
  for (int round = 0; round < repeats; ++round) {
    const Clock::time_point start = Clock::now();
    // Built anew in each round so that its cost is counted; it is destroyed after the total is
    // taken.
    const FilmIndex index(otherFilms);
    const double indexed = MillisecondsSince(start);
    const Clock::time_point matching = Clock::now();
    // The returned collection is freed within this statement, so the matching time includes that.
    common = FilmsInCommon(listFilms, index).size();
    matches.push_back(MillisecondsSince(matching));
    indexes.push_back(indexed);
    totals.push_back(MillisecondsSince(start));
  }
  std::printf("films %d\nother_films %d\ncommon %zu\nrepeats %d\n", list.TitleCount(),
              other.TitleCount(), common, repeats);
  std::printf("median_ms %.2f\nmin_ms %.2f\nmax_ms %.2f\n", Median(totals),
              *std::min_element(totals.begin(), totals.end()),
              *std::max_element(totals.begin(), totals.end()));
  // Each median is taken on its own, so the two need not add up to the total's.
  std::printf("index_median_ms %.2f\nmatch_median_ms %.2f\n", Median(indexes), Median(matches));
  // Milliseconds times 1e6 are nanoseconds, shared over the films of both lists: 10 ms for 20000
  // films give 500.
  std::printf("ns_per_film %.0f\n",
              Median(totals) * 1e6 / static_cast<double>(list.TitleCount() + other.TitleCount()));
}

}  // namespace zapotine::bench
