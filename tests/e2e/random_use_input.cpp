// The person's hand and eye: the mouse moved and pressed as a hand does, and the windows seen.
#include <cstdlib>

#include "tests/e2e/random_use.h"

namespace zapotine::e2e {

namespace {

// Carries the process id into the callback and the windows found back out. It can live on the
// stack of ShownWindows(), since EnumWindows returns only after the last callback.
struct ShownQuery {
  DWORD pid;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectShown(HWND window, LPARAM context) {
  auto& query = *reinterpret_cast<ShownQuery*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == query.pid && IsWindowVisible(window)) {
    query.found.push_back(window);
  }
  // FALSE would end the enumeration at this window.
  return TRUE;
}

// Mouse input at `at`, on the screen; absolute places run from 0 to 65535 across it.
INPUT MouseAt(POINT at, DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Divided by the width less one so that the last pixel lands on 65535: on a screen 1920 wide,
  // 1919 gives 65535 and 960 gives 32785. MulDiv rounds and keeps the product in 64 bits.
  input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return input;
}

}  // namespace

std::vector<HWND> ShownWindows(DWORD pid) {
  ShownQuery query{pid, {}};
  EnumWindows(&CollectShown, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

// Each window takes a line of its own, with a caption cut at 255 characters.
std::string Describe(const std::vector<HWND>& windows) {
  std::string text;
  for (const HWND window : windows) {
    wchar_t caption[256] = {};
    GetWindowTextW(window, caption, 256);
    text += "\n    " + Utf8FromWide(ClassOf(window)) + " \"" + Utf8FromWide(caption) + "\"" +
            (IsWindowEnabled(window) ? "" : " (disabled)");
  }
  return text.empty() ? " none" : text;
}

POINT MiddleOf(HWND window) {
  const RECT rect = WindowRect(window);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// A pixel of difference is accepted on each axis.
void BringMouseTo(POINT at) {
  MoveCursorTo(at);
  WaitFor(
      [&] {
        const POINT now = CursorPosition();
        return std::abs(now.x - at.x) <= 1 && std::abs(now.y - at.y) <= 1;
      },
      1s);
}

// Press and release go in one SendInput call, so no other input can slip between them, and both
// carry the position, so a mouse moved meanwhile does not shift the click.
void ClickAt(POINT at, MouseButton button) {
  BringMouseTo(at);
  const bool left = button == MouseButton::Left;
  INPUT inputs[] = {MouseAt(at, left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN),
                    MouseAt(at, left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP)};
  SendInput(2, inputs, sizeof(INPUT));
}

void Click(HWND window, MouseButton button) {
  ClickAt(MiddleOf(window), button);
}

// Asks the window itself which point is its close box, trying every second pixel leftwards and
// then downwards from the top right corner. A window that never answers HTCLOSE within that 80 by
// 40 strip gives nullopt.
std::optional<POINT> CloseBoxOf(HWND window) {
  const RECT frame = WindowRect(window);
  for (LONG y = frame.top + 2; y < frame.top + 40; y += 2) {
    for (LONG x = frame.right - 2; x > frame.right - 80; x -= 2) {
      DWORD_PTR hit = 0;
      if (SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000,
                              &hit) &&
          hit == HTCLOSE) {
        return POINT{x, y};
      }
    }
  }
  return std::nullopt;
}

}  // namespace zapotine::e2e
