// Whether a stream of bytes is UTF-8, checked as the bytes arrive.
#pragma once

#include <cstddef>
#include <string_view>

#include "titles/text_encoding.h"

namespace zapotine {

// Checks that bytes given in pieces form well-formed UTF-8 (no overlong form, no surrogate, nothing
// above U+10FFFF). A sequence may be split anywhere between two pieces: the check carries it over.
//
// A data file without a byte order mark is checked while it is read, so the check must not slow the
// reading down: where the processor offers it (AVX2), 32 bytes are checked at once (the lookup
// method of Keiser and Lemire, "Validating UTF-8 in less than one instruction per byte", 2021);
// everywhere else byte by byte with the same tables, so both ways agree on every input.
class Utf8Check {
 public:
  enum class Method { kFastest, kByteByByte };

  explicit Utf8Check(Method method = Method::kFastest);

  // Checks the next bytes of the stream. Once a fault is found, further bytes are not looked at.
  void Add(std::string_view bytes);

  // True while no fault was found in the bytes so far. A sequence left unfinished by the last piece
  // is no fault yet: see EndsWell.
  bool NoFaultSoFar() const { return faults_ == 0; }
  // True when the bytes so far are UTF-8 and end with a whole character.
  bool EndsWell() const;
  // True when some byte so far was above 0x7F.
  bool SawNonAscii() const { return nonAscii_; }
  // True when this check takes 32 bytes at once: the fastest way, on a processor with AVX2.
  bool UsesVectors() const { return vectors_; }

  // What data without a byte order mark are, once these were all their bytes: UTF-8 when they
  // are well-formed UTF-8 with at least one byte above 0x7F, Windows-1252 otherwise (plain ASCII
  // reads the same either way).
  TextEncoding UnmarkedEncoding() const {
    return EndsWell() && SawNonAscii() ? TextEncoding::Utf8 : TextEncoding::Windows1252;
  }

 private:
  void AddByteByByte(const unsigned char* bytes, std::size_t count);

  bool vectors_ = false;
  // The last three bytes of the stream, the newest first: what a sequence split between two pieces
  // needs from the piece before.
  unsigned char last_[3] = {};
  unsigned faults_ = 0;
  bool nonAscii_ = false;
};

}  // namespace zapotine
