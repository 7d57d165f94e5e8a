// What the user chose in the system's display and accessibility settings.
#pragma once

#include <windows.h>

namespace zapotine::win {

// The colour theme: whether high contrast is on, and the system colours a program follows then.
struct SystemLook {
  bool highContrast = false;
  COLORREF window = 0;         // COLOR_WINDOW: the background of text
  COLORREF windowText = 0;     // COLOR_WINDOWTEXT: text on it
  COLORREF highlight = 0;      // COLOR_HIGHLIGHT: the background of selected text
  COLORREF highlightText = 0;  // COLOR_HIGHLIGHTTEXT: selected text on it
  COLORREF grayText = 0;       // COLOR_GRAYTEXT: text that is not available

  bool operator==(const SystemLook&) const = default;
};

SystemLook ReadSystemLook();

// Where the look comes from: ReadSystemLook, or a stand-in in tests (high contrast cannot be
// turned on everywhere).
using SystemLookSource = SystemLook (*)();

// Whether programs may animate their windows ("Animation effects"); on when the system cannot
// say.
bool AnimationsOn();

}  // namespace zapotine::win
