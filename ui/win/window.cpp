#include "ui/win/window.h"

#include "titles/failure.h"

namespace zapotine::win {

Window::~Window() {
  // Null when the system has already destroyed the window. Otherwise the messages DestroyWindow
  // sends arrive after the derived part is gone, so no derived override sees them.
  if (hwnd_ != nullptr) {
    DestroyWindow(hwnd_);
  }
}

void Window::CreateWindowOf(const ClassInfo& windowClass, const wchar_t* caption, DWORD style,
                            DWORD exStyle, const Placement& placement, HWND owner) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (!GetClassInfoExW(instance, windowClass.name, &existing)) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Window::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = windowClass.background;
    wc.hIcon = windowClass.icon;
    wc.lpszClassName = windowClass.name;
    RegisterClassExW(&wc);
  }
  CreateWindowExW(exStyle, windowClass.name, caption, style, placement.x, placement.y,
                  placement.width, placement.height, owner, nullptr, instance, this);
  if (hwnd_ == nullptr) {
    throw Failure("Impossible de créer la fenêtre");
  }
}

LRESULT Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return Default(message, wParam, lParam);
}

void Window::MoveTo(const RECT& bounds) const {
  SetWindowPos(hwnd_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Window::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DPICHANGED) {
    // The high word is the new DPI, 144 at 150 % for example. Layout() gets it before the window
    // takes the rectangle Windows suggests, so size messages from the move come after it.
    Layout(HIWORD(wParam));
    MoveTo(*reinterpret_cast<const RECT*>(lParam));
    return 0;
  }
  return OnMessage(message, wParam, lParam);
}

LRESULT CALLBACK Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* const self =
        static_cast<Window*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* const self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, when no object is stored
  // yet.
  if (self == nullptr) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  // The window's last message: both links are cut here, so the destructor does not destroy it
  // again. OnMessage() does not receive this one.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  // Exceptions must not unwind through the system's code that called us.
  try {
    return self->Dispatch(message, wParam, lParam);
  } catch (const std::exception& error) {
    if (errorReporter_ != nullptr) {
      errorReporter_(hwnd, error);
    }
  }
  return 0;
}

HWND CreateControl(const wchar_t* className, const wchar_t* text, DWORD style, HWND parent,
                   int id) {
  const HWND control = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                                       0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
  if (control == nullptr) {
    throw Failure("Impossible de créer un contrôle de la fenêtre");
  }
  return control;
}

namespace {

// Takes the thread's next message and handles it; false when it is the request to quit, whose
// code it leaves in `message`.
bool HandleNextMessage(HWND window, MSG& message) {
  // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
  if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
    return false;
  }
  // Handles keys such as Tab between controls; a message it has taken is already processed and
  // must not be dispatched again.
  if (!IsDialogMessageW(window, &message)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

}  // namespace

void FillWithColour(HDC dc, const RECT& area, COLORREF colour) {
  FillRect(dc, &area, ColourBrush(dc, colour));
}

HBRUSH ColourBrush(HDC dc, COLORREF colour) {
  SetDCBrushColor(dc, colour);
  // A stock brush, not to be deleted; its colour belongs to the DC and lasts until the next
  // SetDCBrushColor.
  return static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
}

int RunMainLoop(HWND window) {
  MSG message{};
  while (HandleNextMessage(window, message)) {
  }
  return static_cast<int>(message.wParam);
}

std::optional<int> RunModalLoop(HWND window, const bool& open) {
  MSG message{};
  // A handler ends the loop by clearing the caller's variable, which is read again after each
  // message. If WM_QUIT comes first, it has been taken off the queue, so its code is returned for
  // the caller to act on.
  while (open) {
    if (!HandleNextMessage(window, message)) {
      return static_cast<int>(message.wParam);
    }
  }
  return std::nullopt;
}

bool QuitRequested() {
  MSG message{};
  // PM_NOREMOVE leaves the request in the queue for the loop that has to end on it.
  return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

}  // namespace zapotine::win
