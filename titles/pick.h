// The random choice of a title.
//
// The generator is seeded afresh from the UTC time of day before every draw, and draws among the
// entries of the list not shown yet in this round: a choice depends only on the millisecond at
// which it is made and on what the run has shown since the list was loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zapotine {

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The source of the current UTC time of day; tests pin it.
class UtcClock {
 public:
  virtual ~UtcClock() = default;
  virtual TimeOfDay Now() = 0;
};

// The system clock.
class SystemUtcClock final : public UtcClock {
 public:
  TimeOfDay Now() override;
};

// Milliseconds since midnight: 0 to 86,399,999.
std::uint32_t ClockSeed(const TimeOfDay& time);

// One draw of the linear congruential generator from `seed`, scaled to 0 <= index < count.
// Requires count >= 1.
std::int32_t DrawIndex(std::uint32_t seed, std::int32_t count);

// Rounds through a list: no entry comes twice before every entry has come once. Then a new round
// begins, whose first entry is not the last one drawn (when there are two or more). Entries are
// the list's lines, a title written twice being two entries.
//
// One bit an entry says whether it was drawn in this round (what "drawn" means flips at each new
// round, so starting one costs nothing), and a Fenwick tree of the drawn counts of blocks of 512
// entries finds the k-th entry not drawn in a few steps.
class TitleRounds {
 public:
  // The entry the `seed` draws among those of a list of `count` entries not drawn in this round,
  // the high 32 bits of the generator's next number times how many there are. A list of another
  // size than the last one starts afresh. Requires count >= 1.
  std::int32_t Draw(std::uint32_t seed, std::int32_t count);

  // Forgets every draw: the next one starts a first round (a new list was loaded).
  void StartAfresh();

  // Draws only among the entries of a list of `count` whose bit is set in `kept` (bit i of word
  // i / 64 for entry i), from now on: a round is over once every entry kept was drawn, and what
  // was drawn in this round stays drawn. No bits, or none set, keep every entry. A list of another
  // size than the last one starts afresh first; any later change of the list keeps every entry
  // again, until this is called anew.
  void KeepOnly(std::int32_t count, std::vector<std::uint64_t> kept);

  // Entries kept not drawn yet in this round.
  std::int32_t Remaining() const { return remaining_; }

  // The entries drawn in this round, in the list's order, and the one drawn last (-1 before the
  // first draw): what a list read again carries over.
  std::vector<std::int32_t> DrawnInRound() const;
  std::int32_t LastDrawn() const { return static_cast<std::int32_t>(last_); }
  // Goes on with the round over a list of `count` entries read again: `drawn` (each below
  // `count`, none twice) count as drawn in it already, the others are still to come, and `last`
  // (-1 when none) is the entry on the screen, kept out of the first draw of the next round.
  void CarryOver(std::int32_t count, const std::vector<std::int32_t>& drawn, std::int32_t last);
  // The list lost its entry `entry`: the entries after it move up one, and every other entry
  // keeps whether it was drawn in this round. Before any draw, nothing is remembered to change.
  void RemoveEntry(std::int32_t entry);
  // An entry came into the list at `entry`, drawn in this round or not; the entries from there on
  // move down one, keeping theirs. An entry put back drawn is the one drawn last when none is.
  void InsertEntry(std::int32_t entry, bool drawn);

 private:
  static constexpr std::size_t kBlockShift = 9;  // 512 entries a block
  static constexpr std::size_t kWordsPerBlock = (std::size_t{1} << kBlockShift) / 64;

  void Reset(std::int32_t count);
  bool Drawn(std::size_t entry) const {
    return ((bits_[entry / 64] >> (entry % 64) & 1u) != 0) != (drawnBit_ == 0);
  }
  std::uint64_t KeptWord(std::size_t word) const {
    return kept_.empty() ? ~std::uint64_t{0} : kept_[word];
  }
  bool Kept(std::size_t entry) const { return (KeptWord(entry / 64) >> (entry % 64) & 1u) != 0; }
  std::size_t KeptCount() const;
  // The tree and the count remaining, from the bits and the entries kept.
  void Recount();
  // Flips the entry's bit: drawn becomes not drawn and the other way round. Only entries kept
  // are ever flipped while a choice holds: the tree counts only them.
  void Flip(std::size_t entry);
  // The `rank`-th entry not drawn (0 first), in the list's order. Requires rank < Remaining().
  std::size_t Select(std::size_t rank) const;
  // Entries not drawn among the blocks the tree's `node` (1-based) sums, from `firstBlock` on.
  std::size_t NotDrawnIn(std::size_t node, std::size_t firstBlock) const;

  std::size_t count_ = 0;
  std::int32_t remaining_ = 0;
  std::int64_t last_ = -1;  // the entry drawn last, -1 before the first draw
  std::uint64_t drawnBit_ = 1;
  std::vector<std::uint64_t> bits_;
  // tree_[i - 1] sums the set bits of entries kept in the lowbit(i) blocks up to block i - 1.
  std::vector<std::uint32_t> tree_;
  // The entries drawn among, a bit each; empty for all of them. keptBefore_[b]: how many are kept
  // in the blocks before block b.
  std::vector<std::uint64_t> kept_;
  std::vector<std::uint32_t> keptBefore_;
};

}  // namespace zapotine
