#include "titles/title_list.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <stdexcept>

namespace zapotine {

namespace {

constexpr std::size_t kRecordsPerBlock = 4096;
constexpr std::size_t kTextBlockSize = 256 * 1024;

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
  if (recordBlocks_.empty() || recordsInLastBlock_ == kRecordsPerBlock) {
    recordBlocks_.push_back(std::make_unique<pointeur[]>(kRecordsPerBlock));
    recordsInLastBlock_ = 0;
  }
  return recordBlocks_.back()[recordsInLastBlock_++];
}

void TitleList::BeginTitle() {
  if (count_ == kMaxTitles) {
    throw std::length_error("too many titles");
  }
  pointeur& record = NewRecord();
  record.titre = {};
  record.suivant = nullptr;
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
    return textBlocks_.back().get() + textUsed_;
  }
  if (extra > SIZE_MAX / 4 - titleLength) {
    throw std::bad_alloc();
  }
  const std::size_t needed = titleLength + extra;
  const std::size_t capacity = std::max(kTextBlockSize, needed * 2);
  auto block = std::make_unique<char[]>(capacity);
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
  last_->titre = {textBlocks_.back().get(), titleLength};
  return textBlocks_.back().get() + textUsed_;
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
