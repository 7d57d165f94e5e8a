#include "titles/utf8_check.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZAPOTINE_UTF8_VECTORS 1
#endif

namespace zapotine {

namespace {

// Every pair of neighbouring bytes is looked up in three tables, by the high and the low half of
// the first byte and the high half of the second; each table entry says which faults the pair may
// show, and a fault is real when all three agree. A continuation byte that must be the third or
// fourth of a sequence is found from the bytes two and three places back instead.
constexpr std::uint8_t kTooShort = 1 << 0;   // a lead byte followed by ASCII or another lead
constexpr std::uint8_t kTooLong = 1 << 1;    // ASCII followed by a continuation
constexpr std::uint8_t kOverlong3 = 1 << 2;  // E0 followed by 80-9F
constexpr std::uint8_t kTooLarge = 1 << 3;   // F4 followed by 90-BF, or F5-FF
constexpr std::uint8_t kSurrogate = 1 << 4;  // ED followed by A0-BF
constexpr std::uint8_t kOverlong2 = 1 << 5;  // C0 or C1
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
constexpr std::uint8_t kOverlong4 = 1 << 6;         // F0 followed by 80-8F
constexpr std::uint8_t kTwoContinuations = 1 << 7;  // fine only inside a 3- or 4-byte sequence
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoContinuations;

using Table = std::array<std::uint8_t, 16>;

constexpr Table kFirstHigh = {
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,  // ASCII
    kTwoContinuations,
    kTwoContinuations,
    kTwoContinuations,
    kTwoContinuations,                                   // 80-BF
    kTooShort | kOverlong2,                              // C0-CF
    kTooShort,                                           // D0-DF
    kTooShort | kOverlong3 | kSurrogate,                 // E0-EF
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4,  // F0-FF
};

constexpr Table kFirstLow = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,    // _0
    kCarry | kOverlong2,                              // _1
    kCarry,                                           // _2
    kCarry,                                           // _3
    kCarry | kTooLarge,                               // _4
    kCarry | kTooLarge | kTooLarge1000,               // _5
    kCarry | kTooLarge | kTooLarge1000,               // _6
    kCarry | kTooLarge | kTooLarge1000,               // _7
    kCarry | kTooLarge | kTooLarge1000,               // _8
    kCarry | kTooLarge | kTooLarge1000,               // _9
    kCarry | kTooLarge | kTooLarge1000,               // _A
    kCarry | kTooLarge | kTooLarge1000,               // _B
    kCarry | kTooLarge | kTooLarge1000,               // _C
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate,  // _D
    kCarry | kTooLarge | kTooLarge1000,               // _E
    kCarry | kTooLarge | kTooLarge1000,               // _F
};

constexpr Table kSecondHigh = {
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge1000 | kOverlong4,  // 80-8F
    kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge,                   // 90-9F
    kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,                   // A0-AF
    kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,                   // B0-BF
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,  // C0-FF
};

unsigned PairFaults(unsigned char first, unsigned char second) {
  return kFirstHigh[first >> 4] & kFirstLow[first & 0x0F] & kSecondHigh[second >> 4];
}

// 0x80 where a byte must continue a sequence begun two or three bytes before.
unsigned MustContinue(unsigned char twoBack, unsigned char threeBack) {
  return twoBack >= 0xE0 || threeBack >= 0xF0 ? 0x80 : 0;
}

#if defined(ZAPOTINE_UTF8_VECTORS)

bool HasVectors() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
}

struct VectorResult {
  unsigned faults = 0;
  bool nonAscii = false;
};

// Sixteen bytes at a time; `last` holds the stream's last three bytes before `bytes` and gets the
// last three of `bytes`.
__attribute__((target("ssse3"))) VectorResult AddBlocks(const unsigned char* bytes,
                                                        std::size_t blocks,
                                                        unsigned char (&last)[3]) {
  const __m128i firstHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirstHigh.data()));
  const __m128i firstLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirstLow.data()));
  const __m128i secondHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSecondHigh.data()));
  const __m128i lowHalf = _mm_set1_epi8(0x0F);
  // Bytes above these, in the last three places of a block, begin a sequence the block cuts.
  const __m128i unfinishedAbove =
      _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                    static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));

  __m128i previous =
      _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<char>(last[2]),
                    static_cast<char>(last[1]), static_cast<char>(last[0]));
  __m128i faults = _mm_setzero_si128();
  __m128i highBits = _mm_setzero_si128();
  for (std::size_t block = 0; block < blocks; ++block) {
    const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + block * 16));
    highBits = _mm_or_si128(highBits, input);
    if (_mm_movemask_epi8(input) == 0) {
      // All ASCII: the only possible fault is a sequence the block before left unfinished.
      faults = _mm_or_si128(faults, _mm_subs_epu8(previous, unfinishedAbove));
      previous = input;
      continue;
    }
    const __m128i oneBack = _mm_alignr_epi8(input, previous, 15);
    const __m128i byFirstHigh =
        _mm_shuffle_epi8(firstHigh, _mm_and_si128(_mm_srli_epi16(oneBack, 4), lowHalf));
    const __m128i byFirstLow = _mm_shuffle_epi8(firstLow, _mm_and_si128(oneBack, lowHalf));
    const __m128i bySecondHigh =
        _mm_shuffle_epi8(secondHigh, _mm_and_si128(_mm_srli_epi16(input, 4), lowHalf));
    const __m128i pairFaults = _mm_and_si128(_mm_and_si128(byFirstHigh, byFirstLow), bySecondHigh);
    // Saturating subtraction leaves the top bit set only from E0 (two back) or F0 (three back).
    const __m128i thirdByte =
        _mm_subs_epu8(_mm_alignr_epi8(input, previous, 14), _mm_set1_epi8(0xE0 - 0x80));
    const __m128i fourthByte = _mm_subs_epu8(_mm_alignr_epi8(input, previous, 13),
                                             _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m128i mustContinue =
        _mm_and_si128(_mm_or_si128(thirdByte, fourthByte), _mm_set1_epi8(static_cast<char>(0x80)));
    faults = _mm_or_si128(faults, _mm_xor_si128(pairFaults, mustContinue));
    previous = input;
  }
  alignas(16) unsigned char tail[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(tail), previous);
  last[0] = tail[15];
  last[1] = tail[14];
  last[2] = tail[13];
  VectorResult result;
  result.faults = _mm_movemask_epi8(_mm_cmpeq_epi8(faults, _mm_setzero_si128())) != 0xFFFF;
  result.nonAscii = _mm_movemask_epi8(highBits) != 0;
  return result;
}

#endif

}  // namespace

Utf8Check::Utf8Check(Method method) {
#if defined(ZAPOTINE_UTF8_VECTORS)
  static const bool hasVectors = HasVectors();
  vectors_ = method == Method::kFastest && hasVectors;
#else
  (void)method;
#endif
}

void Utf8Check::Add(std::string_view bytes) {
  if (faults_ != 0) {
    return;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t count = bytes.size();
#if defined(ZAPOTINE_UTF8_VECTORS)
  if (vectors_ && count >= 16) {
    const std::size_t blocks = count / 16;
    const VectorResult result = AddBlocks(data, blocks, last_);
    faults_ |= result.faults;
    nonAscii_ = nonAscii_ || result.nonAscii;
    data += blocks * 16;
    count -= blocks * 16;
  }
#endif
  AddByteByByte(data, count);
}

void Utf8Check::AddByteByByte(const unsigned char* bytes, std::size_t count) {
  unsigned faults = 0;
  unsigned highBits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char byte = bytes[i];
    faults |= PairFaults(last_[0], byte) ^ MustContinue(last_[1], last_[2]);
    highBits |= byte;
    last_[2] = last_[1];
    last_[1] = last_[0];
    last_[0] = byte;
  }
  faults_ |= faults;
  nonAscii_ = nonAscii_ || (highBits & 0x80) != 0;
}

bool Utf8Check::EndsWell() const {
  const bool unfinished = last_[0] >= 0xC0 || last_[1] >= 0xE0 || last_[2] >= 0xF0;
  return faults_ == 0 && !unfinished;
}

}  // namespace zapotine
