// The base of the program's windows: binds the C++ object to its window and hands each message
// to the object. An exception escaping a message handler is reported to the user, and the
// program goes on.
#pragma once

#include <windows.h>

namespace zapotine::win {

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  HWND hwnd() const { return hwnd_; }

 protected:
  struct ClassInfo {
    const wchar_t* name;
    HBRUSH background;
    HICON icon;
  };
  struct Placement {
    int x, y, width, height;
  };

  // Registers the class on first use, then creates the window, hidden unless `style` says so.
  void CreateWindowOf(const ClassInfo& windowClass, const wchar_t* caption, DWORD style,
                      DWORD exStyle, const Placement& placement, HWND owner);

  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Moves the window to `bounds` in screen coordinates, keeping its place in the z-order.
  void MoveTo(const RECT& bounds) {
    SetWindowPos(hwnd_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                 bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
};

// Creates a child control of a system class.
HWND CreateControl(const wchar_t* className, const wchar_t* text, DWORD style, HWND parent, int id);

// Scales a length designed at 96 dots per inch.
inline int Scaled(int length, UINT dpi) {
  return MulDiv(length, static_cast<int>(dpi), 96);
}

}  // namespace zapotine::win
