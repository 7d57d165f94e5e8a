// A file's bytes as entries: the layout the reader finds in them (mark, encoding, Ctrl-Z, kind,
// line ends), the entries visited, and whether they are still the titles of a list read before.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "titles/file_edits.h"
#include "titles/file_edits_scan.h"
#include "titles/utf16.h"
#include "titles/utf8_check.h"
#include "titles/watchlist_csv.h"

namespace zapotine {

namespace file_edits {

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

}  // namespace file_edits

using file_edits::CheckedUntilFault;
using file_edits::VisitEntries;

namespace {

constexpr char16_t kCtrlZ = u'\x1A';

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

void ForEachEntry(std::string_view file, const FileLayout& layout,
                  const std::function<bool(const EntrySpan&)>& visit) {
  VisitEntries(file, layout, visit);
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

FileLayout ListedLayout(const TitleList& titles) {
  const std::string_view data = titles.DataBytes();
  const ByteOrderMark mark = FindByteOrderMark(data, /*whole=*/true).value_or(ByteOrderMark{});
  return {titles.Encoding(), mark.length, data.size(), /*isExport=*/false,
          titles.LineEndStyle() == LineEnds::kLf};
}

}  // namespace zapotine
