#include "ui/main_window.h"

#include <commctrl.h>

#include "ui/context_menu.h"
#include "ui/edit_command.h"
#include "ui/error_report.h"
#include "ui/win/fonts.h"
#include "ui/win/mci_sound.h"
#include "ui/win/text.h"

namespace zapotine {

namespace {

constexpr int kButton1Id = 100;
constexpr int kVideoId = 101;
constexpr UINT_PTR kTimer1Id = 1;
constexpr UINT_PTR kButton1SubclassId = 1;
// Sent by "Un autre..." to its window when the right mouse button goes down on it.
constexpr UINT kButton1RightDown = WM_APP + 1;

// The layout, in pixels at 96 dots per inch.
constexpr SIZE kClientSize{695, 95};
constexpr RECT kVideo{32, 48, 32 + 625, 48 + 41};
constexpr RECT kButton1{0, 0, 695, 25};
constexpr win::FontDesign kVideoFont{L"Lucida Handwriting", -19, true, ANSI_CHARSET};
constexpr win::FontDesign kButtonFont{L"MS Sans Serif", -11, false, DEFAULT_CHARSET};

// A fixed dialog frame: no resizing, no minimise or maximise box.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW;

void MoveScaled(HWND control, const RECT& design, UINT dpi) {
  MoveWindow(control, win::Scaled(design.left, dpi), win::Scaled(design.top, dpi),
             win::Scaled(design.right - design.left, dpi),
             win::Scaled(design.bottom - design.top, dpi), TRUE);
}

SoundPlayer OpenSound(const wchar_t* fileName) {
  return SoundPlayer(win::OpenWaveSound(win::FindSoundFile(fileName)));
}

}  // namespace

TForm1::TForm1() {
  const auto white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  const auto icon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
  CreateWindowOf({L"TForm1", white, icon}, L"Qu'est-ce qu'on regarde ???", kStyle, kExStyle,
                 {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0}, nullptr);
  // The label is drawn by this window: centred, never wrapped, "&" shown as it is.
  video = win::CreateControl(L"STATIC", L"", SS_OWNERDRAW, hwnd(), kVideoId);
  Button1 = win::CreateControl(L"BUTTON", L"Un autre...", BS_DEFPUSHBUTTON | WS_TABSTOP, hwnd(),
                               kButton1Id);
  SetWindowSubclass(Button1, &TForm1::Button1Proc, kButton1SubclassId,
                    reinterpret_cast<DWORD_PTR>(this));
  const UINT dpi = GetDpiForWindow(hwnd());
  Layout(dpi);
  PlaceCentred(dpi);

  MediaPlayer1 = OpenSound(L"Dactylo.wav");
  MediaPlayer2 = OpenSound(L"caisse.wav");
  PopupMenu1 = BuildPopupMenu1();
  SetTimerInterval(1);
  SetTimerEnabled(true);
}

void TForm1::FormCreate() {
  // An error here is reported like that of any event, and start-up goes on.
  try {
    settings_.LoadSettings();
    loader_.LoadDataFile(settings_.DataFileName());
  } catch (const std::exception& error) {
    ReportError(hwnd(), error);
  }
}

void TForm1::Show() {
  ShowWindow(hwnd(), SW_SHOW);
  UpdateWindow(hwnd());
  SetFocus(Button1);
}

void TForm1::Layout(UINT dpi) {
  videoFont_ = win::MakeFont(kVideoFont, dpi);
  buttonFont_ = win::MakeFont(kButtonFont, dpi);
  SendMessageW(Button1, WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont_.get()), TRUE);
  MoveScaled(video, kVideo, dpi);
  MoveScaled(Button1, kButton1, dpi);
}

void TForm1::PlaceCentred(UINT dpi) {
  RECT frame{0, 0, win::Scaled(kClientSize.cx, dpi), win::Scaled(kClientSize.cy, dpi)};
  AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, dpi);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  MoveTo({x, y, x + width, y + height});
}

void TForm1::OnDpiChanged(UINT dpi, const RECT& suggested) {
  Layout(dpi);
  MoveTo(suggested);
}

void TForm1::SetLabelText(std::string_view text) {
  videoText_ = win::WideFrom1252(text);
  // The control's own text is what screen readers and automation read.
  SetWindowTextW(video, videoText_.c_str());
  InvalidateRect(video, nullptr, FALSE);
}

void TForm1::SetLabelColour(Colour colour) {
  videoColour_ = colour;
  InvalidateRect(video, nullptr, FALSE);
}

void TForm1::SetTimerInterval(unsigned milliseconds) {
  timerInterval_ = milliseconds;
  if (timerEnabled_) {
    RestartTimer();
  }
}

void TForm1::SetTimerEnabled(bool enabled) {
  timerEnabled_ = enabled;
  if (enabled) {
    RestartTimer();
  } else {
    KillTimer(hwnd(), kTimer1Id);
  }
}

// A window timer ticks through every modal loop of this thread: message boxes, dialogs, menus.
void TForm1::RestartTimer() {
  SetTimer(hwnd(), kTimer1Id, timerInterval_, nullptr);
}

void TForm1::ShowErrorBox(std::string_view caption, std::string_view text) {
  MessageBoxW(hwnd(), win::WideFrom1252(text).c_str(), win::WideFrom1252(caption).c_str(),
              MB_OK | MB_ICONERROR);
}

std::optional<FileName> TForm1::RunOpenDialog() {
  const std::optional<std::wstring> chosen = OpenDialog1.Run(hwnd());
  if (!chosen) {
    return std::nullopt;
  }
  return win::FileNameFromWide(*chosen);
}

void TForm1::Button1MouseDown() {
  switch (PopupAtCursor(PopupMenu1.get(), hwnd())) {
    case MenuCommand::Choose:
      return N11Click();
    case MenuCommand::Edit:
      return Editerlefichierdedonnees1Click();
    case MenuCommand::Reload:
      return Recharger1Click();
    case MenuCommand::About:
      return Apropos1Click();
    case MenuCommand::Quit:
      return exit1Click();
    case MenuCommand::None:
      return;
  }
}

void TForm1::N11Click() {
  const std::optional<std::wstring> chosen = OpenDialog1.Run(hwnd());
  if (!chosen) {
    return;
  }
  loader_.LoadDataFile(win::FileNameFromWide(*chosen));
  // Read from the dialog again: when the load had to ask for another file, that is the one.
  settings_.SetDataFileName(win::FileNameFromWide(OpenDialog1.FileName()));
  settings_.SaveSettings();
}

void TForm1::Editerlefichierdedonnees1Click() {
  RunExternal(hwnd(), EditorStartFor(settings_.DataFileName()));
}

void TForm1::Apropos1Click() {
  if (Form2 != nullptr) {
    Form2->ShowModal();
  }
}

void TForm1::OnDrawItem(const DRAWITEMSTRUCT& item) const {
  RECT bounds = item.rcItem;
  FillRect(item.hDC, &bounds, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const HGDIOBJ previousFont = SelectObject(item.hDC, videoFont_.get());
  SetTextColor(item.hDC, videoColour_);
  SetBkColor(item.hDC, clWhite);
  // Tabs expand and line ends break lines; the text is clipped at the label's edges. A NUL
  // ends the text, as it ends the control's own text.
  DrawTextW(item.hDC, videoText_.c_str(), -1, &bounds,
            DT_CENTER | DT_TOP | DT_EXPANDTABS | DT_NOPREFIX);
  SelectObject(item.hDC, previousFont);
}

LRESULT TForm1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kButton1Id && HIWORD(wParam) == BN_CLICKED) {
        Button1Click();
      }
      return 0;
    case WM_TIMER:
      if (wParam == kTimer1Id) {
        Timer1Timer();
      }
      return 0;
    case kButton1RightDown:
      Button1MouseDown();
      return 0;
    case WM_DRAWITEM:
      OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_SETFOCUS:
      // "Un autre..." is the one control that takes the keyboard.
      SetFocus(Button1);
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd(), kTimer1Id);
      RemoveWindowSubclass(Button1, &TForm1::Button1Proc, kButton1SubclassId);
      PostQuitMessage(0);
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

// Hands a right-button press on "Un autre..." to its window, where errors are reported; the
// left button goes on to the ordinary click.
LRESULT CALLBACK TForm1::Button1Proc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR self) {
  if (message == WM_RBUTTONDOWN) {
    SendMessageW(reinterpret_cast<TForm1*>(self)->hwnd(), kButton1RightDown, 0, 0);
    return 0;
  }
  return DefSubclassProc(button, message, wParam, lParam);
}

}  // namespace zapotine
