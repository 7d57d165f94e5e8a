// What the parts of the file edits (titles/file_edits.h; the map in docs/ARCHITECTURE.md lists
// them) share: a text read one unit at a time, and the walk over a file's entries, its lines or an
// export's film records, templates that each part instantiates with its own visit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "titles/file_edits.h"
#include "titles/text_encoding.h"
#include "titles/utf16.h"
#include "titles/utf8_check.h"
#include "titles/watchlist_csv.h"

namespace zapotine::file_edits {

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

// The UTF-8 check of `parts` in turn, given in steps so that it stops at the step of the first
// fault: one fault makes the data Windows-1252, whatever follows, and a file in that encoding
// usually shows one in its first lines.
Utf8Check CheckedUntilFault(std::initializer_list<std::string_view> parts);

}  // namespace zapotine::file_edits
