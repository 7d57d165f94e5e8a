// The in-memory list of titles read from a data file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "titles/memory_block.h"

namespace zapotine {

// One line of the data file. `titre` is its text without the line end, in Windows-1252.
struct pointeur {
  std::string_view titre;
  pointeur* suivant = nullptr;
};

// A singly linked list of titles in file order.
//
// Records and their text live in a few large blocks owned by the list rather than in one heap
// block each: a data file of millions of lines then costs little more than its own size, and
// freeing the list releases a handful of blocks instead of walking (or recursing through) every
// record.
class TitleList {
 public:
  TitleList() = default;
  TitleList(TitleList&&) noexcept = default;
  TitleList& operator=(TitleList&&) noexcept = default;
  TitleList(const TitleList&) = delete;
  TitleList& operator=(const TitleList&) = delete;

  const pointeur* FirstTitle() const { return first_; }
  std::int32_t TitleCount() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }

  // Follows `suivant` index times from the first record. Requires 0 <= index < TitleCount().
  const pointeur& At(std::int32_t index) const;

  // Building a list, a record at a time: BeginTitle, then AppendToTitle as often as the bytes come.
  // The record is linked and counted at once, so a list whose reading stopped half-way still holds
  // every record begun so far.
  void BeginTitle();
  void AppendToTitle(std::string_view bytes);

  // The largest number of records a list can count.
  static constexpr std::int32_t kMaxTitles = INT32_MAX;

 private:
  char* ReserveText(std::size_t extra);
  char* TextAt(std::size_t offset) const;
  pointeur& NewRecord();

  // Blocks grow from small, for the usual list of a few hundred titles, to kLargeBlock.
  std::vector<MemoryBlock> recordBlocks_;
  std::size_t recordsInLastBlock_ = 0;
  std::size_t recordsPerBlock_ = 0;

  std::vector<MemoryBlock> textBlocks_;
  std::size_t textUsed_ = 0;
  std::size_t textCapacity_ = 0;

  pointeur* first_ = nullptr;
  pointeur* last_ = nullptr;
  std::int32_t count_ = 0;
};

}  // namespace zapotine
