#include "ui/about_box.h"

#include "ui/win/dpi.h"
#include "ui/win/fonts.h"

namespace zapotine {

namespace {

struct LabelDesign {
  POINT at;
  const wchar_t* text;
  Ink Palette::*ink;
};

constexpr LabelDesign kLabels[] = {
    {{104, 24}, L"Zapotine", &Palette::aboutName},
    {{11, 56},
     L"Appli wigolo quand on ne sait pas quoi regawder à la téloche.",
     &Palette::aboutText},
    {{137, 96}, L"par Talvenor", &Palette::aboutLines},
    {{100, 152}, L"zapotine@talvenor.example", &Palette::aboutLines},
};

constexpr win::FontDesign kTitleFont{L"Arial", -19, true, ANSI_CHARSET};
constexpr win::FontDesign kTextFont{L"MS Sans Serif", -11, false, DEFAULT_CHARSET};

constexpr RECT kOkButton{120, 120, 120 + 75, 120 + 25};
constexpr POINT kPosition{200, 108};
constexpr SIZE kSize{319, 214};
constexpr int kOkId = IDOK;

}  // namespace

AboutBox::AboutBox(HWND owner, win::SystemLookSource readLook)
    : readLook_(readLook), palette_(PaletteFor(readLook())) {
  const UINT dpi = win::DpiOf(owner);
  const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  CreateWindowOf({L"ZapotineAbout", black, nullptr}, L"A propos...", WS_OVERLAPPEDWINDOW, 0,
                 {kPosition.x, kPosition.y, win::Scaled(kSize.cx, dpi), win::Scaled(kSize.cy, dpi)},
                 owner);
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    labels_[i] = win::CreateControl(L"STATIC", kLabels[i].text, SS_LEFT | SS_NOPREFIX, hwnd(), -1);
  }
  okButton_ = win::CreateControl(L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, hwnd(), kOkId);
  Layout(dpi);
}

// Labels size themselves to their text, growing from their left edge.
void AboutBox::Layout(UINT dpi) {
  titleFont_ = win::MakeFont(kTitleFont, dpi);
  textFont_ = win::MakeFont(kTextFont, dpi);
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    const HFONT font = i == 0 ? titleFont_.get() : textFont_.get();
    SendMessageW(labels_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const SIZE text = win::TextExtent(hwnd(), font, kLabels[i].text);
    MoveWindow(labels_[i], win::Scaled(kLabels[i].at.x, dpi), win::Scaled(kLabels[i].at.y, dpi),
               text.cx, text.cy, TRUE);
  }
  SendMessageW(okButton_, WM_SETFONT, reinterpret_cast<WPARAM>(textFont_.get()), FALSE);
  win::MoveScaled(okButton_, kOkButton, dpi);
}

void AboutBox::ShowModal() {
  const HWND owner = GetWindow(hwnd(), GW_OWNER);
  EnableWindow(owner, FALSE);
  ShowWindow(hwnd(), SW_SHOW);
  SetFocus(okButton_);
  modal_ = true;
  if (const std::optional<int> quitCode = win::RunModalLoop(hwnd(), modal_)) {
    // The program is ending: leave the quit request for the main loop.
    PostQuitMessage(*quitCode);
  }
  // The owner is enabled before the box hides, so that it takes the activation back.
  EnableWindow(owner, TRUE);
  ShowWindow(hwnd(), SW_HIDE);
}

void AboutBox::Close() {
  modal_ = false;
  // A close sent from another thread or process is handled inside the loop's wait for a message,
  // which would go on waiting for the next one: this one ends the wait at once.
  PostMessageW(hwnd(), WM_NULL, 0, 0);
}

LRESULT AboutBox::OnCtlColorStatic(HDC dc, HWND label) const {
  Ink ink{palette_.aboutName.text, palette_.aboutWindow};
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    if (labels_[i] == label) {
      ink = palette_.*kLabels[i].ink;
    }
  }
  SetTextColor(dc, ink.text);
  SetBkColor(dc, ink.background);
  return reinterpret_cast<LRESULT>(win::ColourBrush(dc, ink.background));
}

void AboutBox::FollowSystemLook() {
  const Palette palette = PaletteFor(readLook_());
  if (palette == palette_) {
    return;
  }
  palette_ = palette;
  // Children too: each label asks for its colours again as it paints.
  RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT AboutBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // OK, Enter, or Escape (which the dialog keyboard handling turns into "cancel").
      if ((LOWORD(wParam) == kOkId || LOWORD(wParam) == IDCANCEL) && HIWORD(wParam) == BN_CLICKED) {
        Close();
      }
      return 0;
    case WM_CTLCOLORSTATIC:
      return OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(hwnd(), &client);
      win::FillWithColour(reinterpret_cast<HDC>(wParam), client, palette_.aboutWindow);
      return TRUE;
    }
    case WM_SYSCOLORCHANGE:
      SendMessageW(okButton_, message, wParam, lParam);
      FollowSystemLook();
      return 0;
    case WM_SETTINGCHANGE:
      FollowSystemLook();
      return 0;
    case WM_CLOSE:
      // Closing only ends the showing: the same window serves the next time.
      Close();
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

}  // namespace zapotine
