// The windows as the user sees them: the About box and its comings and goings, how titles are
// drawn, and the program file's version record.
#include <doctest/doctest.h>

#include <string>
#include <vector>

#include "tests/e2e/app.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

namespace {

HWND AboutBox(const App& app) {
  return FindTopWindow(app.pid(), L"ZapotineAbout", false);
}

// The bounds of the box, on the screen, as its layout gives them.
constexpr RECT kAboutBounds{200, 108, 200 + 319, 108 + 214};

// The height of one line of the label's font, as the program makes it.
int TitleLineHeight() {
  const HFONT font =
      CreateFontW(-19, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Lucida Handwriting");
  const HDC dc = GetDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return metrics.tmHeight;
}

// Lets the thread of `window` take every message already waiting in its queue. A message sent
// from another process is answered from inside a wait for messages, before the posted ones: the
// second of two sent one after the other is answered from a wait that began after the first wait
// returned what was posted.
void TakeQueuedMessages(HWND window) {
  for (int i = 0; i < 2; ++i) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
  }
}

// The version record's string `name` in the French, Windows-1252 block.
std::wstring VersionString(const std::vector<BYTE>& record, const wchar_t* name) {
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040C04E4\\") + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(record.data(), path.c_str(), &value, &length) || length == 0) {
    return L"<missing>";
  }
  return static_cast<const wchar_t*>(value);
}

}  // namespace

TEST_SUITE("the windows") {
  TEST_CASE("the About box: built when first asked for, then the same window every time") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    CHECK(AboutBox(*run.app) == nullptr);

    REQUIRE(run.app->Choose(MenuCommand::About));
    const HWND about = WaitTopWindow(run.app->pid(), L"ZapotineAbout", L"A propos...");
    REQUIRE(about != nullptr);
    const RECT first = WindowRect(about);
    CHECK(EqualRect(&first, &kAboutBounds));

    // Sent from this process while the box waits for input with nothing else to do: the reveal is
    // over, and the mouse is away from the button whose hover it follows with a timer. The box
    // must not wait for some input to notice the close.
    MoveCursorTo({5, 5});
    Sleep(200);
    TakeQueuedMessages(about);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(about, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
    CHECK(WaitFor([&] { return !IsWindowVisible(about); }, 1s));
    CHECK(IsWindowEnabled(run.app->MainWindow()));

    REQUIRE(run.app->Choose(MenuCommand::About));
    REQUIRE(WaitFor([&] { return IsWindowVisible(about); }));
    CHECK(AboutBox(*run.app) == about);
    const RECT second = WindowRect(about);
    CHECK(EqualRect(&second, &kAboutBounds));
    // Enter presses "OK", the one button.
    PostKey(about, VK_RETURN);
    CHECK(WaitFor([&] { return !IsWindowVisible(about); }, 1s));

    REQUIRE(run.app->Choose(MenuCommand::About));
    REQUIRE(WaitFor([&] { return IsWindowVisible(about); }));
    const RECT third = WindowRect(about);
    CHECK(EqualRect(&third, &kAboutBounds));
    PostCommand(about, IDOK);
    CHECK(WaitFor([&] { return !IsWindowVisible(about); }, 1s));
    CHECK(run.app->process().Running());
  }

  TEST_CASE("titles are shown and drawn exactly as they are, in a window that keeps its size") {
    // Each title's text, then its picture, from one run.
    const auto show = [](const Films& films) {
      Remembered run(films);
      const RECT frame = WindowRect(run.app->MainWindow());
      REQUIRE(run.app->WaitRevealDone(run.entries));
      CHECK(Utf8FromWide(run.app->LabelText()) == Utf8FromWide(run.entries[0]));
      const RECT after = WindowRect(run.app->MainWindow());
      CHECK(EqualRect(&frame, &after));
      CHECK(ClientSize(run.app->MainWindow()).cx == 695);
      return run.app->LabelPicture();
    };
    SUBCASE("an ampersand is no access key, and is drawn as it is") {
      // Taken as an access key, "&" would draw nothing and "&&" a single "&".
      const RECT single = show(Films{{"&"}}).Bounds(kNavy);
      CHECK(single.right > single.left);
      const RECT doubled = show(Films{{"&&"}}).Bounds(kNavy);
      CHECK((doubled.right - doubled.left) * 2 > (single.right - single.left) * 3);
    }
    SUBCASE("a title too long for the label is one line cut at both edges") {
      const Picture label =
          show(Films{{RepeatedTitle("Le Charme discret de la bourgeoisie ", 200)}});
      const RECT ink = label.Bounds(kNavy);
      const int edge = 4;
      CHECK(ink.left < edge);
      CHECK(ink.right > label.width() - edge);
      // One band of text from the top: a second line would bring ink below the first.
      CHECK(ink.top < TitleLineHeight());
      CHECK(ink.bottom - ink.top <= TitleLineHeight());
    }
  }

  TEST_CASE("the program file's version record") {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(gProgram.c_str(), &ignored);
    REQUIRE(size > 0);
    std::vector<BYTE> record(size);
    REQUIRE(GetFileVersionInfoW(gProgram.c_str(), 0, size, record.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    REQUIRE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    CHECK(fixed->dwFileVersionMS == MAKELONG(3, 1));
    CHECK(fixed->dwFileVersionLS == MAKELONG(0, 0));
    CHECK(fixed->dwProductVersionMS == MAKELONG(3, 1));
    CHECK(fixed->dwProductVersionLS == MAKELONG(0, 0));

    struct Translation {
      WORD language;
      WORD codePage;
    };
    Translation* translations = nullptr;
    REQUIRE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                           reinterpret_cast<void**>(&translations), &length));
    REQUIRE(length >= sizeof(Translation));
    CHECK(translations[0].language == 0x040C);
    CHECK(translations[0].codePage == 1252);

    CHECK(VersionString(record, L"FileVersion") == L"1.3.0.0");
    CHECK(VersionString(record, L"ProductVersion") == L"1.3");
    CHECK(VersionString(record, L"FileDescription") ==
          L"Choisit les films vid\u00e9os pour les oisifs ind\u00e9cis");
    CHECK(VersionString(record, L"CompanyName") == L"Talvenor");
    CHECK(VersionString(record, L"ProductName") == L"Zapotine");
    CHECK(VersionString(record, L"InternalName") == L"Zapotine");
  }
}

}  // namespace zapotine::e2e
