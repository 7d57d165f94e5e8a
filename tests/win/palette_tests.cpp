/*
 * Checks the colours the windows use, first as values, then as pixels. PaletteFor is compared with
 * a table for a plain theme, a high-contrast one and one whose selection cannot be told from its
 * text. The window tests then put a look in gLook, which the windows read through FakeLook, change
 * it, send the message that announces a new theme, and count colours in what Painted captures.
 */
#include <doctest/doctest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ui/about_box.h"
#include "ui/main_window.h"
#include "ui/palette.h"
#include "ui/win/handles.h"

using namespace zapotine;

namespace {

// A theme no colour of the program's own is part of.
constexpr win::SystemLook kTheme{true, 0x404000, 0xFF00FF, 0x0080FF, 0xFFFFFE, 0x00C0C0};

TEST_CASE("the colours: the program's own, or the theme's under high contrast") {
  win::SystemLook plainTheme = kTheme;
  plainTheme.highContrast = false;
  // A theme whose selection looks like its text.
  win::SystemLook flatTheme = kTheme;
  // The selection's colours would now make typing look the same as finished text.
  flatTheme.highlight = kTheme.window;
  flatTheme.highlightText = kTheme.windowText;
  const Ink themeText{0xFF00FF, 0x404000};
  // A title taken out as seen: the theme's grey text.
  const Ink themeGrey{0x00C0C0, 0x404000};

  struct Row {
    const char* name;
    win::SystemLook look;
    Palette palette;
  };
  // Colours are COLORREFs, blue in the high byte and red in the low one: 0x0000FF is red, 0x800000
  // navy. An Ink gives the text first, then its background.
  const Row kRows[] = {
      {"contrast off: red, then navy on white; yellow and lime on black",
       plainTheme,
       {0xFFFFFF,
        {0x0000FF, 0xFFFFFF},
        {0x800000, 0xFFFFFF},
        0x000000,
        {0x00FFFF, 0x000000},
        {0x00FF00, 0x000000},
        {0x00FFFF, 0x000000},
        {0x808080, 0xFFFFFF}}},
      {"contrast on: typing in the selection's colours, finished and About in the text's",
       kTheme,
       {0x404000,
        {0xFFFFFE, 0x0080FF},
        themeText,
        0x404000,
        themeText,
        themeText,
        themeText,
        themeGrey}},
      {"contrast on, selection as text: typing in the text's colours swapped",
       flatTheme,
       {0x404000,
        {0x404000, 0xFF00FF},
        themeText,
        0x404000,
        themeText,
        themeText,
        themeText,
        themeGrey}},
  };
  for (const Row& row : kRows) {
    INFO(std::string(row.name));
    const Palette palette = PaletteFor(row.look);
    CHECK(palette.mainWindow == row.palette.mainWindow);
    CHECK(palette.typing == row.palette.typing);
    CHECK(palette.finished == row.palette.finished);
    CHECK(palette.aboutWindow == row.palette.aboutWindow);
    CHECK(palette.aboutName == row.palette.aboutName);
    CHECK(palette.aboutText == row.palette.aboutText);
    CHECK(palette.aboutLines == row.palette.aboutLines);
    CHECK(palette.seen == row.palette.seen);
    // Holds for each row, whatever its colours: the user must be able to tell a title being typed
    // from a finished one. In the flat theme only the swap ensures it.
    CHECK(palette.typing != palette.finished);
  }
}

// What the system says, as the test wants it.
win::SystemLook gLook;
// Read at each call, so a test changes the theme by assigning gLook; the window learns of it when
// the message arrives.
win::SystemLook FakeLook() {
  return gLook;
}

// Pixels a window paints into memory, as it would on screen.
class Painted {
 public:
  explicit Painted(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    width_ = client.right;
    height_ = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    // A negative height stores the rows from the top down. At 32 bits a pixel they have no
    // padding, so the bitmap reads as one array of width × height RGBQUADs.
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const win::Owned<HBITMAP, win::DeleteGdiObject> bitmap(
        CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    const HDC dc = CreateCompatibleDC(nullptr);
    {
      // The inner scope takes the bitmap out of the device context before either is deleted: a
      // bitmap still selected cannot be freed.
      const win::ScopedSelection selected(dc, bitmap.get());
      // Without PRF_CHILDREN the child controls are not asked to paint, so the tests capture a
      // label and the window around it separately.
      SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
      // GDI may still hold drawing calls in a batch: they must be carried out before the pixels
      // are read directly from memory.
      GdiFlush();
      const auto* const pixels = static_cast<const RGBQUAD*>(bits);
      pixels_.assign(pixels, pixels + width_ * height_);
    }
    DeleteDC(dc);
  }

  // How many pixels are `colour` (a COLORREF), give or take the font's smoothing.
  int Count(COLORREF colour, int tolerance = 40) const {
    int count = 0;
    for (const RGBQUAD& p : pixels_) {
      // Each comparison adds 0 or 1. With the default tolerance, yellow (0x00FFFF) takes in red
      // and green from 215 up and blue up to 40; a tolerance of 0 wants the exact colour.
      count += std::abs(p.rgbRed - GetRValue(colour)) <= tolerance &&
               std::abs(p.rgbGreen - GetGValue(colour)) <= tolerance &&
               std::abs(p.rgbBlue - GetBValue(colour)) <= tolerance;
    }
    return count;
  }
  int Size() const { return width_ * height_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<RGBQUAD> pixels_;
};

bool NeedsPaint(HWND window) {
  // FALSE leaves the background unerased, and the call does not validate the area: asking changes
  // nothing in what remains to be painted.
  return GetUpdateRect(window, nullptr, FALSE) != FALSE;
}

std::vector<HWND> Children(HWND parent, const wchar_t* className) {
  std::vector<HWND> found;
  // Direct children only, in Z order: the tests rely on it when they take labels by index.
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[64]{};
    GetClassNameW(child, name, 64);
    // Class names ignore case in Windows, so "Static" also finds a control made as "STATIC".
    if (_wcsicmp(name, className) == 0) {
      found.push_back(child);
    }
  }
  return found;
}

// The message that tells of a new theme, each way it comes.
struct ThemeMessage {
  const char* name;
  UINT message;
  WPARAM wParam;
};
constexpr ThemeMessage kThemeMessages[] = {
    {"WM_SYSCOLORCHANGE", WM_SYSCOLORCHANGE, 0},
    {"WM_SETTINGCHANGE", WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST},
};

}  // namespace

TEST_CASE("the About box repaints in the theme's colours as soon as the theme changes") {
  for (const ThemeMessage& change : kThemeMessages) {
    INFO(std::string(change.name));
    gLook = kTheme;
    gLook.highContrast = false;
    const HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       nullptr, nullptr);
    {
      // The box lives in an inner scope so that it goes before its owner: destroying an owner also
      // destroys the windows it owns.
      AboutBox box(owner, &FakeLook);
      ShowWindow(box.hwnd(), SW_SHOWNOACTIVATE);
      UpdateWindow(box.hwnd());
      const std::vector<HWND> labels = Children(box.hwnd(), L"Static");
      REQUIRE(labels.size() == 4);
      const Painted name(labels[0]);
      CHECK(name.Count(0x00FFFF) > 0);
      // The background must fill more than half of the label, the letters the rest.
      CHECK(name.Count(0x000000) > name.Size() / 2);
      CHECK(Painted(labels[1]).Count(0x00FF00) > 0);

      gLook = kTheme;
      // UpdateWindow left nothing to paint, and a new gLook alone must not change that: the
      // repaint found below is then due to the message.
      CHECK_FALSE(NeedsPaint(labels[0]));
      SendMessageW(box.hwnd(), change.message, change.wParam, 0);
      CHECK(NeedsPaint(box.hwnd()));
      for (const HWND label : labels) {
        CHECK(NeedsPaint(label));
        const Painted themed(label);
        CHECK(themed.Count(kTheme.windowText) > 0);
        CHECK(themed.Count(kTheme.window, 0) > themed.Size() / 2);
        // Neither the yellow nor the lime of the program's own look may survive.
        CHECK(themed.Count(0x00FFFF) == 0);
        CHECK(themed.Count(0x00FF00) == 0);
      }
    }
    DestroyWindow(owner);
  }
}

TEST_CASE("the main window repaints in the theme's colours as soon as the theme changes") {
  for (const ThemeMessage& change : kThemeMessages) {
    INFO(std::string(change.name));
    gLook = kTheme;
    gLook.highContrast = false;
    {
      MainWindow window(&FakeLook);
      ShowWindow(window.hwnd(), SW_SHOWNOACTIVATE);
      UpdateWindow(window.hwnd());
      const HWND label = GetDlgItem(window.hwnd(), 101);
      REQUIRE(label != nullptr);
      const Painted white(label);
      // No title is shown yet, so the label is one flat colour and each of its pixels can be
      // checked exactly.
      CHECK(white.Count(0xFFFFFF, 0) == white.Size());
      CHECK(Painted(window.hwnd()).Count(0xFFFFFF, 0) > 0);

      gLook = kTheme;
      CHECK_FALSE(NeedsPaint(label));
      SendMessageW(window.hwnd(), change.message, change.wParam, 0);
      CHECK(NeedsPaint(label));
      CHECK(NeedsPaint(window.hwnd()));
      // No title yet: the label is in its typing look, the window around it in the theme's.
      const Painted themed(label);
      CHECK(themed.Count(kTheme.highlight, 0) == themed.Size());
      const Painted frame(window.hwnd());
      CHECK(frame.Count(kTheme.window, 0) > 0);
      // An exact count of 0: a single pixel left white would mean a part still painted with the
      // old background.
      CHECK(frame.Count(0xFFFFFF, 0) == 0);
    }
    // The window's end asked the thread to quit: no loop of a later test may see it.
    MSG quit{};
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }
}
