#include "titles/pick.h"

#include <cassert>
#include <chrono>

namespace zapotine {

TimeOfDay SystemUtcClock::Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto sinceMidnight = duration_cast<milliseconds>(now - floor<days>(now));
  const hh_mm_ss time{sinceMidnight};
  return {static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count())};
}

std::uint32_t ClockSeed(const TimeOfDay& time) {
  return static_cast<std::uint32_t>(((time.hour * 60 + time.minute) * 60 + time.second) * 1000 +
                                    time.millisecond);
}

std::int32_t DrawIndex(std::uint32_t seed, std::int32_t count) {
  assert(count >= 1);
  const std::uint32_t next = seed * 134775813u + 1u;  // wraps modulo 2^32
  const std::uint64_t scaled = std::uint64_t{next} * static_cast<std::uint64_t>(count);
  return static_cast<std::int32_t>(scaled >> 32);
}

}  // namespace zapotine
