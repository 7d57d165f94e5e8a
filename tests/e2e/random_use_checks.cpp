// The checks after every step of a random run: the program lives and answers, shows no window it
// should not, remembers the right file and keeps its titles, and settles on a title in navy.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/app.h"
#include "tests/e2e/random_use.h"
#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

// The process's visible top-level windows must be exactly the main one, so one popup more makes
// this false. A disabled main window counts as not alone, since a modal window disables its owner
// while it is up.
bool RandomUse::Alone() const {
  const HWND main = Main();
  return main != nullptr && IsWindowVisible(main) && IsWindowEnabled(main) &&
         ShownWindows(app_->pid()) == std::vector<HWND>{main};
}

// One good look is not enough: Alone() is asked through HoldsFor() with 100 ms, so the short gap
// between one modal window closing and the next one opening does not pass for the end.
void RandomUse::WaitAlone() {
  if (!WaitFor([&] { return HoldsFor([&] { return Alone(); }, 100ms); })) {
    Fail("the main window is not back alone and enabled; shown:" +
         Describe(ShownWindows(app_->pid())));
  }
}

// Looks once, without waiting, and in one direction: a window in `allowed` may be missing, but one
// outside it fails the run.
void RandomUse::CheckOnly(std::initializer_list<HWND> allowed) {
  for (const HWND window : ShownWindows(app_->pid())) {
    if (std::find(allowed.begin(), allowed.end(), window) == allowed.end()) {
      Fail("a window it should not show:" + Describe({window}) +
           "\n  all shown:" + Describe(ShownWindows(app_->pid())));
    }
  }
}

void RandomUse::CheckAlive() {
  if (!app_->process().Running()) {
    Fail("the program ended, exit code " +
         std::to_string(app_->process().WaitExit(0ms).value_or(0)));
  }
  // WM_NULL asks for nothing, so a reply shows only that the main window's thread still handles
  // its messages.
  DWORD_PTR ignored = 0;
  const auto asked = std::chrono::steady_clock::now();
  // Waited for, whatever the system thinks of a program that was slow to start.
  if (!SendMessageTimeoutW(Main(), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &ignored)) {
    // Read before anything else, since later calls may replace the thread's last error.
    const DWORD error = GetLastError();
    const auto waited =
        std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() - asked);
    Fail("the program did not answer within 2 s (error " + std::to_string(error) + " after " +
         std::to_string(waited.count()) + " ms)");
  }
}

// Compares the type and the raw bytes, so a value of another type fails even if its text looks the
// same, and a missing value fails too.
void RandomUse::CheckRemembered() {
  const auto holds = [&](const std::optional<RegistryValue>& value) {
    return value && value->type == REG_SZ && value->bytes == StringBytes(data_.wstring());
  };
  // A drop is posted: its load may still be under way.
  if (!WaitFor([&] { return holds(ReadStoredDataFileName()); }, 2s)) {
    // Read again after the wait ran out, so the message shows the value as it stands now.
    const std::optional<RegistryValue> value = ReadStoredDataFileName();
    const std::wstring stored =
        value ? std::wstring(reinterpret_cast<const wchar_t*>(value->bytes.data()),
                             value->bytes.size() / sizeof(wchar_t))
              : L"<none>";
    Fail("the program remembers \"" + Utf8FromWide(stored) + "\", not \"" +
         Utf8FromWide(data_.wstring()) + "\"");
  }
}

// One look, no waiting; callers that need the end state poll it. With a title taken out, the text
// must be that title plus its ending and the grey must be there with no navy or red left, so a
// half-changed label does not count.
bool RandomUse::Settled() const {
  if (!seenOnScreen_) {
    return app_->RevealDone(Showable());
  }
  const Picture label = app_->LabelPicture();
  return app_->LabelText() == *seenOnScreen_ + L" : vu !" && label.Has(0x808080) &&
         !label.Has(kNavy) && !label.Has(kRed);
}

// A file the shelf has no record of is skipped, as there is nothing to compare it with.
void RandomUse::CheckTitlesKept() {
  if (!shelf_.Holds(data_)) {
    return;
  }
  // Filled anew at each try, so the message lists what the last reading found.
  std::string found;
  if (!WaitFor([&] { return shelf_.TitlesKept(data_, found); }, 2s)) {
    Fail("the data file and its list of films seen do not hold the titles written:" + found);
  }
}

void RandomUse::CheckSettled() {
  if (seenOnScreen_) {
    if (!WaitFor([&] { return Settled(); })) {
      Fail("the title taken out is not shown in grey as seen: \"" +
           Utf8FromWide(app_->LabelText()) + "\"");
    }
    return;
  }
  if (app_->WaitRevealDone(Showable())) {
    return;
  }
  const Picture label = app_->LabelPicture();
  std::string expected;
  for (const std::wstring& title : titles_) {
    expected += "\n    \"" + Utf8FromWide(title) + "\"";
  }
  Fail("the label did not settle on a title of " + Utf8FromWide(data_.filename().wstring()) +
       " in navy: it shows \"" + Utf8FromWide(app_->LabelText()) + "\"" +
       (label.Has(kRed) ? ", with red" : "") + (label.Has(kNavy) ? ", with navy" : "") +
       "; the file's titles:" + expected);
}

namespace {

// The decade of a title that ends with " (YYYY)", 0 for none: as the program reads a plain list.
int DecadeOfTitle(const std::wstring& title) {
  // The ending takes 7 characters, and the size is tested first because `size() - 7` is unsigned
  // and would wrap on a shorter title.
  if (title.size() < 7 || title.compare(title.size() - 7, 2, L" (") != 0 || title.back() != L')') {
    return 0;
  }
  int year = 0;
  // The four digits stand just before the closing bracket: "Film (1987)" has 11 characters, its "
  // (" starts at 4 and its digits run from 6 to 9.
  for (std::size_t i = title.size() - 5; i < title.size() - 1; ++i) {
    if (title[i] < L'0' || title[i] > L'9') {
      return 0;
    }
    year = year * 10 + (title[i] - L'0');
  }
  // Whole division drops the last digit: 1987 / 10 * 10 gives 1980. A year out of range, such as
  // 1869, counts as none.
  return year >= 1870 && year <= 2099 ? year / 10 * 10 : 0;
}

}  // namespace

// Each decade once, in rising order; titles without a year add nothing.
std::vector<int> RandomUse::Decades() const {
  std::vector<int> decades;
  for (const std::wstring& title : titles_) {
    const int decade = DecadeOfTitle(title);
    if (decade != 0 && std::find(decades.begin(), decades.end(), decade) == decades.end()) {
      decades.push_back(decade);
    }
  }
  std::sort(decades.begin(), decades.end());
  return decades;
}

// Brings the expected choice in line with the titles left, 0 standing for no choice. It has to run
// after titles_ changes and before CheckKeptByChoice(), which would otherwise hold the label to a
// decade that is gone.
void RandomUse::FitChoice() {
  const std::vector<int> decades = Decades();
  if (std::find(decades.begin(), decades.end(), decade_) == decades.end()) {
    decade_ = 0;
  }
  // With A deux, no film of both lists left in that decade: the program drops the choice first.
  if (together_ && decade_ != 0 && InCommon(decade_).empty()) {
    decade_ = 0;
  }
}

// Reads the label at once, so the title must already be fully shown. A title taken out is skipped:
// with " : vu !" after it, it no longer ends with its year and would read as decade 0.
void RandomUse::CheckKeptByChoice() {
  if (!drew_ || decade_ == 0 || seenOnScreen_) {
    return;
  }
  const std::wstring shown = app_->LabelText();
  if (DecadeOfTitle(shown) != decade_) {
    Fail("Ce soir keeps the " + std::to_string(decade_) + "s, but the title drawn is \"" +
         Utf8FromWide(shown) + "\"");
  }
}

// Titles match by their exact text and keep the order of titles_; decade 0 takes them all, with or
// without a year.
std::vector<std::wstring> RandomUse::InCommon(int decade) const {
  std::vector<std::wstring> common;
  for (const std::wstring& title : titles_) {
    if (std::find(secondTitles_.begin(), secondTitles_.end(), title) != secondTitles_.end() &&
        (decade == 0 || DecadeOfTitle(title) == decade)) {
      common.push_back(title);
    }
  }
  return common;
}

// First corrects what is expected, then compares the program with it: with no film left in both
// lists, together_ is dropped before the caption is read.
void RandomUse::FitTogether() {
  if (together_ && InCommon(0).empty()) {
    together_ = false;
  }
  const std::wstring words =
      L" \u2014 \u00e0 deux avec \u00ab " + second_.filename().wstring() + L" \u00bb";
  // Searched for anywhere in the caption, and waited for both ways: the words must appear when
  // together_ is set and go away when it is not.
  const auto captionSays = [&] { return TextOf(Main()).find(words) != std::wstring::npos; };
  // The program follows a file saved from the editor a moment after the save.
  if (!WaitFor([&] { return captionSays() == together_; }, 5s)) {
    Fail(std::string("the caption ") + (together_ ? "does not say" : "still says") + " A deux: \"" +
         Utf8FromWide(TextOf(Main())) + "\"");
  }
  if (!second_.empty()) {
    // Opened as binary so that line ends are not translated and the comparison is byte for byte.
    std::ifstream in(second_, std::ios::binary);
    if (std::string(std::istreambuf_iterator<char>(in), {}) != secondBytes_) {
      Fail("the second file of A deux changed");
    }
  }
  // Settled() is asked only once here: a label still on its way to a title is passed over, not
  // failed.
  if (together_ && drew_ && !seenOnScreen_ && Settled()) {
    const std::wstring shown = app_->LabelText();
    if (std::find(secondTitles_.begin(), secondTitles_.end(), shown) == secondTitles_.end()) {
      Fail("A deux keeps the films of " + Utf8FromWide(second_.filename().wstring()) +
           ", but the title drawn is \"" + Utf8FromWide(shown) + "\"");
    }
  }
}

}  // namespace zapotine::e2e
