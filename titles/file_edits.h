// Changing a data file's bytes one entry at a time: taking an entry out, putting it back, adding a
// title at the end. Every byte not meant to change stays as it was: the byte order mark, each
// line's own line end, a missing last line end, the Ctrl-Z and whatever follows it.
//
// The entries are found with the reading rules of data_file.h, and a watchlist export's entries
// are its film records (the whole record, a quoted name over several lines included), so that the
// bytes after an edit read as the same list less, or plus, that entry.
//
// Its parts, sharing titles/file_edits_scan.h: a file's bytes as entries in
// file_edits_entries.cpp (LayoutOf() to ListedLayout()), the entry to take in
// file_edits_entry_to_take.cpp (CutFor(), FindEntryToTake()), the bytes of a line to add in
// file_edits_line_to_add.cpp (the line ends, OneLineTitle(), EncodeTitle(), LineToAdd()), the list
// of films seen in file_edits_seen_list.cpp (SeenListName(), LastLineStartIfTitle()).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "titles/text_encoding.h"
#include "titles/title_list.h"

namespace zapotine {

// How a file's lines end. Written back in the file's own style.
enum class LineEnd { kCrLf, kCr, kLf };

// The line end a file's data uses: that of its first line; LF in data without a CR, where each LF
// ends a line; CR LF when no line has ended yet.
// `data` runs from after the byte order mark to where the data end.
LineEnd LineEndOf(std::string_view data, TextEncoding encoding);

// The bytes of `lineEnd` in `encoding`.
std::string LineEndBytes(LineEnd lineEnd, TextEncoding encoding);

// Whether the last character of `data` (after the mark, up to where the data end) ends a line, so
// that a title written after it starts a line of its own. No data at all counts as ended.
bool EndsWithLineEnd(std::string_view data, TextEncoding encoding);

// What a data file's bytes are, as the reader sees them.
struct FileLayout {
  TextEncoding encoding = TextEncoding::Windows1252;
  std::size_t markLength = 0;
  std::size_t dataEnd = 0;  // the first Ctrl-Z, or the end of the file
  bool isExport = false;    // a watchlist export: entries are film records
  // No CR in the data: each LF ends a line, as the reader reads such a file.
  bool lfLineEnds = false;
};

// One entry as it lies in the file.
struct EntrySpan {
  std::int32_t index = 0;
  std::size_t start = 0;
  std::size_t textEnd = 0;  // where its own bytes end (a record's row end excluded)
  std::size_t end = 0;      // after its line end (or row end); textEnd when it has none
  // The line end of the entry before it, right before `start`, that may go with it: 0 when there
  // is none, or when that entry, empty, would be lost without it.
  std::size_t lineEndBefore = 0;
  // The title the list holds for it, in the file's encoding: valid during the visit only.
  std::string_view title;
};

// Reads the layout of a whole file.
FileLayout LayoutOf(std::string_view file);

// Calls `visit` for each entry of `file` in order, until it returns false.
void ForEachEntry(std::string_view file, const FileLayout& layout,
                  const std::function<bool(const EntrySpan&)>& visit);

// The bytes that "Vu !" takes away: the entry's own bytes and its line end; for a last entry
// without a line end, the line end before it instead; for the only entry of a plain file, the
// whole data, byte order mark included, so that the file is left with no byte (the mark stays
// when a Ctrl-Z and more bytes follow the data).
struct ByteCut {
  std::size_t start = 0;
  std::size_t end = 0;
};
ByteCut CutFor(std::string_view file, const EntrySpan& entry, const FileLayout& layout,
               bool onlyEntry);

// Whether the entries of `file` are `titles`, title for title, in the same encoding.
bool HoldsTitles(std::string_view file, const FileLayout& layout, const TitleList& titles);
// The same, entry by entry (what HoldsTitles does when the bytes differ from the list's data).
bool EntriesAreTitles(std::string_view file, const FileLayout& layout, const TitleList& titles);
// Whether the data of `file` are the bytes `titles` was read from: then the file reads as that
// list, and its entries lie where the list's titles start.
bool HoldsListBytes(std::string_view file, const FileLayout& layout, const TitleList& titles);

// The entry `index` of a file of which HoldsListBytes holds, from the list's starts alone.
EntrySpan ListedEntry(const TitleList& titles, std::int32_t index);

// Where an entry to take out lies, and what it is.
struct FoundEntry {
  ByteCut cut;
  std::int32_t index = 0;
  bool drawnStill = false;  // the file still holds the loaded list: index is the drawn entry
  // Taking it out would make the rest read otherwise: another mark, kind or encoding.
  bool readsOtherwise = false;
  std::string entryBytes;  // the entry's own bytes (a whole record without its row end)
  std::u16string title;
  // The loaded list's data are the file's bytes (HoldsListBytes): the cut lies in them too.
  bool cutInList = false;
};

// The layout of a file whose bytes are the data of `titles`, a list of a file's own bytes: what
// LayoutOf finds in them, from what the reader found when it read them.
FileLayout ListedLayout(const TitleList& titles);

// The entry "Vu !" takes out of `file`: the one at `drawn` when `loaded` still describes the file
// (`stampSame` and HoldsTitles), otherwise the first one whose text is `title`. Nothing when no
// entry has that text. `file` may be the loaded list's own data (TitleList::DataBytes), when the
// file was found to hold them still: then they are not scanned again.
struct EntryChoice {
  const TitleList* loaded = nullptr;
  bool stampSame = false;
  std::int32_t drawn = -1;
  std::u16string_view title;
};
std::optional<FoundEntry> FindEntryToTake(std::string_view file, const EntryChoice& choice);

// A title put in a plain file's text or a list of films seen: a line cannot hold a CR, and an LF
// would start one in an editor, so either becomes a space.
std::u16string OneLineTitle(std::u16string_view title);

// `title` in `encoding`; nothing when the encoding cannot hold one of its characters.
std::optional<std::string> EncodeTitle(std::u16string_view title, TextEncoding encoding);

// What to write after `file`'s data to add `title` as its last line: a line end first when its
// last line has none, then the title and a line end, in the file's encoding and line end (UTF-8
// with a mark and CR LF for a file without any byte, or missing). For an export, `record` (a
// whole record of the same file) is added instead of the title. Nothing when the encoding cannot
// hold the title.
std::optional<std::string> LineToAdd(std::string_view file, const FileLayout& layout,
                                     std::u16string_view title, std::string_view record = {});

// The name of the list of films seen beside `dataFile`: "films.txt" -> "films - déjà vus.txt".
std::u16string SeenListName(std::u16string_view dataFile);

// Where the last line of a list of films seen begins when that line is `title`, so that cutting
// the file there takes it away; nothing otherwise.
std::optional<std::size_t> LastLineStartIfTitle(std::string_view file, std::u16string_view title);

}  // namespace zapotine
