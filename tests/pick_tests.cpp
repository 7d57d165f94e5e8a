#include <doctest/doctest.h>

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
