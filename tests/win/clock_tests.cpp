#include <doctest/doctest.h>

#include <windows.h>

#include <cstdint>

#include "titles/pick.h"

using namespace zapotine;

namespace {

std::int64_t MillisecondsOfDay(const SYSTEMTIME& time) {
  return ((time.wHour * 60 + time.wMinute) * 60 + time.wSecond) * 1000 + time.wMilliseconds;
}

}  // namespace

TEST_CASE("the system clock tells the UTC time of day that GetSystemTime tells") {
  // GetSystemTime may lag by a tick of the system's coarse clock (15.6 ms at most on Windows).
  constexpr std::int64_t kCoarseTick = 16;
  int compared = 0;
  for (int attempt = 0; attempt < 10 && compared < 3; ++attempt) {
    SYSTEMTIME before{};
    GetSystemTime(&before);
    const TimeOfDay now = SystemUtcClock().Now();
    SYSTEMTIME after{};
    GetSystemTime(&after);
    if (after.wDay != before.wDay) {
      continue;  // midnight came in between
    }
    CHECK(now.hour >= 0);
    CHECK(now.hour < 24);
    CHECK(now.minute >= 0);
    CHECK(now.minute < 60);
    CHECK(now.second >= 0);
    CHECK(now.second < 60);
    CHECK(now.millisecond >= 0);
    CHECK(now.millisecond < 1000);
    const auto seed = static_cast<std::int64_t>(ClockSeed(now));
    CHECK(seed >= MillisecondsOfDay(before));
    CHECK(seed <= MillisecondsOfDay(after) + kCoarseTick);
    ++compared;
    Sleep(7);
  }
  CHECK(compared == 3);
}
