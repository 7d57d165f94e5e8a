// Fuzzes taking one entry out of a data file and putting it back, and adding a title to a list of
// films seen, against the reader itself.
//
// Input: one byte choosing the entry, then the file's content. Checks that the entries found in the
// bytes are the titles the reader reads; that the file less the chosen entry reads as the same list
// less that entry exactly when it is not refused; that "Vu !" and "Remettre", on files in memory,
// give the file less the entry and the file again; and that a title added to the file as to a list
// of films seen reads as one more title, the last.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/seen_films.h"
#include "tests/fakes.h"
#include "titles/data_file.h"
#include "titles/file_edits.h"
#include "titles/film_facts.h"
#include "titles/text_encoding.h"

namespace zapotine {
namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_file_edits: %s\n", what);
  std::abort();
}

class BytesFile final : public DataFile {
 public:
  explicit BytesFile(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t SizeHint() override { return bytes_.size(); }
  std::size_t Read(std::span<char> buffer) override {
    const std::size_t count = std::min(buffer.size(), bytes_.size() - served_);
    std::copy_n(bytes_.data() + served_, count, buffer.data());
    served_ += count;
    return count;
  }

 private:
  std::string_view bytes_;
  std::size_t served_ = 0;
};

TitleList Read(std::string_view bytes) {
  BytesFile file(bytes);
  TitleList titles;
  ReadTitleList(file, titles);
  return titles;
}

std::vector<std::u16string> TextsOf(const TitleList& titles) {
  std::vector<std::u16string> texts;
  for (std::int32_t i = 0; i < titles.TitleCount(); ++i) {
    texts.push_back(titles.TitleText(i));
  }
  return texts;
}

void CheckEntries(std::string_view file, const FileLayout& layout, const TitleList& titles) {
  if (!EntriesAreTitles(file, layout, titles)) {
    Fail("the entries found are not the titles read");
  }
  const bool plain = titles.DataKind() == ListData::kFileBytes;
  if (plain == layout.isExport || HoldsListBytes(file, layout, titles) != plain) {
    Fail("a plain file's list does not hold its bytes, or an export's does");
  }
  if (!plain) {
    return;
  }
  const FileLayout listed = ListedLayout(titles);
  const FileLayout scanned = LayoutOf(titles.DataBytes());
  if (listed.encoding != scanned.encoding || listed.markLength != scanned.markLength ||
      listed.dataEnd != scanned.dataEnd || listed.isExport != scanned.isExport ||
      listed.lfLineEnds != scanned.lfLineEnds) {
    Fail("the layout from the list is not the layout of its data");
  }
  ForEachEntry(file, layout, [&](const EntrySpan& entry) {
    const EntrySpan listed = ListedEntry(titles, entry.index);
    if (listed.start != entry.start || listed.textEnd != entry.textEnd || listed.end != entry.end ||
        listed.lineEndBefore != entry.lineEndBefore || listed.title != entry.title) {
      Fail("an entry from the list's starts is not where the scan finds it");
    }
    return true;
  });
}

// The bytes-first check agrees with the entry-by-entry one on the list of other bytes.
void CheckHoldsOther(std::string_view file, const FileLayout& layout, std::uint8_t choice) {
  if (file.empty()) {
    return;
  }
  std::string other(file);
  other[choice % other.size()] ^= static_cast<char>(1 + (choice >> 4));
  const TitleList otherTitles = Read(other);
  if (HoldsTitles(file, layout, otherTitles) != EntriesAreTitles(file, layout, otherTitles)) {
    Fail("the bytes-first check and the entry-by-entry one disagree");
  }
}

// Given the list's own data as the file, the entry is found as in a copy of those bytes.
void CheckFoundInListData(const TitleList& titles, std::int32_t drawn,
                          const std::u16string& title) {
  const std::string copy(titles.DataBytes());
  const std::optional<FoundEntry> inList =
      FindEntryToTake(titles.DataBytes(), {&titles, true, drawn, title});
  const std::optional<FoundEntry> inCopy = FindEntryToTake(copy, {&titles, true, drawn, title});
  if (inList.has_value() != inCopy.has_value() ||
      (inList && (inList->cut.start != inCopy->cut.start || inList->cut.end != inCopy->cut.end ||
                  inList->index != inCopy->index || inList->drawnStill != inCopy->drawnStill ||
                  inList->readsOtherwise != inCopy->readsOtherwise ||
                  inList->entryBytes != inCopy->entryBytes || inList->title != inCopy->title ||
                  inList->cutInList != inCopy->cutInList))) {
    Fail("the entry found in the list's data is not the one found in the same bytes");
  }
}

// The list edited in place is the list read from the file less the entry.
void CheckTakenOutInPlace(std::string_view file, const FoundEntry& found, const TitleList& after) {
  TitleList edited = Read(file);
  if (!found.cutInList || edited.TitleCount() <= 2) {
    return;
  }
  edited.TakeOut(found.index, found.cut.start, found.cut.end);
  bool same = edited.TitleCount() == after.TitleCount() && edited.Encoding() == after.Encoding() &&
              edited.LineEndStyle() == after.LineEndStyle() &&
              edited.DataBytes() == after.DataBytes();
  for (std::int32_t i = 0; same && i < after.TitleCount(); ++i) {
    same =
        edited.TitleStart(i) == after.TitleStart(i) && edited.TitleBytes(i) == after.TitleBytes(i);
  }
  if (!same) {
    Fail("the list less the entry, edited in place, is not the list read back");
  }
}

// Whether the names of an export's genres left read as they did in the list's encoding: an export
// may turn from Windows-1252 to UTF-8 when a film goes, and its genres are read in it too.
bool GenresReadAsBefore(const TitleList& titles, const TitleList& after) {
  if (after.Facts() == nullptr) {
    return true;
  }
  for (const ListFacts::Genre& genre : after.Facts()->Genres()) {
    if (DecodeText(genre.spelling, after.Encoding()) !=
        DecodeText(genre.spelling, titles.Encoding())) {
      return false;
    }
  }
  return true;
}

// Whether `cut` reads as the list less the entry `drawn`: the same bytes and texts of the other
// titles and the names of their genres, under the same mark and of the same kind (the encoding's
// name may change where what is left is plain ASCII, which reads the same in either).
bool ReadsAsListLess(std::string_view file, const std::string& cut, const TitleList& titles,
                     std::int32_t drawn) {
  std::vector<std::string> expected;
  for (std::int32_t i = 0; i < titles.TitleCount(); ++i) {
    if (i != drawn) {
      expected.emplace_back(titles.TitleBytes(i));
    }
  }
  std::vector<std::u16string> expectedTexts = TextsOf(titles);
  expectedTexts.erase(expectedTexts.begin() + drawn);
  if (expected.empty()) {
    expected.emplace_back();
    expectedTexts.emplace_back();
  }
  const TitleList after = Read(cut);
  std::vector<std::string> read;
  for (std::int32_t i = 0; i < after.TitleCount(); ++i) {
    read.emplace_back(after.TitleBytes(i));
  }
  if (read != expected || TextsOf(after) != expectedTexts || !GenresReadAsBefore(titles, after)) {
    return false;
  }
  if (cut.empty()) {
    return true;  // no byte, no mark: the one empty title, whatever the file was written in
  }
  const FileLayout before = LayoutOf(file);
  const FileLayout left = LayoutOf(cut);
  return left.markLength == before.markLength && left.isExport == before.isExport;
}

// "Vu !" and "Remettre" on the file in memory: the file less the entry, then the file again.
void CheckMarkSeenAndPutBack(std::string_view file, std::int32_t drawn, const std::u16string& title,
                             const std::string& cut, bool refused) {
  const FileName name = u"C:\\films.txt";
  testing::MemoryFileSystem files;
  files.files[name] = {std::string(file), 1};
  SeenFilms seen(files);
  TitleList titles = Read(file);
  seen.ListLoaded(FileStamp{file.size(), 1});
  const EditOutcome taken = seen.MarkSeen(name, titles, drawn, title);
  if (taken.done == refused) {
    Fail("Vu ! did not do what the entry found said");
  }
  if (!taken.done) {
    if (files.files.size() != 1 || files.files.at(name).bytes != file) {
      Fail("a refused Vu ! changed a file");
    }
    return;
  }
  if (files.files.at(name).bytes != cut) {
    Fail("Vu ! did not leave the file less the entry");
  }
  const EditOutcome back = seen.PutBack(titles);
  if (!back.done || files.files.at(name).bytes != file) {
    Fail("Remettre did not give the file again");
  }
  if (files.files.size() != 2) {
    Fail("Vu ! and Remettre left a file beside");
  }
}

void CheckTakeAndPutBack(std::string_view file, const TitleList& titles, std::uint8_t choice) {
  const std::int32_t drawn = choice % titles.TitleCount();
  const std::u16string title = titles.TitleText(drawn);
  const std::optional<FoundEntry> found = FindEntryToTake(file, {&titles, true, drawn, title});
  if (!found) {
    // Only the one empty title of a file without data (or an export without films) lies nowhere.
    if (titles.TitleCount() != 1 || !titles.TitleBytes(0).empty()) {
      Fail("an entry was not found");
    }
    return;
  }
  if (found->index != drawn || found->title != title) {
    Fail("another entry was found");
  }
  CheckFoundInListData(titles, drawn, title);
  const std::string cut =
      std::string(file.substr(0, found->cut.start)) + std::string(file.substr(found->cut.end));
  const bool alike = ReadsAsListLess(file, cut, titles, drawn);
  if (found->readsOtherwise == alike) {
    Fail(alike ? "refused, though the rest reads as the list less the entry"
               : "the file less the entry does not read as the list less the entry");
  }
  CheckMarkSeenAndPutBack(file, drawn, title, cut, found->readsOtherwise);
  if (found->readsOtherwise) {
    return;
  }
  CheckTakenOutInPlace(file, *found, Read(cut));
  const std::string putBack =
      cut.substr(0, found->cut.start) +
      std::string(file.substr(found->cut.start, found->cut.end - found->cut.start)) +
      cut.substr(found->cut.start);
  if (putBack != file) {
    Fail("putting the bytes back does not give the file");
  }
}

void CheckAddedTitle(std::string_view file, const FileLayout& layout, const TitleList& titles) {
  if (layout.isExport || layout.dataEnd != file.size()) {
    return;
  }
  const std::u16string title = u"Cléo de 5 à 7";
  const std::optional<std::string> added = LineToAdd(file, layout, title);
  if (!added) {
    return;
  }
  const std::string longer = std::string(file) + *added;
  std::vector<std::u16string> expected = TextsOf(titles);
  if (layout.dataEnd == layout.markLength) {
    expected.clear();  // the one empty title of no data was no line
  }
  expected.push_back(title);
  if (TextsOf(Read(longer)) != expected) {
    Fail("a title added does not read as one more title");
  }
  if (!LastLineStartIfTitle(longer, title)) {
    Fail("the title added is not found last");
  }
}

}  // namespace
}  // namespace zapotine

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zapotine;
  if (size < 1) {
    return 0;
  }
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  const TitleList titles = Read(file);
  const FileLayout layout = LayoutOf(file);
  CheckEntries(file, layout, titles);
  CheckHoldsOther(file, layout, data[0]);
  CheckTakeAndPutBack(file, titles, data[0]);
  CheckAddedTitle(file, layout, titles);
  return 0;
}
