// The start-up floor: the least a window program like Zapotine can do before its label shows a
// text. The same frame and client size as the main window, a push button across the top and a
// label whose text is set as soon as the window is shown; the same application manifest
// (common controls 6, DPI awareness). No data file, no sounds, no menu, no fonts of its own.
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

namespace {

constexpr wchar_t kClassName[] = L"ZapotineBareWindow";
constexpr int kButtonId = 100;
constexpr int kLabelId = 101;

// Zapotine's layout at 96 dots per inch: the client area, the button, the label.
constexpr SIZE kClientSize{695, 95};
constexpr RECT kButton{0, 0, 695, 25};
constexpr RECT kLabel{32, 48, 32 + 625, 48 + 41};
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int Scaled(int length, UINT dpi) {
  return MulDiv(length, static_cast<int>(dpi), 96);
}

HWND CreateChild(const wchar_t* className, const wchar_t* text, DWORD style, const RECT& design,
                 HWND parent, int id, UINT dpi) {
  return CreateWindowExW(
      0, className, text, WS_CHILD | WS_VISIBLE | style, Scaled(design.left, dpi),
      Scaled(design.top, dpi), Scaled(design.right - design.left, dpi),
      Scaled(design.bottom - design.top, dpi), parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

// The frame around a client area of Zapotine's size, centred on the screen.
RECT CentredFrame(UINT dpi) {
  RECT frame{0, 0, Scaled(kClientSize.cx, dpi), Scaled(kClientSize.cy, dpi)};
  AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, dpi);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  return {x, y, x + width, y + height};
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kClassName;
  if (RegisterClassExW(&windowClass) == 0) {
    return 1;
  }
  const HWND window =
      CreateWindowExW(kExStyle, kClassName, L"Qu'est-ce qu'on regarde ???", kStyle, CW_USEDEFAULT,
                      CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    return 1;
  }
  const UINT dpi = GetDpiForWindow(window);
  const RECT frame = CentredFrame(dpi);
  SetWindowPos(window, nullptr, frame.left, frame.top, frame.right - frame.left,
               frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
  const HWND button = CreateChild(L"BUTTON", L"Un autre...", BS_DEFPUSHBUTTON | WS_TABSTOP, kButton,
                                  window, kButtonId, dpi);
  const HWND label =
      CreateChild(L"STATIC", L"", SS_CENTER | SS_NOPREFIX, kLabel, window, kLabelId, dpi);

  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  SetFocus(button);
  SetWindowTextW(label, L"Le");

  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
