#include <doctest/doctest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "titles/pick.h"

using namespace zapotine;

namespace {

std::int64_t MillisecondsOfDay(const SYSTEMTIME& time) {
  return ((time.wHour * 60 + time.wMinute) * 60 + time.wSecond) * 1000 + time.wMilliseconds;
}

}  // namespace

TEST_CASE("the system clock tells the UTC time of day that GetSystemTime tells") {
  // A run meant for another time zone says which (ZAPOTINE_TIME_ZONE_BIAS: minutes, as Windows
  // counts them, UTC minus local time): where the zone did not take, local time is UTC and a
  // local time taken for UTC would pass.
  if (const char* bias = std::getenv("ZAPOTINE_TIME_ZONE_BIAS")) {
    TIME_ZONE_INFORMATION zone{};
    REQUIRE(GetTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID);
    CHECK(zone.Bias == std::stol(bias));
  }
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
