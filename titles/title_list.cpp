#include "titles/title_list.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace zapotine {

namespace {

constexpr std::size_t kFirstBlock = 16 * 1024;

std::size_t NextBlockSize(std::size_t previous) {
  return previous == 0 ? kFirstBlock : std::min(previous * 2, kLargeBlock);
}

}  // namespace

const pointeur& TitleList::At(std::int32_t index) const {
  assert(index >= 0 && index < count_);
  const pointeur* record = first_;
  for (std::int32_t i = 0; i < index; ++i) {
    record = record->suivant;
  }
  return *record;
}

pointeur& TitleList::NewRecord() {
  if (recordsInLastBlock_ == recordsPerBlock_) {
    const std::size_t size = NextBlockSize(recordsPerBlock_ * sizeof(pointeur));
    recordBlocks_.push_back(AllocateBlock(size));
    recordsPerBlock_ = size / sizeof(pointeur);
    recordsInLastBlock_ = 0;
  }
  auto* const records = reinterpret_cast<pointeur*>(recordBlocks_.back().get());
  return *std::construct_at(records + recordsInLastBlock_++);
}

void TitleList::BeginTitle() {
  if (count_ == kMaxTitles) {
    throw std::length_error("too many titles");
  }
  pointeur& record = NewRecord();
  if (last_ == nullptr) {
    first_ = &record;
  } else {
    last_->suivant = &record;
  }
  last_ = &record;
  ++count_;
}

// Returns room for `extra` more bytes right after the current title's text. A title always stays
// in one block, so when it outgrows the current block it moves to a fresh one; a block that held
// nothing but that title is released.
char* TitleList::ReserveText(std::size_t extra) {
  const std::size_t titleLength = last_->titre.size();
  if (textCapacity_ - textUsed_ >= extra) {
    return TextAt(textUsed_);
  }
  if (extra > SIZE_MAX / 4 - titleLength) {
    throw std::bad_alloc();
  }
  // A title longer than a large block gets a block of its own, with room to grow.
  const std::size_t needed = titleLength + extra;
  const std::size_t next = NextBlockSize(textCapacity_);
  const std::size_t capacity =
      needed <= next ? next : (needed * 2 + kLargeBlock - 1) / kLargeBlock * kLargeBlock;
  MemoryBlock block = AllocateBlock(capacity);
  if (titleLength != 0) {
    std::memcpy(block.get(), last_->titre.data(), titleLength);
  }
  const bool titleOwnsOldBlock = !textBlocks_.empty() && titleLength == textUsed_;
  if (titleOwnsOldBlock) {
    textBlocks_.back() = std::move(block);
  } else {
    textBlocks_.push_back(std::move(block));
  }
  textCapacity_ = capacity;
  textUsed_ = titleLength;
  last_->titre = {TextAt(0), titleLength};
  return TextAt(textUsed_);
}

char* TitleList::TextAt(std::size_t offset) const {
  return reinterpret_cast<char*>(textBlocks_.back().get()) + offset;
}

void TitleList::AppendToTitle(std::string_view bytes) {
  assert(last_ != nullptr);
  if (bytes.empty()) {
    return;
  }
  char* const end = ReserveText(bytes.size());
  std::memcpy(end, bytes.data(), bytes.size());
  textUsed_ += bytes.size();
  const char* const start = last_->titre.empty() ? end : last_->titre.data();
  last_->titre = {start, last_->titre.size() + bytes.size()};
}

}  // namespace zapotine
