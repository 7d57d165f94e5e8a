#include "titles/data_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "titles/utf8_check.h"

namespace zapotine {

namespace {

// Large enough that reading costs few calls, small enough that what was just read is still in the
// processor's cache when it is scanned for line ends.
constexpr std::size_t kReadSize = std::size_t{1} << 20;
// The first buffer for a file of unknown size, doubled as often as needed.
constexpr std::size_t kUnknownSizeBuffer = std::size_t{64} << 10;
constexpr std::size_t kPage = 4096;

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';
constexpr char16_t kCtrlZ = u'\x1A';

std::string Utf8Text(std::u8string_view text) {
  return {text.begin(), text.end()};
}

// Thrown when a file has more lines than the list may count.
struct TooManyLines {};

// The characters of Windows-1252 and UTF-8 data, one byte each: the line ends and the Ctrl-Z are
// the same bytes in both, and are never part of a longer UTF-8 sequence.
struct ByteUnits {
  static constexpr std::size_t kSize = 1;

  static bool Is(const char* at, char16_t character) {
    return static_cast<unsigned char>(*at) == character;
  }
  static const char* Find(const char* from, const char* to, char16_t character) {
    const void* found =
        std::memchr(from, static_cast<int>(character), static_cast<std::size_t>(to - from));
    return found != nullptr ? static_cast<const char*>(found) : to;
  }
};

template <bool kBigEndian>
struct Utf16Units {
  static constexpr std::size_t kSize = 2;

  static char16_t At(const char* at) {
    const auto first = static_cast<unsigned char>(at[0]);
    const auto second = static_cast<unsigned char>(at[1]);
    return static_cast<char16_t>(kBigEndian ? first << 8 | second : second << 8 | first);
  }
  static bool Is(const char* at, char16_t character) { return At(at) == character; }
  // Requires a whole number of units from `from` to `to`.
  static const char* Find(const char* from, const char* to, char16_t character) {
    for (; from != to; from += kSize) {
      if (At(from) == character) {
        return from;
      }
    }
    return to;
  }
};

// Bytes to ask for to hold `size` bytes: large buffers in whole huge pages (see AllocateBlock).
std::size_t BufferSizeFor(std::uint64_t size) {
  if (size > SIZE_MAX / 2) {
    throw std::bad_alloc();
  }
  const auto bytes = static_cast<std::size_t>(size);
  const std::size_t unit = bytes > kLargeBlock / 2 ? kLargeBlock : kPage;
  return (bytes + unit - 1) / unit * unit;
}

// Reads a data file into one buffer, finding the titles' starts piece by piece as the bytes come,
// while they are still in the processor's cache, and deciding the encoding on the way.
class Reader {
 public:
  Reader(DataFile& file, std::int32_t maxTitles)
      : file_(file), maxTitles_(static_cast<std::size_t>(std::max(maxTitles, 0))) {}

  // Reads the whole file, up to its end or its first Ctrl-Z.
  void ReadAll() {
    // One byte more than the file holds, so that the read that finds the end needs no new buffer.
    const std::uint64_t size = file_.SizeHint();
    Reserve(size == 0 ? kUnknownSizeBuffer : size + 1);
    while (!ctrlZ_) {
      if (filled_ == capacity_) {
        Reserve(std::uint64_t{capacity_} * 2);
      }
      const std::size_t count =
          file_.Read({Bytes() + filled_, std::min(capacity_ - filled_, kReadSize)});
      if (count == 0) {
        break;
      }
      filled_ += count;
      TakeNewBytes(/*atEnd=*/false);
    }
    Conclude();
  }

  // The titles of the data read so far; after a failure, as many as could be kept.
  TitleList TakeTitles() {
    try {
      Conclude();
    } catch (const std::bad_alloc&) {
      // Reporting the first failure matters more: the titles kept are those before this one.
    } catch (const TooManyLines&) {
    }
    const std::size_t end = cutAt_ ? *cutAt_ : ctrlZ_ ? *ctrlZ_ : filled_;
    return TitleList(std::move(buffer_), end, std::move(starts_), Encoding());
  }

 private:
  char* Bytes() { return reinterpret_cast<char*>(buffer_.get()); }

  // Makes room for `size` bytes, keeping those read so far.
  void Reserve(std::uint64_t size) {
    const std::size_t capacity = BufferSizeFor(size);
    if (capacity <= capacity_) {
      return;
    }
    MemoryBlock bigger = AllocateBlock(capacity);
    if (filled_ != 0) {
      std::memcpy(bigger.get(), buffer_.get(), filled_);
    }
    buffer_ = std::move(bigger);
    capacity_ = capacity;
  }

  // Looks at the bytes read since the last call; `atEnd` when no more will come.
  void TakeNewBytes(bool atEnd) {
    if (cutAt_) {
      return;
    }
    if (!mark_) {
      mark_ = FindByteOrderMark({Bytes(), filled_}, atEnd);
      if (!mark_) {
        return;
      }
      searched_ = checked_ = scanned_ = mark_->length;
      // The first title exists even when no data follows: an empty file holds one empty title.
      AddTitle(mark_->length);
    }
    switch (mark_->encoding) {
      case TextEncoding::Utf16LittleEndian:
        return TakeUnits<Utf16Units<false>>();
      case TextEncoding::Utf16BigEndian:
        return TakeUnits<Utf16Units<true>>();
      default:
        return TakeUnits<ByteUnits>();
    }
  }

  template <class Units>
  void TakeUnits() {
    const char* const bytes = Bytes();
    if (!ctrlZ_) {
      const std::size_t wholeUnits =
          searched_ + (filled_ - searched_) / Units::kSize * Units::kSize;
      const char* const ctrlZ = Units::Find(bytes + searched_, bytes + wholeUnits, kCtrlZ);
      searched_ = static_cast<std::size_t>(ctrlZ - bytes);
      if (searched_ != wholeUnits) {
        ctrlZ_ = searched_;
      }
    }
    if (mark_->length == 0) {
      utf8_.Add({bytes + checked_, searched_ - checked_});
      checked_ = searched_;
    }
    Scan<Units>(searched_);
  }

  // Finds the titles' starts up to `end`, a whole number of units.
  template <class Units>
  void Scan(std::size_t end) {
    const char* const bytes = Bytes();
    std::size_t position = scanned_;
    while (position < end) {
      if (lineEndPending_) {
        lineEndPending_ = false;
        if (Units::Is(bytes + position, kLf)) {
          position += Units::kSize;
          continue;
        }
      }
      if (!titleOpen_) {
        AddTitle(position);
      }
      const char* const cr = Units::Find(bytes + position, bytes + end, kCr);
      position = static_cast<std::size_t>(cr - bytes);
      if (position == end) {
        break;
      }
      position += Units::kSize;
      lineEndPending_ = true;
      titleOpen_ = false;
    }
    scanned_ = position;
  }

  // The end of the data: the last bytes, and an odd last byte of UTF-16 data, a character of its
  // own that opens a title if none is open.
  void Conclude() {
    TakeNewBytes(/*atEnd=*/true);
    if (cutAt_ || ctrlZ_ || scanned_ == filled_) {
      return;
    }
    if (!titleOpen_) {
      AddTitle(scanned_);
    }
    scanned_ = filled_;
  }

  void AddTitle(std::size_t start) {
    if (starts_.Count() == maxTitles_) {
      cutAt_ = start;
      throw TooManyLines();
    }
    try {
      starts_.Append(start);
    } catch (const std::bad_alloc&) {
      cutAt_ = start;
      throw;
    }
    titleOpen_ = true;
  }

  TextEncoding Encoding() const {
    if (!mark_ || mark_->length == 0) {
      return utf8_.EndsWell() && utf8_.SawNonAscii() ? TextEncoding::Utf8
                                                     : TextEncoding::Windows1252;
    }
    return mark_->encoding;
  }

  DataFile& file_;
  const std::size_t maxTitles_;

  MemoryBlock buffer_;
  std::size_t capacity_ = 0;
  std::size_t filled_ = 0;

  std::optional<ByteOrderMark> mark_;
  // Where the search for a Ctrl-Z goes on, and where it found one.
  std::size_t searched_ = 0;
  std::optional<std::size_t> ctrlZ_;
  // What the UTF-8 check has seen, when there is no mark.
  Utf8Check utf8_;
  std::size_t checked_ = 0;

  TitleStarts starts_;
  std::size_t scanned_ = 0;
  bool lineEndPending_ = false;  // a CR was the last unit scanned: an LF may follow
  bool titleOpen_ = false;       // the last title's start is in starts_
  // Where the first title that could not be kept starts: the kept data ends there.
  std::optional<std::size_t> cutAt_;
};

}  // namespace

void ReadTitleList(DataFile& file, TitleList& titles) {
  ReadTitleList(file, titles, TitleList::kMaxTitles);
}

void ReadTitleList(DataFile& file, TitleList& titles, std::int32_t maxTitles) {
  titles = TitleList();  // the old list goes first: the new one may need all the memory
  Reader reader(file, maxTitles);
  try {
    reader.ReadAll();
  } catch (const std::bad_alloc&) {
    titles = reader.TakeTitles();
    throw InOutError(Utf8Text(u8"Mémoire insuffisante pour lire tout le fichier de données"));
  } catch (const TooManyLines&) {
    titles = reader.TakeTitles();
    throw InOutError(Utf8Text(u8"Trop de lignes dans le fichier de données"));
  } catch (...) {
    titles = reader.TakeTitles();
    throw;
  }
  titles = reader.TakeTitles();
}

}  // namespace zapotine
