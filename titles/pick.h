// The random choice of a title.
//
// The generator is seeded afresh from the UTC time of day before every draw, so a choice depends
// only on the millisecond at which it is made: two picks within one millisecond choose alike.
#pragma once

#include <cstdint>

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

}  // namespace zapotine
