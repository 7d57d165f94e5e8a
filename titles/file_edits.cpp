#include "titles/file_edits.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "titles/utf16.h"
#include "titles/utf8_check.h"
#include "titles/watchlist_csv.h"

namespace zapotine {

namespace {

constexpr char16_t kCtrlZ = u'\x1A';
// More than the longest first line that can be an export's header.
constexpr std::size_t kHeaderLookahead = 4096;
// Beside the data file: "films.txt" gives "films - déjà vus.txt".
constexpr std::u16string_view kSeenListSuffix = u" - déjà vus.txt";

// The text's characters one unit at a time, in any encoding: line ends and the Ctrl-Z are single
// units in all of them.
class Units {
 public:
  Units(std::string_view bytes, TextEncoding encoding)
      : bytes_(bytes),
        size_(UnitSize(encoding)),
        bigEndian_(encoding == TextEncoding::Utf16BigEndian) {}

  std::size_t Size() const { return size_; }
  // Whether a whole unit starts at `at`.
  bool WholeAt(std::size_t at) const { return at + size_ <= bytes_.size(); }
  char16_t At(std::size_t at) const {
    if (size_ == 1) {
      return static_cast<unsigned char>(bytes_[at]);
    }
    return Utf16UnitAt(bytes_.data() + at, bigEndian_);
  }
  bool Is(std::size_t at, char16_t unit) const { return WholeAt(at) && At(at) == unit; }

 private:
  std::string_view bytes_;
  std::size_t size_;
  bool bigEndian_;
};

// Visit is called with each entry (an EntrySpan) and returns false to stop: a template, not a
// std::function, so that a visit over a million lines costs no call through a pointer a line.
template <class Visit>
void ForEachLine(std::string_view file, const FileLayout& layout, Visit&& visit) {
  const Units units(file, layout.encoding);
  const std::size_t end = layout.dataEnd;
  std::size_t position = layout.markLength;
  std::size_t lineEndBefore = 0;
  const char16_t lineEnd = layout.lfLineEnds ? kLf : kCr;
  for (std::int32_t index = 0;; ++index) {
    // The first line is there even without data; a line end at the end of the data opens none.
    if (index != 0 && position == end) {
      return;
    }
    EntrySpan entry{index, position, position, position, lineEndBefore, {}};
    while (units.WholeAt(entry.textEnd) && entry.textEnd < end &&
           !units.Is(entry.textEnd, lineEnd)) {
      entry.textEnd += units.Size();
    }
    if (entry.textEnd < end && !units.WholeAt(entry.textEnd)) {
      entry.textEnd = end;  // an odd last byte of UTF-16: a character of the title
    }
    entry.end = entry.textEnd;
    if (entry.textEnd < end) {
      entry.end += units.Size();
      if (!layout.lfLineEnds && entry.end < end && units.Is(entry.end, kLf)) {
        entry.end += units.Size();
      }
    }
    entry.title = file.substr(entry.start, entry.textEnd - entry.start);
    if (!visit(entry)) {
      return;
    }
    // An empty line keeps its line end: without it, it would be no line at all.
    lineEndBefore = entry.textEnd == entry.start ? 0 : entry.end - entry.textEnd;
    position = entry.end;
  }
}

// A watchlist export's film records, as the reader's rows' rules find them, visited as entries:
// a record runs from its first byte to after its row end.
template <class Visit>
class RecordEntries final : public CsvRecordSink {
 public:
  RecordEntries(std::string_view file, Visit& visit) : file_(file), visit_(visit) {}

  bool Record(const CsvRecord& record) override {
    const std::size_t start = record.start;
    return visit_(
        EntrySpan{index_++, start, record.textEnd, record.end, LineEndBefore(start), record.title});
  }

 private:
  // The row end before a record: an LF, with the CR before it unless that CR is itself the end
  // of an unquoted field's content ("\r\r\n"), which the last row keeps.
  std::size_t LineEndBefore(std::size_t start) const {
    if (start == 0 || file_[start - 1] != '\n') {
      return 0;
    }
    if (start > 1 && file_[start - 2] == '\r' && !(start > 2 && file_[start - 3] == '\r')) {
      return 2;
    }
    return 1;
  }

  std::string_view file_;
  Visit& visit_;
  std::int32_t index_ = 0;
};

bool SameTitle(std::string_view bytes, TextEncoding encoding, std::u16string_view title) {
  return DecodeText(bytes, encoding) == title;
}

void AppendUnit(char16_t unit, TextEncoding encoding, std::string& out) {
  if (encoding == TextEncoding::Utf16LittleEndian) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  } else if (encoding == TextEncoding::Utf16BigEndian) {
    out.push_back(static_cast<char>(unit >> 8));
    out.push_back(static_cast<char>(unit & 0xFF));
  } else {
    out.push_back(static_cast<char>(unit));
  }
}

// The UTF-8 check of `parts` in turn, given in steps so that it stops at the step of the first
// fault: one fault makes the data Windows-1252, whatever follows, and a file in that encoding
// usually shows one in its first lines.
Utf8Check CheckedUntilFault(std::initializer_list<std::string_view> parts) {
  constexpr std::size_t kStep = std::size_t{1} << 16;
  Utf8Check check;
  for (const std::string_view part : parts) {
    for (std::size_t at = 0; at < part.size() && check.NoFaultSoFar(); at += kStep) {
      check.Add(part.substr(at, kStep));
    }
  }
  return check;
}

// Where the first Ctrl-Z from `from` lies, in whole units of `encoding`, or the size of `file`.
// memchr finds the candidate bytes many at a time; in UTF-16 one is a Ctrl-Z when its unit is.
std::size_t CtrlZAt(std::string_view file, std::size_t from, TextEncoding encoding) {
  const std::size_t unitSize = UnitSize(encoding);
  const std::size_t whole =
      from + (file.size() - std::min(from, file.size())) / unitSize * unitSize;
  std::size_t at = from;
  while (at < whole) {
    const void* const found = std::memchr(file.data() + at, '\x1A', whole - at);
    if (found == nullptr) {
      break;
    }
    const auto byte = static_cast<std::size_t>(static_cast<const char*>(found) - file.data());
    const std::size_t unit = byte - (byte - from) % unitSize;
    if (unitSize == 1 ||
        Utf16UnitAt(file.data() + unit, encoding == TextEncoding::Utf16BigEndian) == kCtrlZ) {
      return unit;
    }
    at = byte + 1;
  }
  return file.size();
}

}  // namespace

LineEnd LineEndOf(std::string_view data, TextEncoding encoding) {
  const Units units(data, encoding);
  bool lf = false;
  for (std::size_t at = 0; units.WholeAt(at); at += units.Size()) {
    if (units.At(at) == kCr) {
      return units.Is(at + units.Size(), kLf) ? LineEnd::kCrLf : LineEnd::kCr;
    }
    lf = lf || units.At(at) == kLf;
  }
  return lf ? LineEnd::kLf : LineEnd::kCrLf;
}

std::string LineEndBytes(LineEnd lineEnd, TextEncoding encoding) {
  std::string bytes;
  if (lineEnd == LineEnd::kLf) {
    AppendUnit(kLf, encoding, bytes);
    return bytes;
  }
  AppendUnit(kCr, encoding, bytes);
  if (lineEnd == LineEnd::kCrLf) {
    AppendUnit(kLf, encoding, bytes);
  }
  return bytes;
}

bool EndsWithLineEnd(std::string_view data, TextEncoding encoding) {
  const Units units(data, encoding);
  if (data.size() < units.Size() || data.size() % units.Size() != 0) {
    return data.empty();
  }
  const std::size_t last = data.size() - units.Size();
  if (units.At(last) == kCr) {
    return true;
  }
  if (units.At(last) != kLf) {
    return false;
  }
  // An LF ends a line after a CR, or anywhere in data that holds no CR at all.
  if (last >= units.Size() && units.At(last - units.Size()) == kCr) {
    return true;
  }
  return LineEndOf(data, encoding) == LineEnd::kLf;
}

FileLayout LayoutOf(std::string_view file) {
  const ByteOrderMark mark = FindByteOrderMark(file, /*whole=*/true).value_or(ByteOrderMark{});
  FileLayout layout;
  layout.markLength = mark.length;
  layout.encoding = mark.length != 0 ? mark.encoding : TextEncoding::Windows1252;
  layout.dataEnd = CtrlZAt(file, mark.length, layout.encoding);
  if (mark.length == 0) {
    layout.encoding = CheckedUntilFault({file.substr(0, layout.dataEnd)}).UnmarkedEncoding();
  }
  const std::string_view data = file.substr(mark.length, layout.dataEnd - mark.length);
  layout.lfLineEnds = LineEndOf(data, layout.encoding) == LineEnd::kLf;
  layout.isExport = WatchlistCsv::Recognise(file.data(), mark.length, file.size(),
                                            CsvUnitsOf(layout.encoding), /*atEnd=*/true)
                        .kind == CsvHeaderVerdict::kExport;
  return layout;
}

namespace {

template <class Visit>
void VisitEntries(std::string_view file, const FileLayout& layout, Visit&& visit) {
  if (!layout.isExport) {
    return ForEachLine(file, layout, visit);
  }
  const CsvHeaderVerdict verdict = WatchlistCsv::Recognise(
      file.data(), layout.markLength, file.size(), CsvUnits::kBytes, /*atEnd=*/true);
  bool any = false;
  auto counted = [&](const EntrySpan& entry) {
    any = true;
    return visit(entry);
  };
  RecordEntries<decltype(counted)> records(file, counted);
  WatchlistCsv::VisitRecords(file.data(), layout.markLength,
                             std::min(verdict.rowsStart, layout.dataEnd), layout.dataEnd, records);
  if (!any) {
    // An export without films reads as one empty title, which lies nowhere in the file.
    visit(EntrySpan{0, layout.dataEnd, layout.dataEnd, layout.dataEnd, 0, {}});
  }
}

}  // namespace

void ForEachEntry(std::string_view file, const FileLayout& layout,
                  const std::function<bool(const EntrySpan&)>& visit) {
  VisitEntries(file, layout, visit);
}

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

bool EntriesAreTitles(std::string_view file, const FileLayout& layout, const TitleList& titles) {
  if (layout.encoding != titles.Encoding()) {
    return false;
  }
  bool same = true;
  std::int32_t count = 0;
  VisitEntries(file, layout, [&](const EntrySpan& entry) {
    same = entry.index < titles.TitleCount() && titles.TitleBytes(entry.index) == entry.title;
    ++count;
    return same;
  });
  return same && count == titles.TitleCount();
}

bool HoldsListBytes(std::string_view file, const FileLayout& layout, const TitleList& titles) {
  return titles.DataKind() == ListData::kFileBytes && !layout.isExport &&
         layout.encoding == titles.Encoding() &&
         file.substr(0, layout.dataEnd) == titles.DataBytes();
}

bool HoldsTitles(std::string_view file, const FileLayout& layout, const TitleList& titles) {
  // The same data read by the same rules give the same titles: one comparison of the bytes
  // settles it for a file unchanged since it was read, the usual case.
  return HoldsListBytes(file, layout, titles) || EntriesAreTitles(file, layout, titles);
}

EntrySpan ListedEntry(const TitleList& titles, std::int32_t index) {
  const std::size_t start = titles.TitleStart(index);
  EntrySpan entry{
      index,
      start,
      start + titles.TitleBytes(index).size(),
      index + 1 < titles.TitleCount() ? titles.TitleStart(index + 1) : titles.DataBytes().size(),
      0,
      titles.TitleBytes(index)};
  if (index > 0) {
    const std::size_t before = titles.TitleStart(index - 1);
    const std::size_t textEnd = before + titles.TitleBytes(index - 1).size();
    // As the scan keeps it: an empty line before keeps its line end.
    entry.lineEndBefore = textEnd == before ? 0 : start - textEnd;
  }
  return entry;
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
  return !check.SawNonAscii() || check.UnmarkedEncoding() == layout.encoding;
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

FileLayout ListedLayout(const TitleList& titles) {
  const std::string_view data = titles.DataBytes();
  const ByteOrderMark mark = FindByteOrderMark(data, /*whole=*/true).value_or(ByteOrderMark{});
  return {titles.Encoding(), mark.length, data.size(), /*isExport=*/false,
          titles.LineEndStyle() == LineEnds::kLf};
}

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

std::u16string OneLineTitle(std::u16string_view title) {
  std::u16string line(title);
  std::replace_if(
      line.begin(), line.end(), [](char16_t c) { return c == kCr || c == kLf; }, u' ');
  return line;
}

std::optional<std::string> EncodeTitle(std::u16string_view title, TextEncoding encoding) {
  std::string bytes;
  switch (encoding) {
    case TextEncoding::Windows1252:
      for (const char16_t character : title) {
        bool held = false;
        for (unsigned byte = 0; byte < 256 && !held; ++byte) {
          if (Windows1252Character(static_cast<unsigned char>(byte)) == character) {
            bytes.push_back(static_cast<char>(byte));
            held = true;
          }
        }
        if (!held) {
          return std::nullopt;
        }
      }
      return bytes;
    case TextEncoding::Utf8:
      for (std::size_t i = 0; i < title.size();) {
        const CodePointAt point = DecodeCodePoint(title, i);
        AppendUtf8(bytes, IsSurrogate(point.value) ? kReplacementCharacter : point.value);
        i += point.length;
      }
      return bytes;
    default:
      for (const char16_t unit : title) {
        AppendUnit(unit, encoding, bytes);
      }
      return bytes;
  }
}

std::optional<std::string> LineToAdd(std::string_view file, const FileLayout& layout,
                                     std::u16string_view title, std::string_view record) {
  const std::string_view data = file.substr(layout.markLength, layout.dataEnd - layout.markLength);
  std::string added;
  if (layout.markLength == 0 && layout.dataEnd == 0) {
    // No data yet: a new list, in the encoding that holds every title.
    added = "\xEF\xBB\xBF";
    const std::optional<std::string> text = EncodeTitle(OneLineTitle(title), TextEncoding::Utf8);
    return added + *text + LineEndBytes(LineEnd::kCrLf, TextEncoding::Utf8);
  }
  LineEnd lineEnd = LineEndOf(data, layout.encoding);
  std::optional<std::string> text;
  if (layout.isExport) {
    lineEnd = LineEnd::kCrLf;  // a lone CR ends no record
    text = std::string(record);
  } else {
    // Plain ASCII reads as UTF-8 as well: it may take any title then.
    const bool ascii = layout.markLength == 0 && layout.encoding == TextEncoding::Windows1252 &&
                       std::none_of(data.begin(), data.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    text = EncodeTitle(OneLineTitle(title), ascii ? TextEncoding::Utf8 : layout.encoding);
  }
  if (!text) {
    return std::nullopt;
  }
  if (data.size() % UnitSize(layout.encoding) != 0) {
    return std::nullopt;  // after an odd last byte of UTF-16, no character would be whole
  }
  const std::string ending = LineEndBytes(lineEnd, layout.encoding);
  if (layout.isExport && !data.empty() && data.back() == '\r') {
    added += '\n';  // a CR at the end of the data ended the last record: its row end, whole
  } else if (layout.isExport ? !data.empty() && data.back() != '\n'
                             : !EndsWithLineEnd(data, layout.encoding)) {
    added += ending;
  }
  added += *text;
  added += ending;
  return added;
}

std::u16string SeenListName(std::u16string_view dataFile) {
  const std::size_t nameStart = dataFile.find_last_of(u"\\/:") + 1;  // npos + 1 is 0
  const std::size_t dot = dataFile.rfind(u'.');
  const std::size_t stemEnd =
      dot != std::u16string_view::npos && dot > nameStart ? dot : dataFile.size();
  return std::u16string(dataFile.substr(0, stemEnd)) + std::u16string(kSeenListSuffix);
}

std::optional<std::size_t> LastLineStartIfTitle(std::string_view file, std::u16string_view title) {
  const FileLayout layout = LayoutOf(file);
  if (layout.dataEnd != file.size()) {
    return std::nullopt;  // the data end at a Ctrl-Z: what follows is not this program's
  }
  std::optional<EntrySpan> last;
  std::string lastTitle;
  ForEachLine(file, layout, [&](const EntrySpan& entry) {
    last = entry;
    lastTitle.assign(entry.title);
    return true;
  });
  if (!last || last->end == last->textEnd ||
      DecodeText(lastTitle, layout.encoding) != OneLineTitle(title)) {
    return std::nullopt;
  }
  return last->start;
}

}  // namespace zapotine
