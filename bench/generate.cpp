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

// Words of French film titles, spelt in UTF-8 here for legibility and turned into Windows-1252.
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
    const auto trail = static_cast<unsigned char>(utf8[i + 1]);
    const unsigned code = (lead & 0x1Fu) << 6 | (trail & 0x3Fu);
    i += 2;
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

// splitmix64: small, fast, and the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }

 private:
  std::uint64_t state_;
};

constexpr std::size_t kShortest = 5;
constexpr std::size_t kLongest = 60;

void AppendTitle(Random& random, const std::vector<std::string>& words, std::string& out) {
  const std::size_t target = kShortest + random.Below(kLongest - kShortest + 1);
  std::string title;
  while (title.size() < target) {
    if (!title.empty() && title.back() != '\'') {
      title.push_back(' ');
    }
    title += words[random.Below(words.size())];
  }
  if (random.Below(8) == 0) {
    title += " (" + std::to_string(1920 + random.Below(105)) + ")";
  }
  title.resize(std::min(title.size(), kLongest));
  out += title;
  out += "\r\n";
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void GenerateDataFile(std::uint64_t lines, std::uint64_t seed, const std::string& path) {
  std::vector<std::string> words;
  for (const std::string_view word : kWords) {
    words.push_back(Windows1252From(word));
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    throw std::runtime_error("cannot create " + path);
  }
  Random random(seed * 0x2545F4914F6CDD1Dull + lines);
  std::string chunk;
  for (std::uint64_t i = 0; i < lines; ++i) {
    AppendTitle(random, words, chunk);
    if (chunk.size() >= (1 << 20) || i + 1 == lines) {
      if (std::fwrite(chunk.data(), 1, chunk.size(), file.get()) != chunk.size()) {
        throw std::runtime_error("cannot write " + path);
      }
      chunk.clear();
    }
  }
  if (std::fclose(file.release()) != 0) {
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace zapotine::bench
