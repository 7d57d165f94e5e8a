// The entry "Vu !" takes out of a file: the drawn one while the file still holds the list loaded,
// else the first of the title's text; the bytes cut with it, and whether the rest would read
// otherwise without them.
#include <algorithm>
#include <string>
#include <string_view>

#include "titles/file_edits.h"
#include "titles/file_edits_scan.h"
#include "titles/film_facts.h"
#include "titles/utf8_check.h"
#include "titles/watchlist_csv.h"

namespace zapotine {

using file_edits::CheckedUntilFault;
using file_edits::Units;
using file_edits::VisitEntries;

namespace {

// More than the longest first line that can be an export's header.
constexpr std::size_t kHeaderLookahead = 4096;

bool SameTitle(std::string_view bytes, TextEncoding encoding, std::u16string_view title) {
  return DecodeText(bytes, encoding) == title;
}

}  // namespace

// The only entry of a plain file goes with the mark, leaving no byte; but a Ctrl-Z and what
// follows it stay, and then so does the mark that says how they read.
ByteCut OnlyEntryCut(std::string_view file, const FileLayout& layout) {
  if (layout.dataEnd == file.size()) {
    return {0, layout.dataEnd};
  }
  return {layout.markLength, layout.dataEnd};
}

ByteCut CutFor(std::string_view file, const EntrySpan& entry, const FileLayout& layout,
               bool onlyEntry) {
  if (onlyEntry && !layout.isExport) {
    return OnlyEntryCut(file, layout);
  }
  if (!layout.isExport) {
    // After a lone CR, an LF would join the line end: the next line's leading LF, once this
    // line goes, must not follow that CR. This line's CR LF takes the place of the CR instead.
    const Units units(file, layout.encoding);
    const std::size_t unit = units.Size();
    const bool crBefore =
        entry.start >= layout.markLength + unit && units.Is(entry.start - unit, kCr);
    if (crBefore && entry.end < layout.dataEnd && units.Is(entry.end, kLf)) {
      return {entry.start - unit, entry.textEnd};
    }
  }
  if (entry.end == entry.textEnd && entry.end == layout.dataEnd) {
    return {entry.start - entry.lineEndBefore, entry.end};
  }
  return {entry.start, entry.end};
}

namespace {

// Whether `data` holds the unit `wanted`, in whole units of `encoding`.
bool Holds(std::string_view data, TextEncoding encoding, char16_t wanted) {
  const Units units(data, encoding);
  for (std::size_t at = 0; units.WholeAt(at); at += units.Size()) {
    if (units.At(at) == wanted) {
      return true;
    }
  }
  return false;
}

// Whether the data kept around a cut still end their lines as before: in data holding a CR a bare
// LF is a character of its title, while data without any CR end a line at each LF. The last CR
// going would turn the LFs left into line ends.
bool KeepsLineEnds(std::string_view before, std::string_view after, const FileLayout& layout) {
  if (layout.isExport || layout.lfLineEnds) {
    return true;  // taking a line out of LF-ended data brings no CR in
  }
  const TextEncoding encoding = layout.encoding;
  if (Holds(before, encoding, kCr) || Holds(after, encoding, kCr)) {
    return true;
  }
  return !Holds(before, encoding, kLf) && !Holds(after, encoding, kLf);
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// Whether the films of an export but those `cut` takes read alike in UTF-8 and in Windows-1252:
// their titles and the names of their genres are the only text read from it, and plain ASCII reads
// the same in both. Their genres are read as the reader keeps them (the first spelling of each,
// only as many as a list tells apart); the rest (the header, the columns dropped, the rows
// skipped) reads as nothing, whatever its bytes.
class FilmsLeftInAscii final : public CsvRecordSink {
 public:
  explicit FilmsLeftInAscii(const ByteCut& cut) : cut_(cut) {}

  bool Record(const CsvRecord& record) override {
    if (record.start >= cut_.start && record.start < cut_.end) {
      return true;  // the film taken out
    }
    titlesAscii_ = IsAscii(record.title);
    genres_.Add(FilmFields{{}, {}, record.genres, {}, {}});
    return titlesAscii_;
  }
  bool Ascii() const {
    return titlesAscii_ &&
           std::all_of(genres_.Genres().begin(), genres_.Genres().end(),
                       [](const ListFacts::Genre& genre) { return IsAscii(genre.spelling); });
  }

 private:
  ByteCut cut_;
  bool titlesAscii_ = true;
  ListFacts genres_;
};

bool ExportReadsAlikeInUtf8(std::string_view file, const ByteCut& cut, const FileLayout& layout) {
  const CsvHeaderVerdict verdict = WatchlistCsv::Recognise(
      file.data(), layout.markLength, file.size(), CsvUnits::kBytes, /*atEnd=*/true);
  FilmsLeftInAscii films(cut);
  WatchlistCsv::VisitRecords(file.data(), layout.markLength,
                             std::min(verdict.rowsStart, layout.dataEnd), layout.dataEnd, films);
  return films.Ascii();
}

// Whether the file less `cut` reads in the same way: the same mark, the same kind, the same
// line ends, the same encoding. The first bytes decide the mark and whether a file is an export,
// and a file without a mark is UTF-8 or Windows-1252 by all of its data: a first line going may
// uncover a mark or an export's header, and a line going may take the only byte that was not UTF-8
// with it.
bool ReadsAlike(std::string_view file, const ByteCut& cut, const FileLayout& layout) {
  // No byte left, no mark either: a file of no bytes reads as the one empty title, whatever it
  // was written in.
  if (cut.start == 0 && cut.end == file.size()) {
    return true;
  }
  const std::string_view before = file.substr(0, cut.start);
  const std::string_view after = file.substr(cut.end);
  const std::string start =
      std::string(before.substr(0, kHeaderLookahead)) +
      std::string(after.substr(0, kHeaderLookahead - std::min(before.size(), kHeaderLookahead)));
  const ByteOrderMark mark = FindByteOrderMark(start, /*whole=*/true).value_or(ByteOrderMark{});
  if (mark.length != layout.markLength || (mark.length != 0 && mark.encoding != layout.encoding)) {
    return false;
  }
  const bool isExport = WatchlistCsv::Recognise(start.data(), mark.length, start.size(),
                                                CsvUnitsOf(layout.encoding), /*atEnd=*/true)
                            .kind == CsvHeaderVerdict::kExport;
  if (isExport != layout.isExport) {
    return false;
  }
  const std::string_view dataBefore =
      before.size() > layout.markLength ? before.substr(layout.markLength) : std::string_view();
  const std::string_view dataAfter =
      cut.end < layout.dataEnd ? after.substr(0, layout.dataEnd - cut.end) : std::string_view();
  if (!KeepsLineEnds(dataBefore, dataAfter, layout)) {
    return false;
  }
  // Data of well-formed UTF-8 stay so when a cut takes whole lines: a cut starts and ends beside
  // a CR, an LF, a Ctrl-Z or an end of the data, all single bytes, so it splits no character, and
  // what stays is UTF-8 still, or plain ASCII, which reads the same. Only a file read as
  // Windows-1252 may turn into UTF-8, when the bytes that were not UTF-8 go.
  if (mark.length != 0 || layout.encoding == TextEncoding::Utf8) {
    return true;
  }
  const Utf8Check check = CheckedUntilFault({before, after.substr(0, layout.dataEnd - cut.end)});
  // Plain ASCII reads the same either way.
  if (!check.SawNonAscii() || check.UnmarkedEncoding() == layout.encoding) {
    return true;
  }
  return layout.isExport && ExportReadsAlikeInUtf8(file, cut, layout);
}

FoundEntry FoundAt(std::string_view file, const EntrySpan& entry, const FileLayout& layout,
                   bool drawnStill) {
  return FoundEntry{CutFor(file, entry, layout, /*onlyEntry=*/false),
                    entry.index,
                    drawnStill,
                    false,
                    std::string(file.substr(entry.start, entry.textEnd - entry.start)),
                    DecodeText(entry.title, layout.encoding)};
}

}  // namespace

std::optional<FoundEntry> FindEntryToTake(std::string_view file, const EntryChoice& choice) {
  // The list's own data, as the caller found the file still holds them: the reader's verdicts
  // on them stand, and nothing is scanned again.
  const bool listData = choice.loaded != nullptr &&
                        choice.loaded->DataKind() == ListData::kFileBytes &&
                        file.data() == choice.loaded->DataBytes().data() &&
                        file.size() == choice.loaded->DataBytes().size();
  const FileLayout layout = listData ? ListedLayout(*choice.loaded) : LayoutOf(file);
  const bool checked = choice.loaded != nullptr && choice.stampSame && choice.drawn >= 0 &&
                       choice.drawn < choice.loaded->TitleCount();
  const bool sameBytes = checked && (listData || HoldsListBytes(file, layout, *choice.loaded));
  const bool drawnStill = checked && (sameBytes || EntriesAreTitles(file, layout, *choice.loaded));
  std::optional<FoundEntry> found;
  bool onlyEntry = false;
  if (sameBytes) {
    // The list's starts are those of the file's lines: no scan.
    found = FoundAt(file, ListedEntry(*choice.loaded, choice.drawn), layout, drawnStill);
    found->cutInList = true;
    onlyEntry = choice.loaded->TitleCount() == 1;
  } else {
    VisitEntries(file, layout, [&](const EntrySpan& entry) {
      if (found) {
        onlyEntry = false;
        return false;  // one more entry: the one found is not the only one
      }
      const bool wanted = drawnStill ? entry.index == choice.drawn
                                     : SameTitle(entry.title, layout.encoding, choice.title);
      if (!wanted) {
        return true;
      }
      onlyEntry = entry.index == 0;
      found = FoundAt(file, entry, layout, drawnStill);
      // Known once the next entry is looked at (or none comes).
      return true;
    });
  }
  if (found && onlyEntry && !layout.isExport) {
    found->cut = OnlyEntryCut(file, layout);
  }
  if (found && found->cut.start == found->cut.end) {
    return std::nullopt;  // the one empty title of a file without data is nowhere to take
  }
  if (found) {
    found->readsOtherwise = !ReadsAlike(file, found->cut, layout);
  }
  return found;
}

}  // namespace zapotine
