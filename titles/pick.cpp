/*
 * Turns the time of day into a seed, scales one step of a linear congruential generator to an
 * index, and picks entries in rounds, without repeats until the round is used up. Draw turns the
 * seed into a rank among the entries not yet drawn; Select finds the entry at that rank and Flip
 * marks it. The bits, the tree of set-bit counts per block and the remaining count describe one
 * state and must change together. Edits to the list go through DrawnInRound and CarryOver, which
 * rebuild that state for the new size.
 */
#include "titles/pick.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <chrono>
#include <new>

namespace zapotine {

TimeOfDay SystemUtcClock::Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  // The system clock counts from a UTC midnight, so taking off the whole days leaves the time
  // since the last one. The cast to milliseconds makes subseconds() a count of milliseconds.
  const auto sinceMidnight = duration_cast<milliseconds>(now - floor<days>(now));
  const hh_mm_ss time{sinceMidnight};
  return {static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count())};
}

// The milliseconds since midnight: 01:02:03.004 gives 3723004.
std::uint32_t ClockSeed(const TimeOfDay& time) {
  return static_cast<std::uint32_t>(((time.hour * 60 + time.minute) * 60 + time.second) * 1000 +
                                    time.millisecond);
}

std::int32_t DrawIndex(std::uint32_t seed, std::int32_t count) {
  assert(count >= 1);
  const std::uint32_t next = seed * 134775813u + 1u;  // wraps modulo 2^32
  // The high half of the 64-bit product is next / 2^32 of count, so it stays below count. Seed 1
  // with count 100: next is 134775814, the product 13477581400, the index 3.
  const std::uint64_t scaled = std::uint64_t{next} * static_cast<std::uint64_t>(count);
  return static_cast<std::int32_t>(scaled >> 32);
}

}  // namespace zapotine

namespace zapotine {

void TitleRounds::StartAfresh() {
  // A zero count differs from what Draw accepts, so the next Draw resets the rest.
  count_ = 0;
  bits_ = {};
  tree_ = {};
  kept_ = {};
  keptBefore_ = {};
}

void TitleRounds::KeepOnly(std::int32_t count, std::vector<std::uint64_t> kept) {
  if (count < 1) {
    return;
  }
  if (static_cast<std::size_t>(count) != count_) {
    Reset(count);
  }
  const std::size_t blocks = tree_.size();
  // Missing words count as not kept and surplus ones are cut, so the loops over whole blocks stay
  // in range.
  kept.resize(bits_.size(), 0);
  // Past the last entry nothing is kept, so that every count stays within the list.
  if (count_ % 64 != 0) {
    kept[count_ / 64] &= (std::uint64_t{1} << (count_ % 64)) - 1;
  }
  const bool any = std::any_of(kept.begin(), kept.end(), [](std::uint64_t w) { return w != 0; });
  // A selection that holds no entry of the list means no selection: all entries take part, and a
  // draw still has something to find.
  if (!any) {
    kept_ = {};
    keptBefore_ = {};
  } else {
    // before[b] is the number of kept entries in the blocks ahead of b, so a difference gives the
    // count of a stretch and the last element the total.
    std::vector<std::uint32_t> before(blocks + 1, 0);
    for (std::size_t block = 0; block < blocks; ++block) {
      std::uint32_t inBlock = 0;
      for (std::size_t word = block * kWordsPerBlock; word < (block + 1) * kWordsPerBlock; ++word) {
        inBlock += static_cast<std::uint32_t>(std::popcount(kept[word]));
      }
      before[block + 1] = before[block] + inBlock;
    }
    kept_ = std::move(kept);
    keptBefore_ = std::move(before);
  }
  // The drawn bits may be unchanged, but the tree and remaining_ count kept entries alone.
  Recount();
}

std::size_t TitleRounds::KeptCount() const {
  return kept_.empty() ? count_ : keptBefore_.back();
}

void TitleRounds::Recount() {
  std::size_t notDrawn = 0;
  for (std::size_t block = 0; block < tree_.size(); ++block) {
    std::uint32_t set = 0;
    for (std::size_t word = block * kWordsPerBlock; word < (block + 1) * kWordsPerBlock; ++word) {
      // Bits past the last entry must be masked off, or they would count as not drawn whenever a
      // clear bit means that.
      const std::uint64_t keptBits =
          word * 64 < count_
              ? KeptWord(word) &
                    (count_ - word * 64 >= 64 ? ~std::uint64_t{0}
                                              : (std::uint64_t{1} << (count_ - word * 64)) - 1)
              : 0;
      const std::uint64_t drawn = drawnBit_ == 1 ? bits_[word] : ~bits_[word];
      set += static_cast<std::uint32_t>(std::popcount(bits_[word] & keptBits));
      notDrawn += static_cast<std::size_t>(std::popcount(~drawn & keptBits));
    }
    tree_[block] = set;
  }
  // Each node sums its own block and those of the nodes below it.
  for (std::size_t node = 1; node <= tree_.size(); ++node) {
    // Adding the lowest set bit gives the next node that covers this one: 6 leads to 8. Going
    // upwards, a node is complete before it is passed on.
    const std::size_t parent = node + (node & -node);
    if (parent <= tree_.size()) {
      tree_[parent - 1] += tree_[node - 1];
    }
  }
  remaining_ = static_cast<std::int32_t>(notDrawn);
}

void TitleRounds::Reset(std::int32_t count) {
  // Set before the allocations, which can throw; Draw and CarryOver then call StartAfresh, so that
  // the count does not outlive the failure.
  count_ = static_cast<std::size_t>(count);
  const std::size_t blocks = (count_ + (std::size_t{1} << kBlockShift) - 1) >> kBlockShift;
  bits_.assign(blocks * kWordsPerBlock, 0);
  tree_.assign(blocks, 0);
  drawnBit_ = 1;
  remaining_ = count;
  last_ = -1;
  kept_ = {};
  keptBefore_ = {};
}

// The entry must be a kept one, since the tree and remaining_ leave the others out. A second call
// undoes the first.
void TitleRounds::Flip(std::size_t entry) {
  const std::uint64_t mask = std::uint64_t{1} << (entry % 64);
  const bool wasSet = (bits_[entry / 64] & mask) != 0;
  bits_[entry / 64] ^= mask;
  for (std::size_t node = (entry >> kBlockShift) + 1; node <= tree_.size(); node += node & -node) {
    tree_[node - 1] = wasSet ? tree_[node - 1] - 1 : tree_[node - 1] + 1;
  }
  // Asked after the bit changed, so this is the entry's new state.
  remaining_ += Drawn(entry) ? -1 : 1;
}

// `firstBlock` must be `node` less its lowest set bit: the node then covers the blocks from there
// on, as Select's descent ensures.
std::size_t TitleRounds::NotDrawnIn(std::size_t node, std::size_t firstBlock) const {
  const std::size_t first = firstBlock << kBlockShift;
  const std::size_t end = std::min(count_, (firstBlock + (node & -node)) << kBlockShift);
  const std::size_t set = tree_[node - 1];
  const std::size_t kept = kept_.empty()
                               ? end - first
                               : keptBefore_[std::min(tree_.size(), firstBlock + (node & -node))] -
                                     keptBefore_[firstBlock];
  // Set bits are the drawn entries, or those not drawn once the meaning flipped.
  return drawnBit_ == 1 ? kept - set : set;
}

// `rank` counts from 0 and must be below remaining_: the word loop has no other end.
std::size_t TitleRounds::Select(std::size_t rank) const {
  // Down the tree: the last block whose blocks before it hold at most `rank` entries not drawn.
  std::size_t block = 0;
  for (std::size_t step = std::bit_floor(tree_.size()); step != 0; step >>= 1) {
    const std::size_t node = block + step;
    if (node > tree_.size()) {
      continue;
    }
    const std::size_t notDrawn = NotDrawnIn(node, block);
    if (notDrawn <= rank) {
      block = node;
      rank -= notDrawn;
    }
  }
  for (std::size_t word = block * kWordsPerBlock;; ++word) {
    std::uint64_t notDrawn = (drawnBit_ == 1 ? ~bits_[word] : bits_[word]) & KeptWord(word);
    const std::size_t first = word * 64;
    if (count_ - first < 64) {
      notDrawn &= (std::uint64_t{1} << (count_ - first)) - 1;
    }
    const auto inWord = static_cast<std::size_t>(std::popcount(notDrawn));
    if (rank >= inWord) {
      rank -= inWord;
      continue;
    }
    for (; rank != 0; --rank) {
      // Each step clears the lowest set bit: rank 2 in binary 10110 leaves 10000, so bit 4 is the
      // answer.
      notDrawn &= notDrawn - 1;
    }
    return first + static_cast<std::size_t>(std::countr_zero(notDrawn));
  }
}

std::int32_t TitleRounds::Draw(std::uint32_t seed, std::int32_t count) {
  assert(count >= 1);
  if (static_cast<std::size_t>(count) != count_) {
    try {
      Reset(count);
    } catch (const std::bad_alloc&) {
      // Without the memory to remember a round, draws are independent of each other.
      StartAfresh();
      return DrawIndex(seed, count);
    }
  }
  // A round is over: every entry is not drawn again, at once, by flipping what a bit means.
  const bool newRound = remaining_ == 0;
  if (newRound) {
    // The bits and the tree stay as they are; only their reading changes, so a new round costs no
    // pass over the list.
    drawnBit_ ^= 1;
    remaining_ = static_cast<std::int32_t>(KeptCount());
  }
  // The first entry of a new round is not the one on the screen.
  const bool keepOut =
      newRound && remaining_ >= 2 && last_ >= 0 && Kept(static_cast<std::size_t>(last_));
  if (keepOut) {
    // Marked as drawn just for this pick, which also lowers remaining_ before the rank is drawn
    // from it. With one entry left out of five, the rank is 0 to 3. The second flip lets it come
    // up later in the round.
    Flip(static_cast<std::size_t>(last_));
  }
  const std::size_t entry = Select(static_cast<std::size_t>(DrawIndex(seed, remaining_)));
  Flip(entry);
  if (keepOut) {
    Flip(static_cast<std::size_t>(last_));
  }
  last_ = static_cast<std::int64_t>(entry);
  return static_cast<std::int32_t>(entry);
}

std::vector<std::int32_t> TitleRounds::DrawnInRound() const {
  std::vector<std::int32_t> drawn;
  for (std::size_t word = 0; word * 64 < count_; ++word) {
    std::uint64_t bits = drawnBit_ == 1 ? bits_[word] : ~bits_[word];
    if (count_ - word * 64 < 64) {
      bits &= (std::uint64_t{1} << (count_ - word * 64)) - 1;
    }
    for (; bits != 0; bits &= bits - 1) {
      drawn.push_back(
          static_cast<std::int32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
    }
  }
  return drawn;
}

// `drawn` must hold each entry once at most, as a repeat would flip it back. Reset also drops the
// selection, so all entries count as kept here.
void TitleRounds::CarryOver(std::int32_t count, const std::vector<std::int32_t>& drawn,
                            std::int32_t last) {
  if (count < 1) {
    return StartAfresh();
  }
  try {
    Reset(count);
  } catch (const std::bad_alloc&) {
    return StartAfresh();
  }
  for (const std::int32_t entry : drawn) {
    Flip(static_cast<std::size_t>(entry));
  }
  last_ = last;
}

void TitleRounds::RemoveEntry(std::int32_t entry) {
  if (entry < 0 || static_cast<std::size_t>(entry) >= count_) {
    return;
  }
  std::vector<std::int32_t> drawn = DrawnInRound();
  // Erased before the shift, or the index would mark the entry that moves into its place. Removing
  // 3 turns 1, 3, 5 into 1, 4.
  std::erase(drawn, entry);
  for (std::int32_t& other : drawn) {
    other -= other > entry ? 1 : 0;
  }
  const std::int64_t last = last_ == entry ? -1 : last_ > entry ? last_ - 1 : last_;
  CarryOver(static_cast<std::int32_t>(count_) - 1, drawn, static_cast<std::int32_t>(last));
}

void TitleRounds::InsertEntry(std::int32_t entry, bool drawnAlready) {
  // An entry equal to the count is allowed and appends.
  if (count_ == 0 || entry < 0 || static_cast<std::size_t>(entry) > count_) {
    return;
  }
  std::vector<std::int32_t> drawn = DrawnInRound();
  for (std::int32_t& other : drawn) {
    other += other >= entry ? 1 : 0;
  }
  if (drawnAlready) {
    // Added after the shift, which would have moved it too. Inserting 3 into 1, 3, 5 gives 1, 4,
    // 6, then 3; CarryOver needs no order.
    drawn.push_back(entry);
  }
  std::int64_t last = last_ >= entry ? last_ + 1 : last_;
  if (last < 0 && drawnAlready) {
    last = entry;
  }
  CarryOver(static_cast<std::int32_t>(count_) + 1, drawn, static_cast<std::int32_t>(last));
}

}  // namespace zapotine
