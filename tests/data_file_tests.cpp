/*
 * Feeds ReadTitleList hand-written bytes through fake files that limit what a read returns, fail
 * partway or misstate their size, then compares the TitleList it fills. TitlesOf gives the titles
 * as raw bytes in the file's own encoding, TextsOf as decoded text. Two rules shape the
 * expectations: a Ctrl-Z ends the data, and a CR before it turns LFs into ordinary characters,
 * while without one they end lines. What an LF means can therefore depend on bytes still to come,
 * which is why many cases repeat the same content in tiny and huge reads. A failed read still
 * leaves its titles in the list, beside the InOutError.
 */
#include <doctest/doctest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fakes.h"
#include "titles/data_file.h"

using namespace zapotine;
using namespace zapotine::testing;
using namespace std::string_literals;

namespace {

// The expected titles are raw bytes: neither the encoding mark nor the line ends belong to them,
// and UTF-16 titles stay in their two-byte units.
struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> titles;
};

const std::string kLong300(300, 'x');

// ASCII text as UTF-16 units, little-endian or big-endian.
std::string Utf16(std::string_view text, bool bigEndian = false) {
  // The braces build the two-character string from a list, so the NUL is kept. "A\n" becomes 41 00
  // 0A 00 in little-endian and 00 41 00 0A in big-endian.
  std::string units;
  for (const char c : text) {
    units += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return units;
}

// This table must stay below kLong300, since namespace-scope objects in a file are initialized in
// order and one entry copies it. Literals are split after \x1A where a hex digit follows: written
// together, "\x1AB" would be read as a single escape. The entry with a NUL passes its length, 6,
// because a plain literal would stop at the NUL.
const std::vector<LineCase> kLineCases = {
    {"no bytes at all: one empty title", "", {""}},
    {"CR LF line ends", "A\r\nB\r\n", {"A", "B"}},
    {"a second line end at the end opens an empty title", "A\r\nB\r\n\r\n", {"A", "B", ""}},
    {"a bare CR ends a line", "A\rB", {"A", "B"}},
    {"a bare LF in a file with a CR is a character", "A\nB\r", {"A\nB"}},
    {"an LF before a CR is a character", "A\n\rB", {"A\n", "B"}},
    {"only one LF belongs to the line end", "A\r\n\nB", {"A", "\nB"}},
    {"Ctrl-Z ends the data",
     "A\r\n\x1A"
     "B",
     {"A"}},
    {"Ctrl-Z inside a line ends it",
     "AB\x1A"
     "C\r\nD",
     {"AB"}},
    {"Ctrl-Z at the very start: one empty title",
     "\x1A"
     "ABC",
     {""}},
    {"no line end at the end", "A\r\nB", {"A", "B"}},
    {"a lone CR: one empty title", "\r", {""}},
    {"two CRs: two empty titles", "\r\r", {"", ""}},
    {"empty lines in the middle", "A\r\n\r\n\r\nB", {"A", "", "", "B"}},
    {"spaces survive", "  Le Mépris  \r\n\tX ", {"  Le Mépris  ", "\tX "}},
    {"NUL bytes are characters", std::string("A\0B\r\nC", 6), {std::string("A\0B", 3), "C"}},
    {"Windows-1252 bytes pass through", "Am\xE9lie\r\n\x80\xFF", {"Am\xE9lie", "\x80\xFF"}},
    {"a line of 300 characters", kLong300 + "\r\n", {kLong300}},
    {"CR LF then Ctrl-Z then CR", "A\r\n\x1A\r", {"A"}},
    // Data without any CR end their lines with LF.
    {"LF only", "A\nB", {"A", "B"}},
    {"LF only, with a final LF", "A\nB\n", {"A", "B"}},
    {"LF only, with empty lines", "A\n\n\nB\n\n", {"A", "", "", "B", ""}},
    {"a lone LF: one empty title", "\n", {""}},
    {"LF only, with a Ctrl-Z",
     "A\nB\n\x1A"
     "C\nD",
     {"A", "B"}},
    {"LF only, a CR after the Ctrl-Z counts for nothing",
     "A\nB\x1A"
     "\r",
     {"A", "B"}},
    {"one CR anywhere in an otherwise LF file", "A\nB\nC\rD\nE", {"A\nB\nC", "D\nE"}},
    {"one CR at the start of an otherwise LF file", "\rA\nB\n", {"", "A\nB\n"}},
    {"LF only, in UTF-8 with its mark",
     "\xEF\xBB\xBF"
     "Am\xC3\xA9lie\nB\n",
     {"Am\xC3\xA9lie", "B"}},
    {"LF only, in UTF-8 without a mark", "Am\xC3\xA9lie\nB", {"Am\xC3\xA9lie", "B"}},
    {"LF only, in Windows-1252", "Am\xE9lie\n\x80\n", {"Am\xE9lie", "\x80"}},
    {"LF only, in UTF-16 little-endian",
     "\xFF\xFE" + Utf16("A\n\nB\n"),
     {Utf16("A"), "", Utf16("B")}},
    {"LF only, in UTF-16 big-endian",
     "\xFE\xFF" + Utf16("A\nB", true),
     {Utf16("A", true), Utf16("B", true)}},
    {"UTF-16 with one CR", "\xFF\xFE" + Utf16("A\nB\rC"), {Utf16("A\nB"), Utf16("C")}},
    {"UTF-16, LF only, an odd last byte", "\xFF\xFE" + Utf16("A\n") + "x", {Utf16("A"), "x"}},
};

}  // namespace

// Every entry is read eight times, with four slice sizes and the size hint on or off. One byte per
// read separates a CR from its LF, the halves of a UTF-16 unit and the bytes of a mark, so the
// reader has to carry that state from one read to the next. The largest slice holds any entry
// whole.
TEST_CASE("data file line rules, whatever the size of each read") {
  for (const LineCase& c : kLineCases) {
    for (const std::size_t slice :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1} << 20}) {
      for (const bool hint : {true, false}) {
        CAPTURE(c.name);
        CAPTURE(slice);
        CAPTURE(hint);
        const TitleList titles = ListOf(c.bytes, slice, hint);
        CHECK(TitlesOf(titles) == c.titles);
        CHECK(titles.TitleCount() == static_cast<std::int32_t>(c.titles.size()));
      }
    }
  }
}

// kCr stands for both CR and CR LF, and is also the answer when nothing decides. One CR before the
// Ctrl-Z is enough: "A\nB\rC\n" gives kCr, but "A\nB\x1A\r" gives kLf because its CR lies past the
// end of the data.
TEST_CASE("a list tells whether its file's lines end with LF") {
  const struct {
    std::string bytes;
    LineEnds lineEnds;
  } cases[] = {
      {"A\nB\n", LineEnds::kLf},
      {"\xFF\xFE" + Utf16("A\nB"), LineEnds::kLf},
      {"A\r\nB\r\n", LineEnds::kCr},
      {"A\nB\rC\n", LineEnds::kCr},
      // No line end at all: nothing says LF, and a line added would end as on Windows.
      {"A", LineEnds::kCr},
      {"", LineEnds::kCr},
      {"A\nB\x1A\r", LineEnds::kLf},
      // An export's titles are its own, whatever its rows end with.
      {"Date,Name,Year,Letterboxd URI\nd,A,2001,u\n", LineEnds::kCr},
  };
  for (const auto& c : cases) {
    CAPTURE(c.bytes);
    for (const std::size_t slice : {std::size_t{1}, std::size_t{1} << 20}) {
      CHECK(ListOf(c.bytes, slice).LineEndStyle() == c.lineEnds);
    }
  }
  // A list moved from is an empty one.
  TitleList lf = ListOf("A\nB");
  // The move has to reset the source as well as fill the target: lf goes from kLf back to kCr, the
  // same answer an empty file gives.
  const TitleList moved = std::move(lf);
  CHECK(moved.LineEndStyle() == LineEnds::kLf);
  CHECK(lf.LineEndStyle() == LineEnds::kCr);
}

TEST_CASE("nothing after a Ctrl-Z is read from the file, in every encoding") {
  const std::string tail(1 << 20, 'x');
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The UTF-16 entries need the s suffix, as their NUL bytes would otherwise cut the string short
  // at the first one.
  const Case cases[] = {
      {"Windows-1252", "A\r\n\x1A"},
      {"UTF-8",
       "\xEF\xBB\xBF"
       "A\r\n\x1A"},
      {"UTF-16 little endian",
       "\xFF\xFE"
       "A\0\x1A\0"s},
      {"UTF-16 big endian",
       "\xFE\xFF"
       "\0A\0\x1A"s},
  };
  for (const Case& c : cases) {
    CAPTURE(c.name);
    MemoryDataFile file(c.bytes + tail, 1000);
    TitleList titles;
    ReadTitleList(file, titles);
    // The longest prefix is 7 bytes, so the Ctrl-Z arrives in the first read of 1000. A second
    // read would push the count past 1000, and reading the whole tail would take more than a
    // thousand of them.
    CHECK(file.served() <= 1000);
    CHECK(TextsOf(titles) == std::vector<std::u16string>{u"A"});
  }
}

TEST_CASE("read a byte at a time, the data end at the Ctrl-Z, even in an export's headers") {
  // The header's end must be found at the Ctrl-Z itself: a byte more would be read from past it.
  struct Case {
    std::string_view name;
    std::string bytes;
  };
  const Case cases[] = {
      {"a plain line", "A\r\n\x1A"},
      {"the list header after an empty line", "\r\nDate,Name,Tags,URL,Description\x1A"},
      {"the list header and a CR", "\r\nDate,Name,Tags,URL,Description\r\x1A"},
      {"the watchlist header", "Date,Name,Year,Letterboxd URI\x1A"},
      {"the watchlist header and a CR", "Date,Name,Year,Letterboxd URI\r\x1A"},
      {"a row cut by the Ctrl-Z", "Date,Name,Year,Letterboxd URI\r\nd,A,2001,u\x1A"},
  };
  for (const Case& c : cases) {
    CAPTURE(c.name);
    MemoryDataFile file(c.bytes + std::string(64, '\x83'), 1);
    TitleList titles;
    ReadTitleList(file, titles);
    // Equality checks both directions. A larger count means the reader looked past the Ctrl-Z, for
    // instance to see whether an LF follows the CR; a smaller one means it stopped before reaching
    // it.
    CHECK(file.served() == c.bytes.size());
  }
}

TEST_CASE("lines longer than the read buffer stay whole") {
  std::string first(200'000, 'a');
  // This LF comes in the 31st read of 4096 bytes, while the first CR, at offset 200,000, comes
  // only in the 49th. The reader must keep the line whole until then, and the LF must end up as a
  // character inside the title.
  first[123'456] = '\n';
  const std::string second(70'000, 'b');
  MemoryDataFile file(first + "\r\n" + second + "\r", 4096);
  TitleList titles;
  ReadTitleList(file, titles);
  CHECK(TitlesOf(titles) == std::vector<std::string>{first, second});
}

// Going from three titles to one shows that old titles are neither appended to nor left behind in
// the count.
TEST_CASE("reading replaces the previous list") {
  TitleList titles = ListOf("old 1\rold 2\rold 3");
  MemoryDataFile file("new");
  ReadTitleList(file, titles);
  CHECK(TitlesOf(titles) == std::vector<std::string>{"new"});
  CHECK(titles.TitleCount() == 1);
}

TEST_CASE("a read error keeps the titles read so far and reports the error") {
  struct Case {
    const char* name;
    std::string bytes;
    // Number of bytes served before the read fails. With 7, "un\r\n" takes four and "deu" the
    // other three; with 9, the UTF-16 case loses the second byte of its C.
    std::size_t failAfter;
    TextEncoding encoding;
    std::vector<std::u16string> titles;
  };
  const Case cases[] = {
      {"a title begun is cut short by the error",
       "un\r\ndeux\r\ntrois\r\n",
       7,
       TextEncoding::Windows1252,
       {u"un", u"deu"}},
      {"before any byte: one empty title", "abc", 0, TextEncoding::Windows1252, {u""}},
      {"UTF-16 cut inside a character: U+FFFD",
       "\xFF\xFE"
       "A\0\r\0B\0C\0"s,
       9,
       TextEncoding::Utf16LittleEndian,
       {u"A", u"B\uFFFD"}},
  };
  for (const Case& c : cases) {
    CAPTURE(c.name);
    MemoryDataFile file(c.bytes, 1 << 20, c.failAfter);
    // The list read before is replaced all the same.
    TitleList titles = ListOf("old 1\rold 2\rold 3");
    // The list is an output parameter that outlives the exception, so its encoding, titles and
    // count must all be settled before the error leaves ReadTitleList.
    CHECK_THROWS_AS(ReadTitleList(file, titles), InOutError);
    CHECK(titles.Encoding() == c.encoding);
    CHECK(TextsOf(titles) == c.titles);
    CHECK(titles.TitleCount() == static_cast<std::int32_t>(c.titles.size()));
  }
}

TEST_CASE("running out of memory is a read error, with the titles read so far kept") {
  // Serves one title, then fails the way an allocation fails on a file too large for memory.
  class ExhaustingFile final : public DataFile {
   public:
    // The first call returns 21 bytes without checking the buffer's size, so it relies on being
    // offered at least that much room. The second title has no line end when the failure comes,
    // yet it must be kept.
    std::size_t Read(std::span<char> buffer) override {
      if (served_) {
        throw std::bad_alloc();
      }
      served_ = true;
      const std::string_view first = "Metropolis\r\nNosferatu";
      std::copy(first.begin(), first.end(), buffer.begin());
      return first.size();
    }

   private:
    bool served_ = false;
  };
  ExhaustingFile file;
  TitleList titles;
  try {
    ReadTitleList(file, titles);
    // FAIL throws an exception type of doctest's own, so the handler below, which takes only
    // InOutError, does not swallow it.
    FAIL("no error");
  } catch (const InOutError& error) {
    CHECK(std::string(error.what()) == "Mémoire insuffisante pour lire tout le fichier de données");
  }
  CHECK(TitlesOf(titles) == std::vector<std::string>{"Metropolis", "Nosferatu"});
}

TEST_CASE("a file larger or smaller than its size said reads whole") {
  // A size told when the file opened may be wrong by the time it is read: another program wrote
  // to it, or cut it.
  class ResizedFile final : public DataFile {
   public:
    ResizedFile(std::string content, std::uint64_t toldSize)
        : content_(std::move(content)), toldSize_(toldSize) {}
    std::uint64_t SizeHint() override { return toldSize_; }
    std::size_t Read(std::span<char> buffer) override {
      // served_ never passes the content's size, so the subtraction cannot wrap. Once everything
      // is served the count is 0, which tells the reader that the data are over, whatever SizeHint
      // said.
      const std::size_t count = std::min(buffer.size(), content_.size() - served_);
      std::memcpy(buffer.data(), content_.data() + served_, count);
      served_ += count;
      return count;
    }

   private:
    std::string content_;
    std::uint64_t toldSize_;
    std::size_t served_ = 0;
  };
  std::string content;
  std::vector<std::string> expected;
  for (int i = 0; i < 100'000; ++i) {
    expected.push_back("title " + std::to_string(i));
    content += expected.back() + "\r\n";
  }
  // The content is 1,288,890 bytes long. The sizes told run from nothing, through far too small
  // and one byte short, to exact and three times too large, so the hint may guide the reader but
  // never decide where the data end.
  for (const std::uint64_t told :
       {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{5000}, std::uint64_t{content.size() - 1},
        std::uint64_t{content.size()}, std::uint64_t{content.size()} * 3}) {
    CAPTURE(told);
    ResizedFile file(content, told);
    TitleList titles;
    ReadTitleList(file, titles);
    CHECK(TitlesOf(titles) == expected);
  }
}

TEST_CASE("more lines than a list may count is a read error that keeps the first ones") {
  for (const std::size_t slice : {std::size_t{1}, std::size_t{1} << 20}) {
    CAPTURE(slice);
    MemoryDataFile file("un\r\ndeux\r\ntrois\r\nquatre", slice);
    TitleList titles;
    try {
      // The third argument is the most titles the list may hold. "quatre" would be the fourth, so
      // it is refused although no line end follows it, and the first three stay.
      ReadTitleList(file, titles, 3);
      FAIL("no error");
    } catch (const InOutError& error) {
      CHECK(std::string(error.what()) == "Trop de lignes dans le fichier de données");
    }
    CHECK(TitlesOf(titles) == std::vector<std::string>{"un", "deux", "trois"});
  }
  // As many lines as allowed is no error, even with a line end at the very end.
  MemoryDataFile exact("un\r\ndeux\r\ntrois\r\n");
  TitleList titles;
  ReadTitleList(exact, titles, 3);
  CHECK(titles.TitleCount() == 3);
}

// The reader cannot refuse at the fourth LF line, since a later CR would make all those LFs
// characters. It can only do so once the data end without a CR. The same list is reused after the
// failed read, which must leave nothing behind to disturb the next one.
TEST_CASE("lines ended by LF beyond what a list may count are too many only without a CR") {
  for (const std::size_t slice : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
    CAPTURE(slice);
    MemoryDataFile tooMany("un\ndeux\ntrois\nquatre\ncinq", slice);
    TitleList titles;
    CHECK_THROWS_AS(ReadTitleList(tooMany, titles, 3), InOutError);
    CHECK(TitlesOf(titles) == std::vector<std::string>{"un", "deux", "trois"});

    // The same lines, then a CR: all of them are one title, and there are two.
    MemoryDataFile withCr("un\ndeux\ntrois\nquatre\ncinq\rsix", slice);
    ReadTitleList(withCr, titles, 3);
    CHECK(TitlesOf(titles) == std::vector<std::string>{"un\ndeux\ntrois\nquatre\ncinq", "six"});

    MemoryDataFile exact("un\ndeux\ntrois\n", slice);
    ReadTitleList(exact, titles, 3);
    CHECK(titles.TitleCount() == 3);
  }
}

TEST_CASE("more lines than a list may count, found in long runs of short lines") {
  // Thousands of lines read at once: the limit falls inside what is scanned in one go.
  std::string content;
  for (int i = 0; i < 5000; ++i) {
    content += "a\r";
  }
  MemoryDataFile file(content);
  TitleList titles;
  // Title 1234 ends at byte 2468 of 10,000, well inside the content. Indexes start at 0, so 1233
  // is the last title kept, and it must be whole.
  CHECK_THROWS_AS(ReadTitleList(file, titles, 1234), InOutError);
  CHECK(titles.TitleCount() == 1234);
  CHECK(titles.TitleBytes(1233) == "a");

  std::string lfLines;
  for (int i = 0; i < 5000; ++i) {
    lfLines += "a\n";
  }
  MemoryDataFile lfFile(lfLines);
  CHECK_THROWS_AS(ReadTitleList(lfFile, titles, 1234), InOutError);
  CHECK(titles.TitleCount() == 1234);
  CHECK(titles.TitleBytes(1233) == "a");
  // A CR after them all: two titles, which a list of 1234 counts.
  MemoryDataFile lfThenCr(lfLines + "\rb");
  // The first title is all 10,000 bytes, its last LF included, because only the CR ends it. The
  // 5000 lines counted provisionally must not trip the limit.
  ReadTitleList(lfThenCr, titles, 1234);
  CHECK(TitlesOf(titles) == std::vector<std::string>{lfLines, "b"});
}
