// Random use: the real zapotine.exe driven by a long, seeded sequence of what a person can do with
// it, and checked after every step: the program lives and answers, shows no window it should not,
// remembers the right file, and once settled its label holds a whole title of the file last
// loaded, in navy.
//   e2e_random_use --zapotine=PATH [--artifacts=FOLDER] [--actions=N] [--seed=N]
// ZAPOTINE_RANDOM_ACTIONS and ZAPOTINE_RANDOM_SEED give the same when the options do not; the
// seed defaults to the clock. The seed is printed first: the same seed and at least as many
// actions repeat the same actions (the program's own picks and the timing may differ).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/e2e/app.h"
#include "tests/e2e/file_delivery.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/win32_support.h"
#include "titles/data_file.h"
#include "ui/win/win32_data_files.h"

namespace zapotine::e2e {

namespace {

namespace fs = std::filesystem;

// What a failed check throws: the run stops there and says how to repeat it.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& what) {
  throw Failure(what);
}

class Dice {
 public:
  explicit Dice(std::uint64_t seed) : engine_(seed) {}
  int Roll(int faces) { return std::uniform_int_distribution<int>(0, faces - 1)(engine_); }
  bool Chance(int percent) { return Roll(100) < percent; }
  template <typename T>
  const T& OneOf(const std::vector<T>& choices) {
    return choices[static_cast<std::size_t>(Roll(static_cast<int>(choices.size())))];
  }

 private:
  std::mt19937_64 engine_;
};

// Titles: none is a part of another, since each ends with a number of its own; the Windows-1252
// ones fit every encoding.
const std::vector<std::wstring> kWesternTitles = {
    L"Le Fabuleux Destin d\u2019Am\u00e9lie Poulain",
    L"La Cit\u00e9 de la peur",
    L"\u00catre et avoir",
    L"\u00c7a tourne \u00e0 Manhattan",
    L"Le D\u00eener de cons",
    L"\u00ab Les Quatre Cents Coups \u00bb",
    L"D\u00e9licatessen",
    L"Les Bronz\u00e9s font du ski",
    L"Un \u00e9t\u00e9 br\u00fblant \u00e0 5 \u20ac",
    L"\u0152dipe roi, c\u0153ur fid\u00e8le",
};
const std::vector<std::wstring> kOtherScripts = {
    L"\u0421\u0442\u0430\u043b\u043a\u0435\u0440",
    L"\u5343\u3068\u5343\u5c0b\u306e\u795e\u96a0\u3057",
    L"Caf\u00e9 \u2014 \u0421\u0442\u0430\u043b\u043a\u0435\u0440 \u2014 \u5343\u3068\u5343\u5c0b",
};

struct Encoding {
  const char* name;
  bool unicode;  // holds every script
  std::string (*bytes)(const std::wstring& text);
};

const std::vector<Encoding> kEncodings = {
    {"UTF-8 with its mark", true,
     [](const std::wstring& text) { return "\xEF\xBB\xBF" + Utf8FromWide(text); }},
    {"UTF-8", true, [](const std::wstring& text) { return Utf8FromWide(text); }},
    {"UTF-16 LE", true,
     [](const std::wstring& text) { return "\xFF\xFE" + Utf16Bytes(text, false); }},
    {"UTF-16 BE", true,
     [](const std::wstring& text) { return "\xFE\xFF" + Utf16Bytes(text, true); }},
    {"Windows-1252", false, [](const std::wstring& text) { return win::Cp1252FromWide(text); }},
};

// The data files of a run, and what each holds on disk.
class Shelf {
 public:
  explicit Shelf(Dice& dice) : dice_(dice) {}

  fs::path Write() {
    const int number = ++count_;
    const fs::path file = folder_.path() / (L"films " + std::to_wstring(number) +
                                            (dice_.Chance(50) ? L" \u00e0 voir.txt" : L".txt"));
    Fill(file);
    return file;
  }

  // New titles under the same name, maybe in another encoding, as an editor saves them.
  void Rewrite(const fs::path& file) { Fill(file); }

  void Remove(const fs::path& file) {
    fs::remove(file);
    fs::remove(SeenListOf(file));
    titles_.erase(file);
    written_.erase(file);
  }

  // The list of films seen beside a data file, which "Vu !" writes.
  static fs::path SeenListOf(const fs::path& file) {
    return file.parent_path() / (file.stem().wstring() + L" - d\u00e9j\u00e0 vus.txt");
  }
  // "Vu !" took `title` out of `file`, "Remettre" put it back: what the data file holds now.
  void TakenOut(const fs::path& file, const std::wstring& title) {
    std::vector<std::wstring>& titles = titles_.at(file);
    titles.erase(std::find(titles.begin(), titles.end(), title));
  }
  void PutBack(const fs::path& file, const std::wstring& title) {
    titles_.at(file).push_back(title);
  }

  // The data file and its list of films seen hold between them exactly the titles last written,
  // and the data file those the shelf expects there.
  bool TitlesKept(const fs::path& file, std::string& found) const {
    std::multiset<std::wstring> inData;
    std::multiset<std::wstring> both;
    for (const std::wstring& title : TitlesIn(file)) {
      inData.insert(title);
      both.insert(title);
    }
    if (fs::exists(SeenListOf(file))) {
      for (const std::wstring& title : TitlesIn(SeenListOf(file))) {
        both.insert(title);
      }
    }
    const std::vector<std::wstring>& expected = titles_.at(file);
    const std::vector<std::wstring>& written = written_.at(file);
    found.clear();
    for (const std::wstring& title : both) {
      found += " \"" + Utf8FromWide(title) + "\"";
    }
    return inData == std::multiset<std::wstring>(expected.begin(), expected.end()) &&
           both == std::multiset<std::wstring>(written.begin(), written.end());
  }

  fs::path MakeFolder() {
    return folder_.MakeFolder(L"dossier " + std::to_wstring(++count_) + L".txt");
  }

  bool Holds(const fs::path& file) const { return titles_.count(file) != 0; }

  const std::vector<std::wstring>& Titles(const fs::path& file) const {
    const auto found = titles_.find(file);
    if (found == titles_.end()) {
      Fail("no titles known for " + Utf8FromWide(file.wstring()));
    }
    return found->second;
  }

  // A file on disk, or a new one.
  fs::path Existing() {
    if (titles_.empty() || dice_.Chance(30)) {
      return Write();
    }
    auto file = titles_.begin();
    std::advance(file, dice_.Roll(static_cast<int>(titles_.size())));
    return file->first;
  }

  const std::string& lastEncoding() const { return lastEncoding_; }
  const fs::path& folder() const { return folder_.path(); }

 private:
  void Fill(const fs::path& file) {
    const Encoding& encoding = dice_.OneOf(kEncodings);
    const std::wstring lineEnd = dice_.Chance(70) ? L"\r\n" : L"\r";
    const int count = 1 + dice_.Roll(5);
    const int number = ++count_;
    std::vector<std::wstring> titles;
    std::wstring text;
    for (int i = 0; i < count; ++i) {
      const bool otherScript = encoding.unicode && dice_.Chance(25);
      std::wstring title = dice_.OneOf(otherScript ? kOtherScripts : kWesternTitles);
      // Long ones, to be caught in the middle of their typing.
      if (dice_.Chance(20)) {
        title += L" / " + title + L" / " + title;
      }
      title += L" n\u00b0" + std::to_wstring(number) + L"." + std::to_wstring(i + 1);
      text += title;
      if (i + 1 < count || dice_.Chance(50)) {
        text += lineEnd;
      }
      titles.push_back(std::move(title));
    }
    folder_.Write(file.filename().wstring(), encoding.bytes(text));
    // Another content: the films seen of the one before are no longer this file's.
    fs::remove(SeenListOf(file));
    written_[file] = titles;
    titles_[file] = std::move(titles);
    lastEncoding_ = encoding.name;
  }

  Dice& dice_;
  TempFolder folder_;
  int count_ = 0;
  // The non-empty titles of a file as the program reads them.
  static std::vector<std::wstring> TitlesIn(const fs::path& file) {
    win::Win32DataFiles files;
    const auto opened = files.Open(file.u16string());
    if (!opened) {
      Fail("cannot read " + Utf8FromWide(file.wstring()));
    }
    TitleList list;
    ReadTitleList(*opened, list);
    std::vector<std::wstring> titles;
    for (std::int32_t i = 0; i < list.TitleCount(); ++i) {
      const std::u16string title = list.TitleText(i);
      if (!title.empty()) {
        titles.emplace_back(title.begin(), title.end());
      }
    }
    return titles;
  }

  std::map<fs::path, std::vector<std::wstring>> titles_;
  // What each file held when last written, before any "Vu !".
  std::map<fs::path, std::vector<std::wstring>> written_;
  std::string lastEncoding_;
};

struct ShownQuery {
  DWORD pid;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectShown(HWND window, LPARAM context) {
  auto& query = *reinterpret_cast<ShownQuery*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == query.pid && IsWindowVisible(window)) {
    query.found.push_back(window);
  }
  return TRUE;
}

// The top-level windows of process `pid` that are shown.
std::vector<HWND> ShownWindows(DWORD pid) {
  ShownQuery query{pid, {}};
  EnumWindows(&CollectShown, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

std::string Describe(const std::vector<HWND>& windows) {
  std::string text;
  for (const HWND window : windows) {
    wchar_t caption[256] = {};
    GetWindowTextW(window, caption, 256);
    text += "\n    " + Utf8FromWide(ClassOf(window)) + " \"" + Utf8FromWide(caption) + "\"" +
            (IsWindowEnabled(window) ? "" : " (disabled)");
  }
  return text.empty() ? " none" : text;
}

// Mouse input at `at`, on the screen; absolute places run from 0 to 65535 across it.
INPUT MouseAt(POINT at, DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return input;
}

POINT MiddleOf(HWND window) {
  const RECT rect = WindowRect(window);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Brings the mouse to `at` and waits until the system has it there.
void BringMouseTo(POINT at) {
  MoveCursorTo(at);
  WaitFor(
      [&] {
        const POINT now = CursorPosition();
        return std::abs(now.x - at.x) <= 1 && std::abs(now.y - at.y) <= 1;
      },
      1s);
}

// As a hand clicks: the mouse goes there, then the button goes down and up where it is. Each
// event carries its place, so that the press cannot land where the mouse was before.
void ClickAt(POINT at, MouseButton button = MouseButton::Left) {
  BringMouseTo(at);
  const bool left = button == MouseButton::Left;
  INPUT inputs[] = {MouseAt(at, left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN),
                    MouseAt(at, left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP)};
  SendInput(2, inputs, sizeof(INPUT));
}

void Click(HWND window, MouseButton button = MouseButton::Left) {
  ClickAt(MiddleOf(window), button);
}

// The close box of a window's caption, found as the system finds it under the mouse.
std::optional<POINT> CloseBoxOf(HWND window) {
  const RECT frame = WindowRect(window);
  for (LONG y = frame.top + 2; y < frame.top + 40; y += 2) {
    for (LONG x = frame.right - 2; x > frame.right - 80; x -= 2) {
      DWORD_PTR hit = 0;
      if (SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000,
                              &hit) &&
          hit == HTCLOSE) {
        return POINT{x, y};
      }
    }
  }
  return std::nullopt;
}

class RandomUse {
 public:
  explicit RandomUse(std::uint64_t seed) : dice_(seed), shelf_(dice_) {}

  void Start();
  void Step(int number);
  void Finish() { CheckSettled(); }

 private:
  struct Action {
    const char* name;
    int weight;
    void (RandomUse::*run)();
    // A settled label stays as it was.
    bool keepsLabel;
  };
  static const std::vector<Action> kActions;

  // The person's actions.
  void AnotherClick();
  void AnotherBurst();
  void AnotherSpace() { PressAnother(VK_SPACE); }
  void AnotherEnter() { PressAnother(VK_RETURN); }
  void RightPress();
  void QuickSecondRightPress();
  void ShiftF10();
  void ChooseCancelled();
  void ChooseFile();
  void ChooseMissingName();
  void Edit();
  void Reload();
  void RewriteAndReload();
  void About();
  void SwitchSounds();
  void DeleteAndReload();
  void Drop();
  void DropFolder();
  void LabelClick() { Click(app_->Label()); }
  void QuitAndStartAgain();
  void MarkSeenByMenu() { MarkSeen(true); }
  void MarkSeenByDelete() { MarkSeen(false); }
  void PutBackByMenu() { PutBack(true); }
  void PutBackByCtrlZ() { PutBack(false); }
  void MarkSeen(bool byMenu);
  void PutBack(bool byMenu);

  // Their parts.
  void PressAnother(WORD key);
  void CheckPressTaken(bool wasSettled);
  void Loaded(const fs::path& file) {
    data_ = file;
    titles_ = shelf_.Titles(file);
    replaced_.clear();
    seenOnScreen_.reset();
    canPutBack_ = false;
    listStale_ = false;
  }
  // The titles the label may show: those of the list, and until the next title those of a list
  // the file replaced under the title on screen.
  std::vector<std::wstring> Showable() const {
    std::vector<std::wstring> titles = titles_;
    titles.insert(titles.end(), replaced_.begin(), replaced_.end());
    return titles;
  }
  void ChooseInMenu(MenuCommand item);
  void RestHandOnButton();
  HWND WaitModal(HWND window, const char* what);
  void TakeKeyboard(HWND window, const char* what);
  void CloseErrorBox(HWND box, int way);
  void CancelDialog(HWND dialog, int way);
  // The "Erreur" box and the dialog after a file that does not open, until a file does:
  // `sameNameReturns` when the name tried again can be made to open.
  void Recover(bool sameNameReturns);
  void Note(const std::string& detail) { std::printf(" (%s)", detail.c_str()); }

  // The checks.
  HWND Main() const { return app_->MainWindow(); }
  bool Alone() const;
  void WaitAlone();
  void CheckOnly(std::initializer_list<HWND> allowed);
  void CheckAlive();
  void CheckRemembered();
  void CheckSettled();
  // The label holds a whole title in navy, or the title "Vu !" took out, in grey.
  bool Settled() const;
  void CheckTitlesKept();

  Dice dice_;
  Shelf shelf_;
  std::optional<App> app_;
  fs::path data_;                     // the name the program remembers
  std::vector<std::wstring> titles_;  // of the file last loaded, as it is now on disk
  std::vector<std::wstring> replaced_;
  bool soundsOn_ = true;  // as the registry has it, for this run and the next
  // The title "Vu !" took out, still on screen.
  std::optional<std::wstring> seenOnScreen_;
  bool canPutBack_ = false;
  std::wstring lastSeen_;  // the title "Vu !" took out last
  // The data file was saved from the editor since the load: where "Remettre" puts a title back is
  // the program's to choose.
  bool listStale_ = false;
};

const std::vector<RandomUse::Action> RandomUse::kActions = {
    {"Un autre... clicked", 10, &RandomUse::AnotherClick, false},
    {"Un autre... clicked several times quickly", 5, &RandomUse::AnotherBurst, false},
    {"Space on Un autre...", 5, &RandomUse::AnotherSpace, false},
    {"Enter on Un autre...", 5, &RandomUse::AnotherEnter, false},
    {"right press, Escape", 4, &RandomUse::RightPress, true},
    {"a quick second right press", 3, &RandomUse::QuickSecondRightPress, true},
    {"Shift+F10", 4, &RandomUse::ShiftF10, true},
    {"Choisir, cancelled", 3, &RandomUse::ChooseCancelled, true},
    {"Choisir a file", 5, &RandomUse::ChooseFile, false},
    {"Choisir a missing name", 1, &RandomUse::ChooseMissingName, false},
    {"Editer, then the editor closed", 2, &RandomUse::Edit, true},
    {"Recharger", 3, &RandomUse::Reload, false},
    {"the file rewritten, then Recharger", 4, &RandomUse::RewriteAndReload, false},
    {"A propos", 5, &RandomUse::About, true},
    {"Sons", 2, &RandomUse::SwitchSounds, true},
    {"the file deleted, then Recharger", 3, &RandomUse::DeleteAndReload, false},
    {"files dropped", 4, &RandomUse::Drop, false},
    {"a folder dropped", 1, &RandomUse::DropFolder, false},
    {"a left click on the label", 3, &RandomUse::LabelClick, true},
    {"Quitter, then a new start", 1, &RandomUse::QuitAndStartAgain, false},
    {"Vu ! from the menu", 3, &RandomUse::MarkSeenByMenu, false},
    {"Vu ! with Delete", 3, &RandomUse::MarkSeenByDelete, false},
    {"Remettre from the menu", 2, &RandomUse::PutBackByMenu, false},
    {"Remettre with Ctrl+Z", 2, &RandomUse::PutBackByCtrlZ, false},
};

void RandomUse::Start() {
  DeleteAppKey();
  Loaded(shelf_.Write());
  SetStoredDataFileName(data_.wstring());
  const auto started = std::chrono::steady_clock::now();
  app_.emplace(gProgram, shelf_.folder());
  if (app_->WaitMainWindow() == nullptr) {
    Fail("the main window never came");
  }
  std::printf("   0 start (%s), window after %lld ms\n", shelf_.lastEncoding().c_str(),
              static_cast<long long>(std::chrono::duration_cast<Milliseconds>(
                                         std::chrono::steady_clock::now() - started)
                                         .count()));
  CheckAlive();
  WaitAlone();
  CheckSettled();
}

void RandomUse::Step(int number) {
  // A person acts on the window once it is back to itself: the last step's checks waited for
  // that already, unless something came up since.
  if (!Alone()) {
    WaitAlone();
  }
  int total = 0;
  for (const Action& action : kActions) {
    total += action.weight;
  }
  int roll = dice_.Roll(total);
  const Action* chosen = &kActions.front();
  for (const Action& action : kActions) {
    if (roll < action.weight) {
      chosen = &action;
      break;
    }
    roll -= action.weight;
  }
  // Or in the middle of a reveal, when the last step did not wait for its end.
  const bool settleAfter = dice_.Chance(60);
  std::printf("%4d %s", number, chosen->name);
  const bool wasSettled = Settled();
  const std::wstring shown = app_->LabelText();
  const bool seenAction =
      chosen->run == &RandomUse::MarkSeenByMenu || chosen->run == &RandomUse::MarkSeenByDelete ||
      chosen->run == &RandomUse::PutBackByMenu || chosen->run == &RandomUse::PutBackByCtrlZ;

  const auto started = std::chrono::steady_clock::now();
  (this->*chosen->run)();
  if (!chosen->keepsLabel && !seenAction) {
    seenOnScreen_.reset();  // a new title, or a load
  }

  CheckAlive();
  WaitAlone();
  CheckRemembered();
  CheckTitlesKept();
  if (chosen->keepsLabel && wasSettled &&
      !HoldsFor([&] { return app_->LabelText() == shown && Settled(); }, 200ms)) {
    Fail("the label changed: it showed \"" + Utf8FromWide(shown) + "\", now \"" +
         Utf8FromWide(app_->LabelText()) + "\"");
  }
  if (settleAfter) {
    CheckSettled();
  }
  const auto took =
      std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() - started);
  std::printf(" %s, %lld ms\n", settleAfter ? "settled" : "not waited for",
              static_cast<long long>(took.count()));
  std::fflush(stdout);
}

void RandomUse::AnotherClick() {
  const bool wasSettled = app_->RevealDone(Showable());
  Click(app_->Button());
  CheckPressTaken(wasSettled);
}

void RandomUse::AnotherBurst() {
  const int presses = 2 + dice_.Roll(4);
  std::vector<int> gaps;
  for (int i = 1; i < presses; ++i) {
    gaps.push_back(dice_.Roll(80));
  }
  Note(std::to_string(presses) + " presses");
  const bool wasSettled = app_->RevealDone(Showable());
  Click(app_->Button());
  for (const int gap : gaps) {
    Sleep(static_cast<DWORD>(gap));
    Click(app_->Button());
  }
  CheckPressTaken(wasSettled);
}

void RandomUse::PressAnother(WORD key) {
  TakeKeyboard(Main(), "the main window");
  const bool wasSettled = app_->RevealDone(Showable());
  PressKeys({key});
  CheckPressTaken(wasSettled);
}

// A title in navy gives way to a new typing, in red, of a title from the list as it is now.
void RandomUse::CheckPressTaken(bool wasSettled) {
  if (wasSettled && !WaitFor([&] { return !app_->RevealDone(Showable()); }, 2s)) {
    Fail("the press on \"Un autre...\" started no new title");
  }
  replaced_.clear();
}

void RandomUse::RightPress() {
  RestHandOnButton();
  const HWND menu = app_->OpenMenu();
  if (menu == nullptr) {
    Fail("a right press on \"Un autre...\" opened no menu");
  }
  CheckOnly({Main(), menu});
  PressKeys({VK_ESCAPE});
  if (!WaitFor([&] { return !IsWindowVisible(menu); })) {
    Fail("Escape left the menu open");
  }
}

void RandomUse::QuickSecondRightPress() {
  RestHandOnButton();
  const HWND first = app_->OpenMenu();
  if (first == nullptr) {
    Fail("a right press on \"Un autre...\" opened no menu");
  }
  PressKeys({VK_ESCAPE});
  if (!WaitFor([&] { return !IsWindowVisible(first); })) {
    Fail("Escape left the menu open");
  }
  // Within the double-click time, on the same spot.
  Click(app_->Button(), MouseButton::Right);
  const HWND second = WaitTopWindow(app_->pid(), L"#32768");
  if (second == nullptr) {
    Fail("a quick second right press opened no menu");
  }
  CheckOnly({Main(), second});
  PressKeys({VK_ESCAPE});
  if (!WaitFor([&] { return !IsWindowVisible(second); })) {
    Fail("Escape left the menu open");
  }
}

void RandomUse::ShiftF10() {
  const bool choose = dice_.Chance(40);
  const int cancelWay = dice_.Roll(2);
  TakeKeyboard(Main(), "the main window");
  PressKeys({VK_SHIFT, VK_F10});
  const HWND menu = WaitTopWindow(app_->pid(), L"#32768");
  if (menu == nullptr) {
    Fail("Shift+F10 opened no menu");
  }
  CheckOnly({Main(), menu});
  if (!choose) {
    Note("Escape");
    PressKeys({VK_ESCAPE});
    if (!WaitFor([&] { return !IsWindowVisible(menu); })) {
      Fail("Escape left the menu open");
    }
    return;
  }
  // The first item is selected: past "Vu !" and "Remettre", Enter chooses a data file.
  Note("Enter, the dialog cancelled");
  PressKeys({VK_DOWN});
  PressKeys({VK_DOWN});
  PressKeys({VK_RETURN});
  const HWND dialog = WaitModal(app_->WaitOpenDialog(), "the file dialog");
  CancelDialog(dialog, cancelWay);
}

void RandomUse::ChooseInMenu(MenuCommand item) {
  RestHandOnButton();
  if (!app_->Choose(item)) {
    Fail("the context menu did not open or close");
  }
}

void RandomUse::ChooseCancelled() {
  const int way = dice_.Roll(2);
  ChooseInMenu(MenuCommand::Choose);
  CancelDialog(WaitModal(app_->WaitOpenDialog(), "the file dialog"), way);
}

void RandomUse::ChooseFile() {
  const fs::path file = shelf_.Existing();
  Note(Utf8FromWide(file.filename().wstring()));
  ChooseInMenu(MenuCommand::Choose);
  const HWND dialog = WaitModal(app_->WaitOpenDialog(), "the file dialog");
  OpenInDialog(dialog, file);
  Loaded(file);
}

void RandomUse::ChooseMissingName() {
  ChooseInMenu(MenuCommand::Choose);
  const HWND dialog = WaitModal(app_->WaitOpenDialog(), "the file dialog");
  OpenInDialog(dialog, shelf_.folder() / L"pas l\u00e0.txt");
  Recover(false);
}

void RandomUse::Edit() {
  const bool rewrite = dice_.Chance(50);
  ChooseInMenu(MenuCommand::Edit);
  // Not the program's window: found by its caption, the data file's name being this run's own.
  const HWND editor = WaitTopWindow(0, L"Notepad", data_.filename().wstring());
  if (editor == nullptr) {
    Fail("Editer showed no editor with " + Utf8FromWide(data_.filename().wstring()));
  }
  const auto saved = std::chrono::steady_clock::now();
  if (rewrite) {
    // Saved from the editor: the list follows the file, the title on screen stays.
    replaced_ = Showable();
    shelf_.Rewrite(data_);
    titles_ = shelf_.Titles(data_);
    listStale_ = true;
    Note("saved as " + shelf_.lastEncoding());
  }
  PostMessageW(editor, WM_CLOSE, 0, 0);
  if (!WaitFor([&] { return !IsWindow(editor); })) {
    Fail("the editor did not close");
  }
  // The next "Un autre..." draws from the new titles once the program had its second to read them.
  const auto since = std::chrono::steady_clock::now() - saved;
  if (rewrite && since < 1s) {
    Sleep(static_cast<DWORD>(std::chrono::duration_cast<Milliseconds>(1s - since).count()));
  }
}

void RandomUse::Reload() {
  ChooseInMenu(MenuCommand::Reload);
  Loaded(data_);
}

// The sounds go off or on, and the registry says which.
void RandomUse::SwitchSounds() {
  soundsOn_ = !soundsOn_;
  Note(soundsOn_ ? "on" : "off");
  ChooseInMenu(MenuCommand::Sounds);
  const std::vector<BYTE> stored{static_cast<BYTE>(soundsOn_ ? 1 : 0), 0, 0, 0};
  if (!WaitFor(
          [&] {
            const std::optional<RegistryValue> value = ReadStoredSoundsSwitch();
            return value && value->type == REG_DWORD && value->bytes == stored;
          },
          2s)) {
    Fail(std::string("Sons did not store the sounds ") + (soundsOn_ ? "on" : "off"));
  }
}

void RandomUse::RewriteAndReload() {
  shelf_.Rewrite(data_);
  Note(shelf_.lastEncoding());
  ChooseInMenu(MenuCommand::Reload);
  Loaded(data_);
}

void RandomUse::About() {
  const char* const kWays[] = {"OK", "Enter", "Escape", "the close box"};
  const int way = dice_.Roll(4);
  Note(kWays[way]);
  ChooseInMenu(MenuCommand::About);
  const HWND about = WaitModal(WaitTopWindow(app_->pid(), L"ZapotineAbout"), "the About box");
  if (IsWindowEnabled(Main())) {
    Fail("the main window takes input under the About box");
  }
  switch (way) {
    case 0:
      Click(DescendantWithId(about, IDOK));
      break;
    case 1:
      TakeKeyboard(about, "the About box");
      PressKeys({VK_RETURN});
      break;
    case 2:
      TakeKeyboard(about, "the About box");
      PressKeys({VK_ESCAPE});
      break;
    default: {
      const std::optional<POINT> closeBox = CloseBoxOf(about);
      if (!closeBox) {
        Fail("the About box has no close box");
      }
      ClickAt(*closeBox);
    }
  }
  if (!WaitFor([&] { return !IsWindowVisible(about); }, 2s)) {
    Fail(std::string("the About box stayed open after ") + kWays[way]);
  }
}

void RandomUse::DeleteAndReload() {
  shelf_.Remove(data_);
  ChooseInMenu(MenuCommand::Reload);
  Recover(true);
}

void RandomUse::Drop() {
  std::vector<fs::path> files{shelf_.Existing()};
  if (dice_.Chance(30)) {
    files.push_back(shelf_.Existing());
  }
  Note(std::to_string(files.size()) + " file(s)");
  std::vector<std::wstring> names;
  for (const fs::path& file : files) {
    names.push_back(file.wstring());
  }
  if (!DropFiles(app_->process(), Main(), names)) {
    Fail("the drop could not be made");
  }
  // The first of them opens.
  Loaded(files.front());
}

void RandomUse::DropFolder() {
  if (!DropFiles(app_->process(), Main(), {shelf_.MakeFolder().wstring()})) {
    Fail("the drop could not be made");
  }
  Recover(false);
}

void RandomUse::QuitAndStartAgain() {
  const bool missing = dice_.Chance(35);
  canPutBack_ = false;
  ChooseInMenu(MenuCommand::Quit);
  const std::optional<DWORD> code = app_->process().WaitExit();
  if (!code) {
    Fail("Quitter did not end the program");
  }
  if (*code != 0) {
    Fail("the program ended with exit code " + std::to_string(*code));
  }
  if (missing) {
    Note("the remembered file deleted");
    shelf_.Remove(data_);
  }
  app_.reset();
  app_.emplace(gProgram, shelf_.folder());
  if (missing) {
    Recover(true);
  } else {
    Loaded(data_);
  }
  if (app_->WaitMainWindow() == nullptr) {
    Fail("the main window never came");
  }
}

// "Vu !" on the title on screen once it is whole; with nothing to take out, the item is greyed and
// the key does nothing, which a person sees and leaves.
void RandomUse::MarkSeen(bool byMenu) {
  if (seenOnScreen_) {
    Note("nothing to take out");
    return;
  }
  if (titles_.size() < 2) {
    Note("the last title stays");  // a file of no title would show an empty one
    return;
  }
  // A person waits for the whole title before saying it was seen.
  CheckSettled();
  const std::wstring shown = app_->LabelText();
  if (byMenu) {
    ChooseInMenu(MenuCommand::MarkSeen);
  } else {
    TakeKeyboard(Main(), "the main window");
    PressKeys({VK_DELETE});
  }
  if (std::find(titles_.begin(), titles_.end(), shown) == titles_.end()) {
    // Saved from the editor without it: the box says this one is gone, and nothing changes.
    const HWND box = WaitModal(app_->WaitErrorBox(), "the box of a title no longer in the file");
    Note("not in the file any more");
    CloseErrorBox(box, dice_.Roll(3));
    return;
  }
  if (!WaitFor([&] { return app_->LabelText() == shown + L" : vu !"; }, 5s)) {
    Fail("\"Vu !\" did not mark \"" + Utf8FromWide(shown) + "\" as seen");
  }
  Note(Utf8FromWide(shown));
  shelf_.TakenOut(data_, shown);
  titles_ = shelf_.Titles(data_);
  seenOnScreen_ = shown;
  lastSeen_ = shown;
  canPutBack_ = true;
}

void RandomUse::PutBack(bool byMenu) {
  if (!canPutBack_ || listStale_) {
    Note("nothing to put back");
    return;
  }
  const std::wstring title = lastSeen_;
  if (byMenu) {
    ChooseInMenu(MenuCommand::PutBack);
  } else {
    TakeKeyboard(Main(), "the main window");
    PressKeys({VK_CONTROL, 'Z'});
  }
  shelf_.PutBack(data_, title);
  titles_ = shelf_.Titles(data_);
  canPutBack_ = false;
  if (seenOnScreen_) {
    seenOnScreen_.reset();
    if (!WaitFor([&] { return app_->LabelText() == title && app_->RevealDone(titles_); }, 5s)) {
      Fail("\"Remettre\" did not show \"" + Utf8FromWide(title) + "\" in navy again");
    }
  }
}

// The mouse comes to rest on "Un autre..." before the right press that opens the menu: a move
// that reaches the open menu late takes its selection away from the keys that choose an item.
void RandomUse::RestHandOnButton() {
  BringMouseTo(MiddleOf(app_->Button()));
  Sleep(50);
}

HWND RandomUse::WaitModal(HWND window, const char* what) {
  if (window == nullptr) {
    Fail(std::string(what) + " never came; shown:" + Describe(ShownWindows(app_->pid())) +
         "\n  in front:" + Describe({GetForegroundWindow()}));
  }
  // Its own input, once it takes it.
  if (!WaitFor([&] { return IsWindowEnabled(window) && IsWindowVisible(window); })) {
    Fail(std::string(what) + " never took input");
  }
  CheckOnly({Main(), window});
  return window;
}

void RandomUse::TakeKeyboard(HWND window, const char* what) {
  if (GetForegroundWindow() == window) {
    return;
  }
  // A person brings the main window forward with a click on it.
  if (window == Main()) {
    Click(app_->Label());
  }
  if (!WaitFor([&] { return GetForegroundWindow() == window; }, 2s)) {
    Fail(std::string(what) + " never took the keyboard");
  }
}

void RandomUse::CloseErrorBox(HWND box, int way) {
  const char* const kWays[] = {"OK", "Enter", "Escape"};
  Note(std::string("box: ") + kWays[way]);
  switch (way) {
    case 0:
      Click(DescendantWithId(box, IDOK));
      break;
    case 1:
      TakeKeyboard(box, "the error box");
      PressKeys({VK_RETURN});
      break;
    default:
      TakeKeyboard(box, "the error box");
      PressKeys({VK_ESCAPE});
  }
  if (!WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); })) {
    Fail("the error box did not close");
  }
}

void RandomUse::CancelDialog(HWND dialog, int way) {
  Note(way == 0 ? "Annuler" : "Escape");
  if (way == 0) {
    PostCommand(dialog, IDCANCEL);
  } else {
    TakeKeyboard(dialog, "the file dialog");
    PressKeys({VK_ESCAPE});
  }
  if (!WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); })) {
    Fail("the file dialog did not close");
  }
}

void RandomUse::Recover(bool sameNameReturns) {
  const int cancels = dice_.Roll(3);
  const bool sameName = sameNameReturns && dice_.Chance(30);
  Note(std::to_string(cancels) + " dialog(s) cancelled, then " +
       (sameName ? "the same name made again" : "a good file"));
  for (int i = 0;; ++i) {
    const int boxWay = dice_.Roll(3);
    const int cancelWay = dice_.Roll(2);
    const HWND box = WaitModal(app_->WaitErrorBox(), "the error box");
    if (BoxText(box) !=
        L"Fichier de donn\u00E9es introuvable...\rFaut reconfigurer tout \u00E7a, s'pas ?") {
      Fail("the error box says \"" + Utf8FromWide(BoxText(box)) + "\"");
    }
    CloseErrorBox(box, boxWay);
    const HWND dialog = WaitModal(app_->WaitOpenDialog(), "the file dialog after the error box");
    if (i < cancels) {
      CancelDialog(dialog, cancelWay);
      continue;
    }
    if (sameName) {
      // Cancelling tries the same name again, which opens now.
      shelf_.Rewrite(data_);
      CancelDialog(dialog, cancelWay);
      Loaded(data_);
    } else {
      const fs::path good = shelf_.Write();
      OpenInDialog(dialog, good);
      Loaded(good);
    }
    return;
  }
}

bool RandomUse::Alone() const {
  const HWND main = Main();
  return main != nullptr && IsWindowVisible(main) && IsWindowEnabled(main) &&
         ShownWindows(app_->pid()) == std::vector<HWND>{main};
}

void RandomUse::WaitAlone() {
  if (!WaitFor([&] { return HoldsFor([&] { return Alone(); }, 100ms); })) {
    Fail("the main window is not back alone and enabled; shown:" +
         Describe(ShownWindows(app_->pid())));
  }
}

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
  DWORD_PTR ignored = 0;
  const auto asked = std::chrono::steady_clock::now();
  // Waited for, whatever the system thinks of a program that was slow to start.
  if (!SendMessageTimeoutW(Main(), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &ignored)) {
    const DWORD error = GetLastError();
    const auto waited =
        std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() - asked);
    Fail("the program did not answer within 2 s (error " + std::to_string(error) + " after " +
         std::to_string(waited.count()) + " ms)");
  }
}

void RandomUse::CheckRemembered() {
  const auto holds = [&](const std::optional<RegistryValue>& value) {
    return value && value->type == REG_SZ && value->bytes == StringBytes(data_.wstring());
  };
  // A drop is posted: its load may still be under way.
  if (!WaitFor([&] { return holds(ReadStoredDataFileName()); }, 2s)) {
    const std::optional<RegistryValue> value = ReadStoredDataFileName();
    const std::wstring stored =
        value ? std::wstring(reinterpret_cast<const wchar_t*>(value->bytes.data()),
                             value->bytes.size() / sizeof(wchar_t))
              : L"<none>";
    Fail("the program remembers \"" + Utf8FromWide(stored) + "\", not \"" +
         Utf8FromWide(data_.wstring()) + "\"");
  }
}

bool RandomUse::Settled() const {
  if (!seenOnScreen_) {
    return app_->RevealDone(Showable());
  }
  const Picture label = app_->LabelPicture();
  return app_->LabelText() == *seenOnScreen_ + L" : vu !" && label.Has(0x808080) &&
         !label.Has(kNavy) && !label.Has(kRed);
}

void RandomUse::CheckTitlesKept() {
  if (!shelf_.Holds(data_)) {
    return;
  }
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

std::optional<std::uint64_t> NumberOption(std::string_view argument, std::string_view name) {
  if (!argument.starts_with(name)) {
    return std::nullopt;
  }
  return std::stoull(std::string(argument.substr(name.size())));
}

std::optional<std::uint64_t> NumberFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    return std::nullopt;
  }
  return std::stoull(value);
}

}  // namespace

}  // namespace zapotine::e2e

int main(int argc, char** argv) {
  using namespace zapotine::e2e;
  std::optional<std::uint64_t> actions = NumberFromEnvironment("ZAPOTINE_RANDOM_ACTIONS");
  std::optional<std::uint64_t> seed = NumberFromEnvironment("ZAPOTINE_RANDOM_SEED");
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("--zapotine=")) {
      const std::string path(argument.substr(11));
      gProgram = WindowsPathOf(std::wstring(path.begin(), path.end()));
    } else if (argument.starts_with("--artifacts=")) {
      const std::string path(argument.substr(12));
      gArtifacts = WindowsPathOf(std::wstring(path.begin(), path.end()));
    } else if (const auto count = NumberOption(argument, "--actions=")) {
      actions = count;
    } else if (const auto number = NumberOption(argument, "--seed=")) {
      seed = number;
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (gProgram.empty() || !std::filesystem::exists(gProgram)) {
    std::fprintf(stderr,
                 "usage: e2e_random_use --zapotine=PATH [--artifacts=FOLDER] [--actions=N] "
                 "[--seed=N]\n");
    return 2;
  }
  if (!seed) {
    seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) %
           1000000000u;
  }
  const int count = static_cast<int>(actions.value_or(300));
  std::printf("random use: seed %llu, %d actions\n", static_cast<unsigned long long>(*seed), count);
  std::fflush(stdout);

  // The user's own remembered data file comes back after the run.
  const SavedDataFileName keep;
  int step = 0;
  const auto started = std::chrono::steady_clock::now();
  try {
    RandomUse run(*seed);
    run.Start();
    for (step = 1; step <= count; ++step) {
      run.Step(step);
    }
    run.Finish();
  } catch (const std::exception& error) {
    std::printf("\nFAILED at action %d: %s\n", step, error.what());
    std::printf("repeat with: scripts/random-use.sh %d %llu\n", std::max(step, 1),
                static_cast<unsigned long long>(*seed));
    if (!gArtifacts.empty()) {
      const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      Picture::OfScreen(screen).SaveBmp(gArtifacts / L"random-use-failure.bmp");
    }
    std::fflush(stdout);
    DeleteAppKey();
    return 1;
  }
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("random use: %d actions passed in %.0f s (seed %llu)\n", count, seconds,
              static_cast<unsigned long long>(*seed));
  DeleteAppKey();
  return 0;
}
