#include <doctest/doctest.h>
#include <windows.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "ui/win/dpi.h"

using namespace zapotine;

namespace {

// The main window's frame: a fixed dialog border with a caption.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW;

}  // namespace

TEST_CASE("a window's density, and the screen's where there is no window to ask") {
  const UINT screen = win::ScreenDpi();
  CHECK(screen >= 96);
  const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
  REQUIRE(window != nullptr);
  // One screen: what Windows 10 says of the window is what older systems say of the screen.
  CHECK(win::DpiOf(window) == GetDpiForWindow(window));
  CHECK(win::DpiOf(window) == screen);
  DestroyWindow(window);
  // The per-window answer is 0 for these: a layout must never be scaled to nothing.
  CHECK(win::DpiOf(window) == screen);
  CHECK(win::DpiOf(nullptr) == screen);
}

namespace {

// A frame's thickness on each side of the client area.
struct Borders {
  LONG left, top, right, bottom;
};

Borders BordersOf(const RECT& client, const RECT& frame) {
  return {client.left - frame.left, client.top - frame.top, frame.right - client.right,
          frame.bottom - client.bottom};
}

std::string Describe(const Borders& b) {
  return std::to_string(b.left) + ", " + std::to_string(b.top) + ", " + std::to_string(b.right) +
         ", " + std::to_string(b.bottom);
}

// Whether Windows draws frames at each window's own density (Windows 10 1607 and later); older
// systems draw every frame at the screen's.
bool FramesPerDensity() {
  return GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi") != nullptr;
}

}  // namespace

TEST_CASE("the frame around a client area" * doctest::skip(!FramesPerDensity())) {
  const RECT client{10, 20, 705, 115};
  const Borders at96 = BordersOf(client, win::FrameAround(client, kStyle, kExStyle, 96));
  const Borders at144 = BordersOf(client, win::FrameAround(client, kStyle, kExStyle, 144));
  INFO("borders at 96 dpi: ", Describe(at96), "; at 144 dpi: ", Describe(at144));
  // A caption above, the same border on the three other sides.
  CHECK(at96.top > 10 + at96.left);
  CHECK(at96.left > 0);
  CHECK(at96.right == at96.left);
  CHECK(at96.bottom == at96.left);
  // At 144 dpi, the caption half as tall again, to a pixel's rounding. The borders never
  // shrink, nor grow more than the caption (Wine keeps them at 3 pixels, where Windows 10 may
  // widen them).
  const LONG caption96 = at96.top - at96.left;
  const LONG caption144 = at144.top - at144.left;
  CHECK(std::abs(2 * caption144 - 3 * caption96) <= 2);
  CHECK(at144.left >= at96.left);
  CHECK(2 * at144.left <= 3 * at96.left + 2);
  CHECK(at144.right == at144.left);
  CHECK(at144.bottom == at144.left);
}

// Older systems draw every frame at the screen's density: the frame is the same whatever the
// density asked for. Windows 10 and Wine have frames per density: this runs on older systems only.
TEST_CASE("the frame around a client area, on systems without frames per density" *
          doctest::skip(FramesPerDensity())) {
  const RECT client{10, 20, 705, 115};
  const Borders at96 = BordersOf(client, win::FrameAround(client, kStyle, kExStyle, 96));
  const Borders at144 = BordersOf(client, win::FrameAround(client, kStyle, kExStyle, 144));
  INFO("borders at 96 dpi: ", Describe(at96), "; at 144 dpi: ", Describe(at144));
  CHECK(at96.top > 10 + at96.left);
  CHECK(at96.left > 0);
  CHECK(at144.left == at96.left);
  CHECK(at144.top == at96.top);
  CHECK(at144.right == at96.right);
  CHECK(at144.bottom == at96.bottom);
}
