#include "titles/title_list.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <utility>

#include "titles/utf16.h"

namespace zapotine {

namespace {

constexpr std::size_t kFirstEntries = 1024;

// Whether a byte is above 0x7F, eight bytes a step.
bool HasNonAscii(std::string_view bytes) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, 8);
    if ((word & kHighBits) != 0) {
      return true;
    }
  }
  return std::any_of(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

TitleStarts::TitleStarts(TitleStarts&& other) noexcept
    : blocks_(std::exchange(other.blocks_, {})),
      count_(std::exchange(other.count_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

TitleStarts& TitleStarts::operator=(TitleStarts&& other) noexcept {
  blocks_ = std::exchange(other.blocks_, {});
  count_ = std::exchange(other.count_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  return *this;
}

void TitleStarts::Grow() {
  if (capacity_ < kBlockEntries) {
    GrowFirstBlock(capacity_ == 0 ? kFirstEntries : capacity_ * 2);
    return;
  }
  // Reserving first: a failure then leaves the blocks as they were.
  blocks_.reserve(blocks_.size() + 1);
  blocks_.push_back(AllocateBlock(kBlockEntries * sizeof(std::size_t)));
  capacity_ += kBlockEntries;
}

void TitleStarts::Reserve(std::size_t count) {
  if (capacity_ < kBlockEntries && count > capacity_) {
    GrowFirstBlock(std::min(std::bit_ceil(count), kBlockEntries));
  }
}

void TitleStarts::GrowFirstBlock(std::size_t entries) {
  MemoryBlock block = AllocateBlock(entries * sizeof(std::size_t));
  if (count_ != 0) {
    std::memcpy(block.get(), blocks_.front().get(), count_ * sizeof(std::size_t));
  }
  if (blocks_.empty()) {
    blocks_.push_back(std::move(block));
  } else {
    blocks_.front() = std::move(block);
  }
  capacity_ = entries;
}

void TitleStarts::Remove(std::size_t index, std::size_t less) {
  for (std::size_t i = index; i + 1 < count_; ++i) {
    Block(i >> kBlockShift)[i & (kBlockEntries - 1)] = (*this)[i + 1] - less;
  }
  --count_;
}

TitleList::TitleList(MemoryBlock data, std::size_t dataEnd, TitleStarts starts,
                     TextEncoding encoding, LineEnds lineEnds, ListData kind,
                     std::unique_ptr<ListFacts> facts)
    : data_(std::move(data)),
      dataEnd_(dataEnd),
      starts_(std::move(starts)),
      encoding_(encoding),
      lineEnds_(lineEnds),
      kind_(kind),
      facts_(std::move(facts)) {}

TitleList::TitleList(TitleList&& other) noexcept
    : data_(std::move(other.data_)),
      dataEnd_(std::exchange(other.dataEnd_, 0)),
      starts_(std::move(other.starts_)),
      encoding_(std::exchange(other.encoding_, TextEncoding::Windows1252)),
      lineEnds_(std::exchange(other.lineEnds_, LineEnds::kCr)),
      kind_(std::exchange(other.kind_, ListData::kFileBytes)),
      facts_(std::move(other.facts_)) {}

TitleList& TitleList::operator=(TitleList&& other) noexcept {
  data_ = std::move(other.data_);
  dataEnd_ = std::exchange(other.dataEnd_, 0);
  starts_ = std::move(other.starts_);
  encoding_ = std::exchange(other.encoding_, TextEncoding::Windows1252);
  lineEnds_ = std::exchange(other.lineEnds_, LineEnds::kCr);
  kind_ = std::exchange(other.kind_, ListData::kFileBytes);
  facts_ = std::move(other.facts_);
  return *this;
}

void TitleList::TakeOut(std::int32_t index, std::size_t cutStart, std::size_t cutEnd) {
  assert(kind_ == ListData::kFileBytes && TitleCount() > 2 && index >= 0 && index < TitleCount());
  assert(cutStart <= cutEnd && cutEnd <= dataEnd_);
  // Data without a mark are UTF-8 by a byte above 0x7F: with the last of them gone, they read
  // as Windows-1252 (the same text, plain ASCII). Only a cut that takes such a byte can do that.
  const bool tookNonAscii = HasNonAscii(DataBytes().substr(cutStart, cutEnd - cutStart));
  std::memmove(data_.get() + cutStart, data_.get() + cutEnd, dataEnd_ - cutEnd);
  dataEnd_ -= cutEnd - cutStart;
  starts_.Remove(static_cast<std::size_t>(index), cutEnd - cutStart);
  const std::string_view data = DataBytes();
  if (tookNonAscii && encoding_ == TextEncoding::Utf8 && !data.starts_with("\xEF\xBB\xBF") &&
      !HasNonAscii(data)) {
    encoding_ = TextEncoding::Windows1252;
  }
}

std::u16string TitleList::TitleText(std::int32_t index) const {
  return DecodeText(TitleBytes(index), encoding_);
}

std::string_view TitleList::TitleBytes(std::int32_t index) const {
  assert(index >= 0 && index < TitleCount());
  const auto i = static_cast<std::size_t>(index);
  const std::size_t start = starts_[i];
  const std::size_t end = i + 1 < starts_.Count() ? starts_[i + 1] : dataEnd_;
  return {Data() + start, end - start - LineEndLength(start, end)};
}

// Every title but the last ends with its line end; the last one does when the data did. A title
// never holds a CR, so a CR, or a CR then an LF, at the end of the range is the line end; in data
// whose lines end with LF, a title never holds an LF either.
std::size_t TitleList::LineEndLength(std::size_t start, std::size_t end) const {
  const std::size_t unit = UnitSize(encoding_);
  const std::size_t length = end - start;
  if (length % unit != 0) {
    return 0;  // an odd last byte of UTF-16 data: no line end behind it
  }
  const auto characterBefore = [&](std::size_t position) -> char16_t {
    const char* const bytes = Data() + position - unit;
    switch (encoding_) {
      case TextEncoding::Utf16LittleEndian:
        return Utf16UnitAt</*kBigEndian=*/false>(bytes);
      case TextEncoding::Utf16BigEndian:
        return Utf16UnitAt</*kBigEndian=*/true>(bytes);
      default:
        return static_cast<unsigned char>(bytes[0]);
    }
  };
  if (lineEnds_ == LineEnds::kLf) {
    return length >= unit && characterBefore(end) == kLf ? unit : 0;
  }
  if (length >= unit && characterBefore(end) == kCr) {
    return unit;
  }
  if (length >= 2 * unit && characterBefore(end) == kLf && characterBefore(end - unit) == kCr) {
    return 2 * unit;
  }
  return 0;
}

}  // namespace zapotine
