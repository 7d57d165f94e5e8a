// The base of the program's windows: binds the C++ object to its window and hands each message
// to the object. An exception escaping a message handler goes to the error reporter the program
// set, and the program goes on.
#pragma once

#include <windows.h>

#include <exception>
#include <optional>

namespace zapotine::win {

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  HWND hwnd() const { return hwnd_; }

  // Reports an exception that ended a message handler of `window`.
  using ErrorReporter = void (*)(HWND window, const std::exception& error);
  static void SetErrorReporter(ErrorReporter reporter) { errorReporter_ = reporter; }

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
  // Sizes fonts and controls for `dpi`; called again whenever the window moves to a screen of
  // another density.
  virtual void Layout(UINT dpi) = 0;
  // Moves the window to `bounds` in screen coordinates, keeping its place in the z-order.
  void MoveTo(const RECT& bounds) const;
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

  static inline ErrorReporter errorReporter_ = nullptr;
  HWND hwnd_ = nullptr;
};

// Creates a child control of a system class.
HWND CreateControl(const wchar_t* className, const wchar_t* text, DWORD style, HWND parent, int id);

// Fills `area` with a plain colour, without a brush of its own.
void FillWithColour(HDC dc, const RECT& area, COLORREF colour);
// The device context's own brush, set to `colour`: for a control that asks its parent for one.
HBRUSH ColourBrush(HDC dc, COLORREF colour);

// Both loops run the thread's messages with the keyboard handling of a dialog for `window` (Tab,
// Enter, Escape).
// The program's main loop: until the program is asked to quit; returns the quit code.
int RunMainLoop(HWND window);
// A modal window's loop: until `open` turns false or the program is asked to quit. Returns the
// quit code when it was asked to quit, nothing when the window closed.
std::optional<int> RunModalLoop(HWND window, const bool& open);

// True once the thread was asked to quit: its WM_QUIT waits in the queue, where every modal loop
// puts it back when it ends early because of it.
bool QuitRequested();

}  // namespace zapotine::win
