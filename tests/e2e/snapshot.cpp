// For scripts/run.sh on a screen nobody looks at: waits until Zapotine has typed its first title
// out, saves a picture of its window as a 24-bit BMP, then closes it.
//   zapotine_snapshot --out=PATH [--keep-open] [--print-title]
// PATH may be a Unix path: it is written through Wine's Z: drive. --print-title writes the title
// shown to the standard output, in UTF-8. Exit code 0 once the picture is saved; 1 when no
// finished window came within a minute.
#include <cstdio>
#include <string>
#include <string_view>

#include "tests/e2e/app.h"
#include "tests/e2e/win32_support.h"

using namespace zapotine::e2e;

namespace {

// The first shown main window of any process: run.sh started it, we did not.
HWND FinishedMainWindow() {
  for (const HWND main : TopWindows(0, L"ZapotineMain", true)) {
    const HWND label = DescendantWithId(main, 101);
    if (label == nullptr || TextOf(label).empty()) {
      continue;
    }
    const Picture picture = Picture::OfWindow(label);
    if (picture.Has(kNavy) && !picture.Has(kRed)) {
      return main;
    }
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::wstring out;
  bool keepOpen = false;
  bool printTitle = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("--out=")) {
      out = WindowsPathOf(WideFrom1252(argument.substr(6)));
    } else if (argument == "--keep-open") {
      keepOpen = true;
    } else if (argument == "--print-title") {
      printTitle = true;
    }
  }
  if (out.empty()) {
    std::fputs("usage: zapotine_snapshot --out=PATH [--keep-open] [--print-title]\n", stderr);
    return 2;
  }
  HWND main = nullptr;
  if (!WaitFor([&] { return (main = FinishedMainWindow()) != nullptr; }, 60s)) {
    std::fputs("zapotine_snapshot: no Zapotine window finished typing a title\n", stderr);
    return 1;
  }
  // Let the last repaint reach the screen.
  Sleep(200);
  if (!Picture::OfWindow(main).SaveBmp(out)) {
    std::fputs("zapotine_snapshot: cannot write the picture\n", stderr);
    return 1;
  }
  if (printTitle) {
    std::printf("%s\n", Utf8FromWide(TextOf(DescendantWithId(main, 101))).c_str());
  }
  if (!keepOpen) {
    PostMessageW(main, WM_CLOSE, 0, 0);
  }
  return 0;
}
