/*
 * Finds the density of a window or the screen and fits frames and controls to it, looking up the
 * per-window functions at run time and falling back to the older calls where they are null.
 */
#include "ui/win/dpi.h"

#include "ui/win/system_library.h"

namespace zapotine::win {

namespace {

constexpr UINT kDesignDpi = 96;

}  // namespace

UINT DpiOf(HWND window) {
  if (const auto getDpiForWindow = SystemFunction<kGetDpiForWindow>(); getDpiForWindow != nullptr) {
    // 0 for something that is not a window.
    if (const UINT dpi = getDpiForWindow(window); dpi != 0) {
      return dpi;
    }
  }
  return ScreenDpi();
}

UINT ScreenDpi() {
  const HDC screen = GetDC(nullptr);
  if (screen == nullptr) {
    return kDesignDpi;
  }
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

RECT FrameAround(const RECT& client, DWORD style, DWORD exStyle, UINT dpi) {
  const auto adjustWindowRectExForDpi = SystemFunction<kAdjustWindowRectExForDpi>();
  RECT frame = client;
  if (adjustWindowRectExForDpi != nullptr) {
    adjustWindowRectExForDpi(&frame, style, FALSE, exStyle, dpi);
  } else {
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  }
  return frame;
}

void MoveScaled(HWND control, const RECT& design, UINT dpi) {
  // Width and height are scaled as lengths of their own: at 144 dpi, a control designed from 10 to
  // 110 lands at 15 with a width of 150.
  MoveWindow(control, Scaled(design.left, dpi), Scaled(design.top, dpi),
             Scaled(design.right - design.left, dpi), Scaled(design.bottom - design.top, dpi),
             TRUE);
}

}  // namespace zapotine::win
