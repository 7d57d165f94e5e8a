#include <doctest/doctest.h>

#include <string>
#include <vector>

#include "app/seen_films.h"
#include "fakes.h"

using namespace zapotine;
using namespace zapotine::testing;

namespace {

const FileName kData = u"C:\\Films\\films.txt";
const FileName kSeen = u"C:\\Films\\films - déjà vus.txt";
const std::string kFilms = "Alien\r\nBrazil\r\nCl\xE9o\r\n";

// A data file loaded into `titles` and told to `seen`, as a load does.
struct Loaded {
  MemoryFileSystem files;
  SeenFilms seen{files};
  TitleList titles;

  explicit Loaded(const std::string& content, std::optional<std::string> seenList = std::nullopt) {
    files.files[kData] = {content, 1, false};
    if (seenList) {
      files.files[kSeen] = {*seenList, 1, false};
    }
    titles = ListOf(content);
    seen.ListLoaded(FileStamp{content.size(), 1});
  }
  std::string Data() const { return files.files.at(kData).bytes; }
  std::optional<std::string> Seen() const {
    const auto found = files.files.find(kSeen);
    return found == files.files.end() ? std::nullopt : std::optional(found->second.bytes);
  }
  bool ReplacementLeft() const { return files.files.count(ReplacementNameFor(kData)) != 0; }
};

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST_CASE("Vu ! moves the title to the list of films seen, and Remettre brings it back") {
  Loaded loaded(kFilms);
  const EditOutcome seen = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
  REQUIRE(seen.done);
  CHECK(seen.entry == 1);
  CHECK(seen.listKept);
  CHECK(loaded.Data() == "Alien\r\nCl\xE9o\r\n");
  CHECK(loaded.Seen() ==
        "\xEF\xBB\xBF"
        "Brazil\r\n");
  CHECK(TitlesOf(loaded.titles) == std::vector<std::string>{"Alien", "Cl\xE9o"});
  CHECK(loaded.seen.ListStamp() ==
        FileStamp{loaded.Data().size(), loaded.files.files.at(kData).lastWrite});
  CHECK(loaded.seen.TitleToPutBack() == u"Brazil");
  CHECK_FALSE(loaded.ReplacementLeft());

  const EditOutcome back = loaded.seen.PutBack(loaded.titles);
  REQUIRE(back.done);
  CHECK(back.entry == 1);
  CHECK(back.listKept);
  CHECK(loaded.Data() == kFilms);
  CHECK(loaded.Seen() == "\xEF\xBB\xBF");
  CHECK(TitlesOf(loaded.titles) == TitlesOf(ListOf(kFilms)));
  CHECK_FALSE(loaded.seen.TitleToPutBack());
  CHECK_FALSE(loaded.ReplacementLeft());
}

TEST_CASE("The only film of a file with a byte order mark leaves no byte, and comes back") {
  const std::string utf16 = std::string(
      "\xFF\xFE"
      "A\0l\0i\0e\0n\0\r\0\n\0",
      14);
  for (const std::string& content : {std::string("\xEF\xBB\xBF"
                                                 "Alien\r\n"),
                                     utf16}) {
    CAPTURE(content.size());
    Loaded loaded(content);
    const EditOutcome seen = loaded.seen.MarkSeen(kData, loaded.titles, 0, u"Alien");
    REQUIRE(seen.done);
    CHECK(loaded.Data().empty());
    CHECK(TitlesOf(loaded.titles) == std::vector<std::string>{""});
    REQUIRE(loaded.seen.PutBack(loaded.titles).done);
    CHECK(loaded.Data() == content);
    CHECK(TitlesOf(loaded.titles) == TitlesOf(ListOf(content)));
  }
}

TEST_CASE("Vu ! failing at any step leaves both files as they were, and no new file") {
  for (const std::optional<std::string>& seenBefore :
       {std::optional<std::string>(), std::optional<std::string>("Alien\r\n")}) {
    CAPTURE(seenBefore.has_value());
    for (int step = 0;; ++step) {
      CAPTURE(step);
      Loaded loaded(kFilms, seenBefore);
      loaded.files.failAtStep = step;
      const EditOutcome outcome = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
      if (outcome.done) {
        CHECK(step >= 5);  // append, new file, write, flush, swap
        CHECK(loaded.Data() == "Alien\r\nCl\xE9o\r\n");
        break;
      }
      CHECK(loaded.Data() == kFilms);
      CHECK(loaded.Seen() == seenBefore);
      CHECK_FALSE(loaded.ReplacementLeft());
      CHECK(EndsWith(outcome.message, kNothingChanged));
      CHECK(outcome.message.find("films") != std::string::npos);
      CHECK(TitlesOf(loaded.titles) == TitlesOf(ListOf(kFilms)));
      CHECK_FALSE(loaded.seen.TitleToPutBack());
    }
  }
}

TEST_CASE("Remettre failing at any step leaves both files as Vu ! left them") {
  for (int step = 0;; ++step) {
    CAPTURE(step);
    Loaded loaded(kFilms, "Alien\r\n");
    REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil").done);
    const std::string dataAfter = loaded.Data();
    const std::optional<std::string> seenAfter = loaded.Seen();
    loaded.files.failAtStep = step;
    loaded.files.steps = 0;
    const EditOutcome outcome = loaded.seen.PutBack(loaded.titles);
    if (outcome.done) {
      CHECK(loaded.Data() == kFilms);
      CHECK(loaded.Seen() == "Alien\r\n");
      break;
    }
    CHECK(loaded.Data() == dataAfter);
    CHECK(loaded.Seen() == seenAfter);
    CHECK_FALSE(loaded.ReplacementLeft());
    CHECK(EndsWith(outcome.message, kNothingChanged));
    CHECK(loaded.seen.TitleToPutBack() == u"Brazil");
  }
}

TEST_CASE("A read-only data file is never written") {
  Loaded loaded(kFilms);
  loaded.files.files[kData].readOnly = true;
  const EditOutcome outcome = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
  CHECK_FALSE(outcome.done);
  CHECK(outcome.message ==
        "Impossible d'écrire « C:\\Films\\films.txt » :\rAccès refusé.\r"
        "Le fichier n'a pas été modifié.");
  CHECK(loaded.files.log.empty());
}

TEST_CASE("A data file another program changed loses the first entry of that title") {
  Loaded loaded(kFilms);
  loaded.files.WriteFromElsewhere(kData, "Brazil\r\nZardoz\r\nBrazil\r\n");
  const EditOutcome outcome = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
  REQUIRE(outcome.done);
  CHECK_FALSE(outcome.listKept);
  CHECK(loaded.Data() == "Zardoz\r\nBrazil\r\n");
  CHECK(TitlesOf(loaded.titles) == std::vector<std::string>{"Zardoz", "Brazil"});

  loaded.files.WriteFromElsewhere(kData, "Zardoz\r\n");
  const EditOutcome back = loaded.seen.PutBack(loaded.titles);
  REQUIRE(back.done);
  CHECK_FALSE(back.listKept);
  CHECK(back.entry == 1);
  CHECK(loaded.Data() == "Zardoz\r\nBrazil\r\n");  // last, in the file's line end
  CHECK(loaded.Seen() == "\xEF\xBB\xBF");
}

TEST_CASE("A title no longer in the file: nothing is written, and the user is told") {
  Loaded loaded(kFilms);
  loaded.files.WriteFromElsewhere(kData, "Alien\r\n");
  const EditOutcome outcome = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
  CHECK_FALSE(outcome.done);
  CHECK(outcome.message ==
        "« Brazil » n'est plus dans le fichier de données : rien n'a été retiré.");
  CHECK(loaded.files.log.empty());
}

TEST_CASE("A list of films seen that cannot hold the title: nothing is written") {
  Loaded loaded("Tokyo\r\n\xE6\x9D\xB1\xE4\xBA\xAC\r\n", "Am\xE9lie\r\n");
  const EditOutcome outcome = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"東京");
  CHECK_FALSE(outcome.done);
  CHECK(EndsWith(outcome.message, kNothingChanged));
  CHECK(loaded.files.log.empty());
}

TEST_CASE("A new file left by a write cut short is removed by the next write") {
  Loaded loaded(kFilms);
  loaded.files.files[ReplacementNameFor(kData)] = {"moitié", 1, false};
  REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, 0, u"Alien").done);
  CHECK(loaded.Data() == "Brazil\r\nCl\xE9o\r\n");
  CHECK_FALSE(loaded.ReplacementLeft());
}

TEST_CASE("Another load forgets what Remettre would put back") {
  Loaded loaded(kFilms);
  REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, 0, u"Alien").done);
  loaded.seen.ListLoaded(std::nullopt);
  CHECK_FALSE(loaded.seen.TitleToPutBack());
  CHECK_FALSE(loaded.seen.PutBack(loaded.titles).done);
}

TEST_CASE("A file rewritten to the same size and time is read again, not taken for the list") {
  // What the stamp cannot tell: the bytes are compared with the list's.
  Loaded loaded(kFilms);
  loaded.files.files[kData].bytes = "Alien\r\nCl\xE9o\r\nBrazil\r\n";
  const EditOutcome outcome = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
  REQUIRE(outcome.done);
  CHECK(outcome.entry == 2);
  CHECK_FALSE(outcome.listKept);
  CHECK(loaded.Data() == "Alien\r\nCl\xE9o\r\n");
  CHECK(TitlesOf(loaded.titles) == std::vector<std::string>{"Alien", "Cl\xE9o"});
}

TEST_CASE("After Vu ! the list is what the reader reads in the rest of the file") {
  struct Case {
    std::string content;
    std::int32_t drawn;
    std::string left;
    std::vector<std::string> titles;
  };
  const std::vector<Case> cases = {
      {"Alien\nBrazil", 1, "Alien", {"Alien"}},
      {"Alien\r\nBrazil\r\n", 0, "Brazil\r\n", {"Brazil"}},
      {"Alien\r\n", 0, "", {""}},
      {"Am\xC3\xA9lie\r\nBrazil\r\n", 0, "Brazil\r\n", {"Brazil"}},
      // Edited in place: the last byte above 0x7F going, the rest reads as Windows-1252.
      {"Am\xC3\xA9lie\r\nBrazil\r\nZardoz\r\n", 0, "Brazil\r\nZardoz\r\n", {"Brazil", "Zardoz"}},
      {"Am\xC3\xA9lie\r\nBrazil\r\nCl\xC3\xA9o",
       1,
       "Am\xC3\xA9lie\r\nCl\xC3\xA9o",
       {"Am\xC3\xA9lie", "Cl\xC3\xA9o"}},
      {"Alien\nBrazil\nZardoz", 2, "Alien\nBrazil", {"Alien", "Brazil"}},
      {"Alien\rBrazil\r\nZardoz\r\n", 1, "Alien\rZardoz\r\n", {"Alien", "Zardoz"}},
      // After a lone CR, the next line's leading LF must not join it.
      {"Alien\rBrazil\r\n\nZardoz\r\n", 1, "Alien\r\n\nZardoz\r\n", {"Alien", "\nZardoz"}},
  };
  for (const Case& c : cases) {
    CAPTURE(c.content);
    Loaded loaded(c.content);
    const std::u16string title = loaded.titles.TitleText(c.drawn);
    REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, c.drawn, title).done);
    CHECK(loaded.Data() == c.left);
    CHECK(TitlesOf(loaded.titles) == c.titles);
    CHECK(loaded.titles.LineEndStyle() == ListOf(c.left).LineEndStyle());
    CHECK(loaded.titles.Encoding() == ListOf(c.left).Encoding());
  }
}

TEST_CASE("A file is compared with the bytes known a piece at a time, or kept whole") {
  // Larger than one piece of the comparison, so that a difference can lie in a later one.
  std::string large(700'000, 'a');
  for (std::size_t i = 99; i < large.size(); i += 100) {
    large[i] = '\n';
  }
  const auto differing = [&](std::size_t at) {
    std::string other = large;
    other[at] = 'b';
    return other;
  };
  struct Case {
    std::string file;
    std::uint64_t size;  // as the stamp said when it was opened
    std::string_view known;
    bool isKnown;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {large, large.size(), large, true, ""},
      {differing(0), large.size(), large, false, differing(0)},
      {differing(300'000), large.size(), large, false, differing(300'000)},
      {differing(large.size() - 1), large.size(), large, false, differing(large.size() - 1)},
      {large, large.size(), {}, false, large},
      {large + "b", large.size() + 1, large, false, large + "b"},
      {large + "b", large.size(), large, true, ""},  // grown after the stamp: as far as it said
      {"", 0, {}, false, ""},
  };
  for (const std::size_t piece : {std::size_t{7}, std::size_t{1} << 20}) {
    for (const Case& c : cases) {
      CAPTURE(piece);
      CAPTURE(c.size);
      FileContent content;
      content.stamp.size = c.size;
      std::size_t served = 0;
      ReadContent(content, c.known, [&](std::span<char> buffer) {
        const std::size_t count = std::min({buffer.size(), c.file.size() - served, piece});
        c.file.copy(buffer.data(), count, served);
        served += count;
        return count;
      });
      CHECK(content.known == c.isKnown);
      CHECK(content.bytes == c.kept);
    }
  }
}
