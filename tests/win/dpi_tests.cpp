#include <doctest/doctest.h>
#include <windows.h>

#include <initializer_list>

#include "ui/win/dpi.h"

using namespace zapotine;

namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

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

TEST_CASE("the frame around a client area") {
  const RECT client{0, 0, 695, 95};
  for (const UINT dpi : {96u, 144u}) {
    CAPTURE(dpi);
    RECT expected = client;
    REQUIRE(AdjustWindowRectExForDpi(&expected, kStyle, FALSE, kExStyle, dpi));
    const RECT frame = win::FrameAround(client, kStyle, kExStyle, dpi);
    CHECK(SameRect(frame, expected));
    // A caption above, borders around.
    CHECK(frame.top < client.top - 10);
    CHECK(frame.left < client.left);
    CHECK(frame.right > client.right);
    CHECK(frame.bottom > client.bottom);
  }
  // Older systems draw every frame at the screen's density: the same frame there.
  RECT older = client;
  REQUIRE(AdjustWindowRectEx(&older, kStyle, FALSE, kExStyle));
  CHECK(SameRect(win::FrameAround(client, kStyle, kExStyle, win::ScreenDpi()), older));
}
