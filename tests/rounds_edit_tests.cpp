#include <doctest/doctest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "titles/pick.h"

using namespace zapotine;

namespace {

// The entries the rest of the round draws, one draw a seed, until a new round would begin.
std::vector<std::int32_t> RestOfRound(TitleRounds& rounds, std::int32_t count) {
  std::vector<std::int32_t> drawn;
  for (std::uint32_t seed = 7; rounds.Remaining() != 0; seed = seed * 31 + 1) {
    drawn.push_back(rounds.Draw(seed, count));
  }
  std::sort(drawn.begin(), drawn.end());
  return drawn;
}

}  // namespace

TEST_CASE("An entry taken out of the list leaves the round's other draws as they were") {
  // Over several blocks of the round's tree, entries drawn before and after the one taken out.
  for (const std::int32_t count : {3, 600, 2000}) {
    for (const bool removeDrawn : {false, true}) {
      CAPTURE(count);
      CAPTURE(removeDrawn);
      TitleRounds rounds;
      std::set<std::int32_t> drawn;
      for (std::uint32_t seed = 1; drawn.size() < static_cast<std::size_t>(count / 2 + 1); ++seed) {
        drawn.insert(rounds.Draw(seed * 2654435761u, count));
      }
      // One drawn from the middle of those drawn, or the last one not drawn.
      std::int32_t removed = count - 1;
      while (!removeDrawn && drawn.count(removed) != 0) {
        --removed;
      }
      if (removeDrawn) {
        removed = *std::next(drawn.begin(), static_cast<std::ptrdiff_t>(drawn.size() / 2));
      }
      rounds.RemoveEntry(removed);
      std::vector<std::int32_t> expected;
      for (std::int32_t entry = 0; entry < count; ++entry) {
        if (entry != removed && !drawn.count(entry)) {
          expected.push_back(entry > removed ? entry - 1 : entry);
        }
      }
      CHECK(rounds.Remaining() == static_cast<std::int32_t>(expected.size()));
      CHECK(RestOfRound(rounds, count - 1) == expected);
    }
  }
}

TEST_CASE("An entry put back keeps the round: drawn, it does not come again in it") {
  TitleRounds rounds;
  const std::int32_t count = 700;
  std::set<std::int32_t> drawn;
  for (std::uint32_t seed = 1; drawn.size() < 100; ++seed) {
    drawn.insert(rounds.Draw(seed * 2654435761u, count));
  }
  const std::int32_t taken = *drawn.rbegin();
  rounds.RemoveEntry(taken);
  rounds.InsertEntry(taken, /*drawn=*/true);
  std::vector<std::int32_t> expected;
  for (std::int32_t entry = 0; entry < count; ++entry) {
    if (!drawn.count(entry)) {
      expected.push_back(entry);
    }
  }
  CHECK(RestOfRound(rounds, count) == expected);
}
