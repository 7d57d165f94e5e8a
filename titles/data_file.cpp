#include "titles/data_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>

#include "titles/utf16.h"
#include "titles/utf8_check.h"
#include "titles/watchlist_csv.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zapotine {

namespace {

// Large enough that reading costs few calls, small enough that what was just read is still in the
// processor's cache when it is scanned for line ends.
constexpr std::size_t kReadSize = std::size_t{1} << 20;
// The bytes scanned for line ends before they are checked for UTF-8 (a multiple of both units).
constexpr std::size_t kScanStep = std::size_t{32} << 10;
// The first buffer for a file of unknown size, doubled as often as needed.
constexpr std::size_t kUnknownSizeBuffer = std::size_t{64} << 10;
constexpr std::size_t kPage = 4096;
// Room for the titles' starts is made for a line of this many bytes on average, at first.
constexpr std::uint64_t kShortLine = 16;

constexpr char16_t kCtrlZ = u'\x1A';

// Thrown when a file has more lines than the list may count.
struct TooManyLines {};

// The characters of Windows-1252 and UTF-8 data, one byte each: the line ends and the Ctrl-Z are
// the same bytes in both, and are never part of a longer UTF-8 sequence.
struct ByteUnits {
  static constexpr std::size_t kSize = 1;

  static bool Is(const char* at, char16_t character) {
    return static_cast<unsigned char>(*at) == character;
  }
  // The first CR or Ctrl-Z from `from` on, and the first LF too when `kLfToo`, or `to`. Lines are
  // short: sixteen bytes at a time and inline, where a call to memchr for each line would cost
  // more than the search.
  template <bool kLfToo>
  static const char* FindLineEndOrCtrlZ(const char* from, const char* to) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i ctrlZ = _mm_set1_epi8('\x1A');
    for (; to - from >= 16; from += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      __m128i wanted = _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, ctrlZ));
      if constexpr (kLfToo) {
        wanted = _mm_or_si128(wanted, _mm_cmpeq_epi8(bytes, lf));
      }
      const int found = _mm_movemask_epi8(wanted);
      if (found != 0) {
        return from + std::countr_zero(static_cast<unsigned>(found));
      }
    }
#endif
    for (; from != to; ++from) {
      if (*from == '\r' || *from == '\x1A' || (kLfToo && *from == '\n')) {
        return from;
      }
    }
    return to;
  }
};

template <bool kBigEndian>
struct Utf16Units {
  static constexpr std::size_t kSize = 2;

  static char16_t At(const char* at) { return Utf16UnitAt<kBigEndian>(at); }
  static bool Is(const char* at, char16_t character) { return At(at) == character; }
  // Requires a whole number of units from `from` to `to`.
  template <bool kLfToo>
  static const char* FindLineEndOrCtrlZ(const char* from, const char* to) {
    for (; from != to; from += kSize) {
      const char16_t unit = At(from);
      if (unit == kCr || unit == kCtrlZ || (kLfToo && unit == kLf)) {
        return from;
      }
    }
    return to;
  }
};

#if defined(__SSE2__)
constexpr std::size_t kChunk = 64;

struct ChunkMasks {
  std::uint64_t lineEnds = 0;
  std::uint64_t stops = 0;  // what the chunks leave to the line by line way
};

// Where the line ends and the stops are among the 64 bytes at `chunk`, a bit for each byte: the
// CRs and the Ctrl-Zs, or with `kLfLines` the LFs, and the CRs and Ctrl-Zs alike.
template <bool kLfLines>
ChunkMasks MasksOf(const char* chunk) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i ctrlZ = _mm_set1_epi8('\x1A');
  ChunkMasks masks;
  for (std::size_t i = 0; i < kChunk / 16; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 16 * i));
    const __m128i crs = _mm_cmpeq_epi8(bytes, cr);
    const __m128i ctrlZs = _mm_cmpeq_epi8(bytes, ctrlZ);
    const __m128i lineEnds = kLfLines ? _mm_cmpeq_epi8(bytes, lf) : crs;
    const __m128i stops = kLfLines ? _mm_or_si128(crs, ctrlZs) : ctrlZs;
    const auto lineEndBits = static_cast<unsigned>(_mm_movemask_epi8(lineEnds));
    const auto stopBits = static_cast<unsigned>(_mm_movemask_epi8(stops));
    masks.lineEnds |= std::uint64_t{lineEndBits} << (16 * i);
    masks.stops |= std::uint64_t{stopBits} << (16 * i);
  }
  return masks;
}
#endif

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
//
// Whether the lines end with LF is known only at the end of the data, when no CR came: until the
// first CR, the starts kept are those of lines ended by LF. The first CR drops them all but the
// first title's, which it ends, and from there on lines end at CRs; before it, the LFs were
// characters of that first title. Most files with CRs have one on their first line, so the
// guess costs them nothing, and one pass serves both kinds.
class Reader final : private CsvTitleSink {
 public:
  Reader(DataFile& file, std::int32_t maxTitles)
      : file_(file), maxTitles_(static_cast<std::size_t>(std::max(maxTitles, 0))) {}

  // Reads the whole file, up to its end or its first Ctrl-Z.
  void ReadAll() {
    // One byte more than the file holds, so that the read that finds the end needs no new buffer.
    const std::uint64_t size = file_.SizeHint();
    Reserve(size == 0 ? kUnknownSizeBuffer : std::max(size, size + 1));
    starts_.Reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size / kShortLine, SIZE_MAX)));
    while (!ctrlZ_) {
      if (filled_ == capacity_) {
        Reserve(std::max<std::uint64_t>(std::uint64_t{capacity_} * 2, kUnknownSizeBuffer));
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
    const std::size_t end = cutAt_   ? *cutAt_
                            : csv_   ? csv_->TitlesEnd()
                            : ctrlZ_ ? *ctrlZ_
                                     : filled_;
    const LineEnds lineEnds = !csv_ && !crFound_ && lfFound_ ? LineEnds::kLf : LineEnds::kCr;
    if (facts_) {
      try {
        // A film whose facts could not be kept, or a title of no film row, says nothing.
        facts_->Resize(starts_.Count());
      } catch (const std::bad_alloc&) {
        facts_.reset();
      }
    }
    return TitleList(std::move(buffer_), end, std::move(starts_), Encoding(), lineEnds,
                     csv_ ? ListData::kExportTitles : ListData::kFileBytes, std::move(facts_));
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
    if (cutAt_ || ctrlZ_) {
      return;
    }
    if (!mark_) {
      mark_ = FindByteOrderMark({Bytes(), filled_}, atEnd);
      if (!mark_) {
        return;
      }
      scanned_ = mark_->length;
      // The first title exists even when no data follows: an empty file holds one empty title.
      AddTitle(mark_->length);
    }
    if (!exportDecided_) {
      const CsvHeaderVerdict verdict = WatchlistCsv::Recognise(Bytes(), mark_->length, filled_,
                                                               CsvUnitsOf(mark_->encoding), atEnd);
      if (verdict.kind == CsvHeaderVerdict::kNeedMore) {
        return;
      }
      exportDecided_ = true;
      if (verdict.kind == CsvHeaderVerdict::kExport) {
        csv_.emplace(Bytes(), mark_->length, verdict.rowsStart);
        facts_ = std::make_unique<ListFacts>();
        // As many as the titles' starts were made room for; memory no film touches costs nothing.
        try {
          facts_->Reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
              file_.SizeHint() / kShortLine, SIZE_MAX / sizeof(FilmFacts))));
        } catch (const std::bad_alloc&) {
          // The facts then grow as the films come.
        }
        csv_->ReadFactsInto(facts_.get());
      }
    }
    if (csv_) {
      return TakeCsv(atEnd);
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
    const std::size_t end = scanned_ + (filled_ - scanned_) / Units::kSize * Units::kSize;
    // In steps small enough that the UTF-8 check finds in the processor's nearest caches the
    // bytes the scan has just looked at.
    while (scanned_ < end && !ctrlZ_) {
      const std::size_t scannedBefore = scanned_;
      Scan<Units>(std::min(end, scanned_ + kScanStep));
      if (mark_->length == 0) {
        // Up to the Ctrl-Z, where the data end, once the scan found it.
        utf8_.Add({Bytes() + scannedBefore, scanned_ - scannedBefore});
      }
    }
  }

  // The rows of a watchlist export, parsed in the same steps as a plain file's lines; the UTF-8
  // check runs just ahead of the parse, which writes the titles over bytes already checked.
  void TakeCsv(bool atEnd) {
    const std::size_t unit = UnitSize(mark_->encoding);
    const std::size_t end = filled_ - (filled_ - csv_->Position()) % unit;
    while (csv_->Position() < end && !ctrlZ_) {
      const std::size_t step = std::min(end, csv_->Position() + kScanStep);
      CheckUtf8UpTo(step);
      if (csv_->Parse(Bytes(), step, *this)) {
        ctrlZ_ = csv_->Position();
      }
    }
    CheckUtf8UpTo(end);
    if ((atEnd || ctrlZ_) && !csvFinished_) {
      csvFinished_ = true;
      csv_->Finish(Bytes(), *this);
    }
  }

  // Checks the data without a byte order mark up to `to` or the first Ctrl-Z, where it ends.
  void CheckUtf8UpTo(std::size_t to) {
    if (mark_->length != 0 || utf8Ended_ || to <= utf8Checked_) {
      return;
    }
    const char* const from = Bytes() + utf8Checked_;
    const auto* ctrlZ = static_cast<const char*>(std::memchr(from, '\x1A', to - utf8Checked_));
    const std::size_t stop = ctrlZ != nullptr ? static_cast<std::size_t>(ctrlZ - Bytes()) : to;
    utf8_.Add({from, stop - utf8Checked_});
    utf8Checked_ = stop;
    utf8Ended_ = ctrlZ != nullptr;
  }

  // CsvTitleSink: the first title's start was kept when the data began.
  void BeginTitle(std::size_t start) override {
    if (csvTitles_++ != 0) {
      AddTitle(start);
    }
  }

  // Finds the titles' starts and the Ctrl-Z up to `end`, a whole number of units.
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
        if (Units::Is(bytes + position, kCtrlZ)) {
          ctrlZ_ = position;
          break;
        }
        OpenTitle(position);
      }
      // Past a line the list could not count, only a CR matters: it makes the lines fewer.
      const bool lfEndsLines = !crFound_ && !lfCut_;
#if defined(__SSE2__)
      if constexpr (std::is_same_v<Units, ByteUnits>) {
        if (lfEndsLines) {
          position = ScanChunks</*kLfLines=*/true>(position, end);
        } else if (crFound_) {
          position = ScanChunks</*kLfLines=*/false>(position, end);
        }
      }
#endif
      const char* const found =
          lfEndsLines ? Units::template FindLineEndOrCtrlZ<true>(bytes + position, bytes + end)
                      : Units::template FindLineEndOrCtrlZ<false>(bytes + position, bytes + end);
      position = static_cast<std::size_t>(found - bytes);
      if (position == end) {
        break;
      }
      if (Units::Is(found, kCtrlZ)) {
        // A title the chunks began right at the Ctrl-Z is none: the data ended before it.
        if (starts_.Count() > 1 && starts_.Last() == position) {
          starts_.RemoveLast();
        }
        ctrlZ_ = position;
        break;
      }
      position += Units::kSize;
      titleOpen_ = false;
      if (Units::Is(found, kLf)) {
        lfFound_ = true;
        continue;
      }
      if (!crFound_) {
        TakeCrLineEnds();
      }
      lineEndPending_ = true;
    }
    scanned_ = position;
  }

  // The first CR of the data: lines end at CRs, and the first one ends here.
  void TakeCrLineEnds() {
    crFound_ = true;
    lfCut_.reset();
    starts_.KeepFirst(1);
  }

#if defined(__SSE2__)
  // With a title open, the lines of whole chunks of 64 bytes holding no Ctrl-Z: their line ends
  // (CRs, or LFs in `kLfLines`) come from one bit mask a chunk, and their starts are written four
  // at a time without a branch for each, which matters for a few million short lines. Returns
  // where the chunks scanned end; the titles there are open.
  template <bool kLfLines>
  std::size_t ScanChunks(std::size_t position, std::size_t end) {
    const char* const bytes = Bytes();
    // The byte after a CR and the one after its LF are looked at, and both must lie before `end`.
    while (end - position >= kChunk + 2) {
      const ChunkMasks masks = MasksOf<kLfLines>(bytes + position);
      // A Ctrl-Z, or in LF lines the first CR, which changes the rule.
      if (masks.stops != 0) {
        break;
      }
      std::uint64_t ends = masks.lineEnds;
      if constexpr (kLfLines) {
        lfFound_ = lfFound_ || ends != 0;
      }
      const auto count = static_cast<std::size_t>(std::popcount(ends));
      if (maxTitles_ - starts_.Count() < count) {
        break;  // the line by line way stops at the exact title
      }
      std::size_t* const room = count <= 4 ? starts_.Room(4) : nullptr;
      if (room != nullptr) {
        // Past the last line end, countr_zero gives 64: harmless starts that are not counted.
        for (std::size_t i = 0; i < 4; ++i) {
          room[i] = StartAfter<kLfLines>(
              bytes, position + static_cast<std::size_t>(std::countr_zero(ends)));
          ends &= ends - 1;
        }
        starts_.Commit(count);
      } else {
        for (; ends != 0; ends &= ends - 1) {
          AddTitle(StartAfter<kLfLines>(
              bytes, position + static_cast<std::size_t>(std::countr_zero(ends))));
        }
      }
      position += kChunk;
    }
    return position;
  }

  // Where the line after the line end at `lineEnd` starts: past the LF of a CR LF.
  template <bool kLfLines>
  static std::size_t StartAfter(const char* bytes, std::size_t lineEnd) {
    if constexpr (kLfLines) {
      return lineEnd + 1;
    }
    return lineEnd + 1 + (bytes[lineEnd + 1] == '\n' ? 1 : 0);
  }
#endif

  // The end of the data: the last bytes, and an odd last byte of UTF-16 data, a character of its
  // own that opens a title if none is open. Lines ended by LF that the list could not count are
  // too many only now that no CR came to end them otherwise.
  void Conclude() {
    TakeNewBytes(/*atEnd=*/true);
    if (!csv_ && !cutAt_ && !ctrlZ_ && scanned_ != filled_) {
      if (!titleOpen_) {
        OpenTitle(scanned_);
      }
      scanned_ = filled_;
    }
    if (lfCut_ && !cutAt_) {
      cutAt_ = lfCut_;
      throw TooManyLines();
    }
  }

  // A title begins at `start`. Before any CR, one more than the list may count may still be no
  // title at all: a CR further on would make the LFs characters.
  void OpenTitle(std::size_t start) {
    if (!crFound_ && starts_.Count() == maxTitles_) {
      if (!lfCut_) {
        lfCut_ = start;
      }
      titleOpen_ = true;
      return;
    }
    AddTitle(start);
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
      return utf8_.UnmarkedEncoding();
    }
    return mark_->encoding;
  }

  DataFile& file_;
  const std::size_t maxTitles_;

  MemoryBlock buffer_;
  std::size_t capacity_ = 0;
  std::size_t filled_ = 0;

  std::optional<ByteOrderMark> mark_;
  // The UTF-8 check of the data scanned, when there is no mark.
  Utf8Check utf8_;

  TitleStarts starts_;
  std::size_t scanned_ = 0;
  std::optional<std::size_t> ctrlZ_;  // where the data end, once a Ctrl-Z was found
  bool lineEndPending_ = false;       // a CR was the last unit scanned: an LF may follow
  bool titleOpen_ = false;            // the last title's start is in starts_
  bool crFound_ = false;              // lines end at CRs from the first one on
  bool lfFound_ = false;              // before it, an LF ended a line
  // Before any CR, where the first line ended by LF that the list could not count starts.
  std::optional<std::size_t> lfCut_;
  // Where the first title that could not be kept starts: the kept data ends there.
  std::optional<std::size_t> cutAt_;

  // Whether the first line was looked at, and the export it announced.
  bool exportDecided_ = false;
  std::optional<WatchlistCsv> csv_;
  std::unique_ptr<ListFacts> facts_;
  bool csvFinished_ = false;
  std::size_t csvTitles_ = 0;
  std::size_t utf8Checked_ = 0;
  bool utf8Ended_ = false;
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
    throw ListTooLargeError(std::string(kOutOfMemoryMessage));
  } catch (const TooManyLines&) {
    titles = reader.TakeTitles();
    throw ListTooLargeError("Trop de lignes dans le fichier de données");
  } catch (...) {
    titles = reader.TakeTitles();
    throw;
  }
  titles = reader.TakeTitles();
}

}  // namespace zapotine
