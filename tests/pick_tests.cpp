#include <doctest/doctest.h>

#include <algorithm>
#include <vector>
#include "fakes.h"

#include "titles/pick.h"

using namespace zapotine;
using namespace zapotine::testing;

TEST_CASE("the seed is the UTC time of day in milliseconds") {
  CHECK(ClockSeed({0, 0, 0, 0}) == 0u);
  CHECK(ClockSeed({0, 0, 1, 5}) == 1005u);
  CHECK(ClockSeed({12, 34, 56, 789}) == 45'296'789u);
  CHECK(ClockSeed({23, 59, 59, 999}) == 86'399'999u);
}

TEST_CASE("the index drawn from a pinned clock") {
  struct Case {
    TimeOfDay time;
    std::int32_t count;
    std::int32_t index;
  };
  // Worked out by hand from seed' = seed * 134775813 + 1 (mod 2^32), index = (seed' * count) >> 32.
  const Case cases[] = {
      {{0, 0, 0, 0}, 10, 0},                          // seed' = 1
      {{0, 0, 0, 1}, 10, 0},                          // seed' = 134775814
      {{12, 34, 56, 789}, 1000, 488},                 // seed' = 2099557098
      {{23, 59, 59, 999}, 7, 5},                      // seed' = 3106359292
      {{23, 59, 59, 999}, INT32_MAX, 1'553'179'645},  // the largest list
      {{6, 0, 0, 0}, 3, 2},                           // seed' = 2957767425
      {{18, 30, 15, 250}, 1'000'000, 500'772},        // seed' = 2150801179
      {{9, 5, 3, 7}, 1, 0},
  };
  for (const Case& c : cases) {
    CAPTURE(c.count);
    CAPTURE(c.time.hour);
    CHECK(DrawIndex(ClockSeed(c.time), c.count) == c.index);
  }
}

TEST_CASE("every millisecond of the day draws an index inside the list") {
  for (std::uint32_t seed = 0; seed < 86'400'000; seed += 9973) {
    for (const std::int32_t count : {1, 2, 3, 1000, INT32_MAX}) {
      const std::int32_t index = DrawIndex(seed, count);
      REQUIRE(index >= 0);
      REQUIRE(index < count);
    }
  }
}

namespace {

// Rounds worked out the plain way: the entries not drawn, in order, and the draw's index among
// them.
class ModelRounds {
 public:
  explicit ModelRounds(std::int32_t count) : count_(count) {}
  std::int32_t Draw(std::uint32_t seed) {
    if (notDrawn_.empty()) {
      for (std::int32_t entry = 0; entry < count_; ++entry) {
        if (entry != last_ || count_ == 1) {
          notDrawn_.push_back(entry);
        }
      }
      const std::int32_t entry = Take(seed);
      if (last_ >= 0 && count_ >= 2) {
        notDrawn_.insert(std::lower_bound(notDrawn_.begin(), notDrawn_.end(), last_), last_);
      }
      return last_ = entry;
    }
    return last_ = Take(seed);
  }

 private:
  std::int32_t Take(std::uint32_t seed) {
    const auto at =
        notDrawn_.begin() + DrawIndex(seed, static_cast<std::int32_t>(notDrawn_.size()));
    const std::int32_t entry = *at;
    notDrawn_.erase(at);
    return entry;
  }
  std::int32_t count_;
  std::int32_t last_ = -1;
  std::vector<std::int32_t> notDrawn_;
};

}  // namespace

TEST_CASE("rounds: the draws of a pinned clock") {
  // Seed 0 draws index 0 of any count, seed 86,399,999 the last index of 2 or 3 (worked out by
  // hand from the draws above).
  constexpr std::uint32_t kFirst = 0;
  constexpr std::uint32_t kLast = 86'399'999;
  struct Case {
    const char* name;
    std::int32_t count;
    // One a draw: a rule shows only where another seed would have drawn otherwise.
    std::vector<std::uint32_t> seeds;
    std::vector<std::int32_t> entries;
  };
  const Case cases[] = {
      {"the same millisecond walks the list, round after round",
       3,
       {kFirst, kFirst, kFirst, kFirst, kFirst, kFirst},
       {0, 1, 2, 0, 1, 2}},
      {"the last index each time",
       3,
       {kLast, kLast, kLast, kLast, kLast, kLast},
       {2, 1, 0, 2, 1, 0}},
      // The last index of the whole list would be the title on the screen.
      {"a new round never starts with the title on the screen",
       2,
       {kFirst, kFirst, kLast, kLast, kLast},
       {0, 1, 0, 1, 0}},
      // Left out of the new round's first draw only: the last index after it is that title.
      {"the title on the screen comes back in the new round after its first draw",
       3,
       {kFirst, kFirst, kFirst, kLast, kLast, kFirst},
       {0, 1, 2, 1, 2, 0}},
      {"a one-entry list", 1, {kLast, kFirst, kLast}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    CAPTURE(c.name);
    TitleRounds rounds;
    std::vector<std::int32_t> drawn;
    for (const std::uint32_t seed : c.seeds) {
      drawn.push_back(rounds.Draw(seed, c.count));
    }
    CHECK(drawn == c.entries);
  }
}

TEST_CASE("rounds: the same entries as the plain way, across blocks and rounds") {
  for (const std::int32_t count : {1, 2, 3, 63, 64, 65, 511, 512, 513, 1025, 4097}) {
    CAPTURE(count);
    TitleRounds rounds;
    ModelRounds model(count);
    std::uint32_t seed = 12345;
    std::vector<int> timesDrawn(static_cast<std::size_t>(count), 0);
    std::int32_t previous = -1;
    const std::int32_t draws = count * 3 + 1;
    for (std::int32_t i = 0; i < draws; ++i) {
      seed = seed * 2654435761u + 7;
      const std::int32_t entry = rounds.Draw(seed % 86'400'000, count);
      REQUIRE(entry == model.Draw(seed % 86'400'000));
      ++timesDrawn[static_cast<std::size_t>(entry)];
      // Within a round, no entry twice; between two rounds, never the same entry twice in a row.
      if (count >= 2) {
        REQUIRE(entry != previous);
      }
      REQUIRE(timesDrawn[static_cast<std::size_t>(entry)] == i / count + 1);
      REQUIRE(rounds.Remaining() == count - 1 - i % count);
      previous = entry;
    }
  }
}

TEST_CASE("rounds: a new list, or a list of another size, starts afresh") {
  TitleRounds rounds;
  CHECK(rounds.Draw(0, 3) == 0);
  CHECK(rounds.Draw(0, 3) == 1);
  rounds.StartAfresh();
  CHECK(rounds.Draw(0, 3) == 0);
  CHECK(rounds.Remaining() == 2);
  CHECK(rounds.Draw(0, 4) == 0);
  CHECK(rounds.Remaining() == 3);
}

TEST_CASE("a title written twice comes twice a round, and a new list forgets what was shown") {
  FixedClock clock;  // midnight: seed 0 takes the first title not shown
  RecordingView view;
  Reveal reveal(view, clock);
  // Side by side: merged into one entry, the second "A" would wait for the next round.
  const TitleList twice = ListOf("A\rA\rB");
  std::vector<std::u16string> picked;
  for (int i = 0; i < 3; ++i) {
    reveal.PickTitle(twice);
    picked.emplace_back(reveal.PendingText());
  }
  CHECK(picked == std::vector<std::u16string>{u"A", u"A", u"B"});
  const TitleList again = ListOf("C\rD\rE");
  reveal.StartAfresh();
  reveal.PickTitle(again);
  CHECK(reveal.PendingText() == u"C");
  reveal.PickTitle(again);
  CHECK(reveal.PendingText() == u"D");
  // Loaded again: the round starts over at the first entry.
  reveal.StartAfresh();
  reveal.PickTitle(again);
  CHECK(reveal.PendingText() == u"C");
}

TEST_CASE("rounds: a round carried over to a list read again goes on from where it was") {
  for (const std::int32_t count : {3, 64, 65, 513, 1025}) {
    CAPTURE(count);
    TitleRounds rounds;
    std::vector<std::int32_t> drawn;
    std::uint32_t seed = 777;
    for (std::int32_t i = 0; i < count / 2 + 1; ++i) {
      seed = seed * 2654435761u + 7;
      drawn.push_back(rounds.Draw(seed % 86'400'000, count));
    }
    const std::int32_t last = drawn.back();
    std::sort(drawn.begin(), drawn.end());
    REQUIRE(rounds.DrawnInRound() == drawn);
    REQUIRE(rounds.LastDrawn() == last);

    // The same entries shown in a list of twice as many: the others, and only they, come next.
    const std::int32_t longer = count * 2;
    rounds.CarryOver(longer, drawn, last);
    CHECK(rounds.DrawnInRound() == drawn);
    CHECK(rounds.Remaining() == longer - static_cast<std::int32_t>(drawn.size()));
    std::vector<std::int32_t> next;
    while (rounds.Remaining() > 0) {
      seed = seed * 2654435761u + 7;
      next.push_back(rounds.Draw(seed % 86'400'000, longer));
    }
    for (const std::int32_t entry : next) {
      CHECK_FALSE(std::binary_search(drawn.begin(), drawn.end(), entry));
    }
    std::sort(next.begin(), next.end());
    CHECK(std::adjacent_find(next.begin(), next.end()) == next.end());
    // A new round: never the title on the screen first.
    const std::int32_t onScreen = rounds.LastDrawn();
    CHECK(rounds.Draw(0, longer) != onScreen);
  }
}
