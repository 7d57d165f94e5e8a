// Colours as 0x00BBGGRR values, the layout the Windows GDI takes.
#pragma once

#include <cstdint>

namespace zapotine {

using Colour = std::uint32_t;

inline constexpr Colour clWhite = 0xFFFFFF;
inline constexpr Colour clBlack = 0x000000;
inline constexpr Colour clRed = 0x0000FF;
inline constexpr Colour clNavy = 0x800000;
inline constexpr Colour clGrey = 0x808080;
inline constexpr Colour clYellow = 0x00FFFF;
inline constexpr Colour clLime = 0x00FF00;

}  // namespace zapotine
