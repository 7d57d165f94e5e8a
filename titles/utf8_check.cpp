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
  return __builtin_cpu_supports("avx2");
}

struct VectorResult {
  unsigned faults = 0;
  bool nonAscii = false;
};

constexpr std::size_t kBlock = 32;

// A table in both 128-bit halves of a register.
__attribute__((target("avx2"))) inline __m256i LoadTwice(const Table& table) {
  const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data()));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(half), half, 1);
}

// Thirty-two bytes at a time; `last` holds the stream's last three bytes before `bytes` and gets
// the last three of `bytes`. Each 128-bit half of a register looks its bytes up in the same tables.
__attribute__((target("avx2"))) VectorResult AddBlocks(const unsigned char* bytes,
                                                       std::size_t blocks,
                                                       unsigned char (&last)[3]) {
  const __m256i firstHigh = LoadTwice(kFirstHigh);
  const __m256i firstLow = LoadTwice(kFirstLow);
  const __m256i secondHigh = LoadTwice(kSecondHigh);
  const __m256i lowHalf = _mm256_set1_epi8(0x0F);
  const __m256i thirdByteBelow = _mm256_set1_epi8(0xE0 - 0x80);
  const __m256i fourthByteBelow = _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80));
  const __m256i topBit = _mm256_set1_epi8(static_cast<char>(0x80));
  // Bytes above these, in the last three places of a block, begin a sequence the block cuts.
  const __m256i unfinishedAbove =
      _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                       static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));

  __m256i previous = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, 0, static_cast<char>(last[2]),
                                      static_cast<char>(last[1]), static_cast<char>(last[0]));
  __m256i faults = _mm256_setzero_si256();
  __m256i highBits = _mm256_setzero_si256();
  for (std::size_t block = 0; block < blocks; ++block) {
    const __m256i input =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + block * kBlock));
    highBits = _mm256_or_si256(highBits, input);
    if (_mm256_movemask_epi8(input) == 0) {
      // All ASCII: the only possible fault is a sequence the block before left unfinished.
      faults = _mm256_or_si256(faults, _mm256_subs_epu8(previous, unfinishedAbove));
      previous = input;
      continue;
    }
    // The 32 bytes before each byte's place, from the end of `previous` on.
    const __m256i shifted = _mm256_permute2x128_si256(previous, input, 0x21);
    const __m256i oneBack = _mm256_alignr_epi8(input, shifted, 15);
    const __m256i twoBack = _mm256_alignr_epi8(input, shifted, 14);
    const __m256i threeBack = _mm256_alignr_epi8(input, shifted, 13);
    const __m256i byFirstHigh =
        _mm256_shuffle_epi8(firstHigh, _mm256_and_si256(_mm256_srli_epi16(oneBack, 4), lowHalf));
    const __m256i byFirstLow = _mm256_shuffle_epi8(firstLow, _mm256_and_si256(oneBack, lowHalf));
    const __m256i bySecondHigh =
        _mm256_shuffle_epi8(secondHigh, _mm256_and_si256(_mm256_srli_epi16(input, 4), lowHalf));
    const __m256i pairFaults =
        _mm256_and_si256(_mm256_and_si256(byFirstHigh, byFirstLow), bySecondHigh);
    // Saturating subtraction leaves the top bit set only from E0 (two back) or F0 (three back).
    const __m256i mustContinue =
        _mm256_and_si256(_mm256_or_si256(_mm256_subs_epu8(twoBack, thirdByteBelow),
                                         _mm256_subs_epu8(threeBack, fourthByteBelow)),
                         topBit);
    faults = _mm256_or_si256(faults, _mm256_xor_si256(pairFaults, mustContinue));
    previous = input;
  }
  // An unaligned store: 64-bit MinGW keeps the stack aligned to 16 bytes only, whatever a
  // 32-byte alignment asks for.
  unsigned char tail[kBlock];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(tail), previous);
  last[0] = tail[kBlock - 1];
  last[1] = tail[kBlock - 2];
  last[2] = tail[kBlock - 3];
  VectorResult result;
  result.faults = _mm256_testz_si256(faults, faults) == 0;
  result.nonAscii = _mm256_movemask_epi8(highBits) != 0;
  // The upper halves of the registers are cleared on the way out: left dirty, they would make
  // every later SSE instruction of the thread pay for a state change on many Intel processors,
  // and size-optimised builds do not clear them by themselves.
  _mm256_zeroupper();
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
  if (vectors_ && count >= kBlock) {
    const std::size_t blocks = count / kBlock;
    const VectorResult result = AddBlocks(data, blocks, last_);
    faults_ |= result.faults;
    nonAscii_ = nonAscii_ || result.nonAscii;
    data += blocks * kBlock;
    count -= blocks * kBlock;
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
