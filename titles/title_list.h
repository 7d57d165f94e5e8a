// The in-memory list of titles read from a data file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "titles/film_facts.h"
#include "titles/memory_block.h"
#include "titles/text_encoding.h"

namespace zapotine {

// Where each title starts in a list's data, in file order: one offset a title.
//
// The offsets live in blocks that never move once allocated, so appending never copies the offsets
// of a large list and the memory used stays the offsets themselves (plus the unused end of the last
// block); the block of an index is found by shifting, so any offset is one step away.
class TitleStarts {
 public:
  TitleStarts() = default;
  TitleStarts(TitleStarts&& other) noexcept;
  TitleStarts& operator=(TitleStarts&& other) noexcept;
  TitleStarts(const TitleStarts&) = delete;
  TitleStarts& operator=(const TitleStarts&) = delete;
  ~TitleStarts() = default;

  std::size_t Count() const { return count_; }
  // Requires index < Count().
  std::size_t operator[](std::size_t index) const {
    return Block(index >> kBlockShift)[index & (kBlockEntries - 1)];
  }
  std::size_t Last() const { return (*this)[count_ - 1]; }

  // Throws std::bad_alloc, leaving the offsets appended so far as they were.
  void Append(std::size_t start) {
    if (count_ == capacity_) {
      Grow();
    }
    Block(count_ >> kBlockShift)[count_ & (kBlockEntries - 1)] = start;
    ++count_;
  }
  void RemoveLast() { --count_; }
  // Takes the offset at `index` away; those after it move one place forward, `less` lower.
  void Remove(std::size_t index, std::size_t less);
  // Keeps the first `count` offsets, at most Count(); the blocks stay for those appended next.
  void KeepFirst(std::size_t count) { count_ = count; }

  // Room for `count` offsets after the last one, in its block; nothing when the block has less.
  // The reader writes several there at once, then counts those it keeps with Commit.
  std::size_t* Room(std::size_t count) {
    // Every block but the last is full: all the room there is lies in the last one.
    if (capacity_ - count_ < count) {
      return nullptr;
    }
    return Block(count_ >> kBlockShift) + (count_ & (kBlockEntries - 1));
  }
  void Commit(std::size_t count) { count_ += count; }

  // Room for about `count` offsets at once, where growing a block at a time would copy them.
  void Reserve(std::size_t count);

 private:
  static constexpr std::size_t kBlockShift = 18;
  static constexpr std::size_t kBlockEntries = std::size_t{1} << kBlockShift;

  std::size_t* Block(std::size_t block) const {
    return reinterpret_cast<std::size_t*>(blocks_[block].get());
  }
  void Grow();
  void GrowFirstBlock(std::size_t entries);

  // The first block grows from small, for the usual list of a few hundred titles, to
  // kBlockEntries; every later one is allocated whole.
  std::vector<MemoryBlock> blocks_;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
};

// How the lines of a list's data end.
enum class LineEnds {
  // CR or CR LF, and a lone LF is a character of its title: the usual Windows file.
  kCr,
  // LF alone: data that hold LFs and no CR at all, as other systems write their text files.
  kLf,
};

// What a list's data are: the file's own bytes, or the titles a watchlist export's records gave.
enum class ListData { kFileBytes, kExportTitles };

// The titles of a data file, in file order.
//
// The list keeps the file's data as it was read, in one block, and each title as where it starts in
// that block: reading a data file of millions of lines moves its bytes once and costs little more
// than its own size, and a title's text is decoded only when it is asked for. The data is the
// list's own copy: a file changed on disk changes nothing until it is read again.
class TitleList {
 public:
  TitleList() = default;
  // What ReadTitleList assembles: the first `dataEnd` bytes of `data` are the data read (byte order
  // mark included, the Ctrl-Z that ended the data and what followed it excluded), `starts` where
  // each title starts in them. A title runs to the next title's start or `dataEnd`, without the
  // line end that closes it: CR or CR LF, or a lone LF in data whose lines end with LF.
  // An export's list holds its films' `facts` too, one a title.
  TitleList(MemoryBlock data, std::size_t dataEnd, TitleStarts starts, TextEncoding encoding,
            LineEnds lineEnds = LineEnds::kCr, ListData kind = ListData::kFileBytes,
            std::unique_ptr<ListFacts> facts = nullptr);

  // A list moved from is left empty.
  TitleList(TitleList&& other) noexcept;
  TitleList& operator=(TitleList&& other) noexcept;
  TitleList(const TitleList&) = delete;
  TitleList& operator=(const TitleList&) = delete;
  ~TitleList() = default;

  std::int32_t TitleCount() const { return static_cast<std::int32_t>(starts_.Count()); }
  bool IsEmpty() const { return starts_.Count() == 0; }
  TextEncoding Encoding() const { return encoding_; }
  // How the file's lines end: what a line written back into it should end with too.
  LineEnds LineEndStyle() const { return lineEnds_; }

  // The title's text decoded to UTF-16 (NUL characters kept as they are in the data).
  // Requires 0 <= index < TitleCount().
  std::u16string TitleText(std::int32_t index) const;
  // The title's bytes as the file holds them, in Encoding(), without its line end.
  // Requires 0 <= index < TitleCount().
  std::string_view TitleBytes(std::int32_t index) const;
  // Where the title starts in the data. Requires 0 <= index < TitleCount().
  std::size_t TitleStart(std::int32_t index) const {
    return starts_[static_cast<std::size_t>(index)];
  }

  // What the data are, and the data themselves: for kFileBytes, the file's bytes up to where its
  // data end (the byte order mark included), which a file still unchanged holds again.
  ListData DataKind() const { return kind_; }
  std::string_view DataBytes() const { return {Data(), dataEnd_}; }
  // What an export said of each of its films, one a title; nothing for a plain list.
  const ListFacts* Facts() const { return facts_.get(); }

  // Takes the title at `index` out of a list of the file's own bytes, with the bytes from
  // `cutStart` to `cutEnd` of the data: what reading the data less those bytes gives when they are
  // the title's line with a line end, and at least two titles stay (fewer may read otherwise: no
  // data at all is one empty title, and one line may lose the LF that told how lines end).
  // No memory is allocated: the data after the cut move down in place. Data without a byte order
  // mark that lose their last byte above 0x7F read as Windows-1252 from then on, as the reader
  // would read them.
  void TakeOut(std::int32_t index, std::size_t cutStart, std::size_t cutEnd);

  // The largest number of titles a list can count.
  static constexpr std::int32_t kMaxTitles = INT32_MAX;

 private:
  const char* Data() const { return reinterpret_cast<const char*>(data_.get()); }
  std::size_t LineEndLength(std::size_t start, std::size_t end) const;

  MemoryBlock data_;
  std::size_t dataEnd_ = 0;
  TitleStarts starts_;
  TextEncoding encoding_ = TextEncoding::Windows1252;
  LineEnds lineEnds_ = LineEnds::kCr;
  ListData kind_ = ListData::kFileBytes;
  std::unique_ptr<ListFacts> facts_;
};

}  // namespace zapotine
