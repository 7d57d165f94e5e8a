// The screen density the program's layouts are scaled to (they are designed at 96 dots per
// inch). Windows 10 1607 and later know the density of each window; Windows 7, 8 and 8.1 lack
// those functions, and the program then uses the density of the screen, so that it starts on
// all of them.
#pragma once

#include <windows.h>

namespace zapotine::win {

// The density `window` is drawn at; the screen's when the system cannot tell (or `window` is
// not a window).
UINT DpiOf(HWND window);

// The density of the screen as a whole, as every Windows reports it.
UINT ScreenDpi();

// Scales a length designed at 96 dots per inch.
inline int Scaled(int length, UINT dpi) {
  return MulDiv(length, static_cast<int>(dpi), 96);
}

// Moves a child control to its place, designed at 96 dots per inch.
void MoveScaled(HWND control, const RECT& design, UINT dpi);

// The outer bounds of a window of `style` and `exStyle` whose client area is `client`, with the
// frame drawn at `dpi`; on systems without per-window densities, with the frame at the screen's.
RECT FrameAround(const RECT& client, DWORD style, DWORD exStyle, UINT dpi);

}  // namespace zapotine::win
