#include "ui/main_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <chrono>
#include <utility>

#include "ui/edit_command.h"
#include "ui/error_report.h"
#include "ui/tonight_menu.h"
#include "ui/win/dpi.h"
#include "ui/win/fonts.h"
#include "ui/win/mci_sound.h"
#include "ui/win/message_box.h"
#include "ui/win/system.h"
#include "ui/win/text.h"

namespace zapotine {

namespace {

constexpr int kAnotherButtonId = 100;
constexpr int kTitleLabelId = 101;
constexpr UINT_PTR kRevealTimerId = 1;
// The delay between letters: asked for 1 ms, a window timer ticks as fast as the system allows.
constexpr UINT kLetterDelayMs = 1;
constexpr UINT_PTR kAnotherButtonSubclassId = 1;
// Sent by "Un autre..." to its window when the right mouse button goes down on it.
constexpr UINT kAnotherButtonRightDown = WM_APP + 1;
// Posted by the watch of the data file's folder after each change there.
constexpr UINT kDataFolderChanged = WM_APP + 2;
constexpr UINT_PTR kFollowTimerId = 2;
// A save comes as several changes (emptied, written, renamed): the file is looked at once its
// folder has been quiet this long, well within a second of the last change.
constexpr UINT kQuietMs = 200;
// A file another program holds is looked at again after 250 ms, then twice as late each time,
// six times in all (some 16 s); after that only its next change brings it back.
constexpr UINT kFirstRetryMs = 250;
constexpr int kRetries = 6;
// Sent by "Un autre..." to its window for a key the window answers: Delete, Ctrl+Z.
constexpr UINT kAnotherButtonShortcut = WM_APP + 3;

constexpr wchar_t kCaption[] = L"Qu'est-ce qu'on regarde ???";

// The layout, in pixels at 96 dots per inch.
constexpr SIZE kClientSize{695, 95};
constexpr RECT kTitleLabel{32, 48, 32 + 625, 48 + 41};
constexpr RECT kAnotherButton{0, 0, 695, 25};
constexpr win::FontDesign kTitleFont{L"Lucida Handwriting", -19, true, ANSI_CHARSET};
constexpr win::FontDesign kButtonFont{L"MS Sans Serif", -11, false, DEFAULT_CHARSET};

// A fixed dialog frame: no resizing, no minimise or maximise box. Files dropped on the window
// open as data files; the style asks for them without loading the shell at start.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW | WS_EX_ACCEPTFILES;

// The files are found here, on the window's thread, before any dialog can change the current
// directory; they are opened on the sounds' own thread.
SoundPlayer::Opener SoundOpener(const wchar_t* fileName) {
  return [path = win::FindSoundFile(fileName)] { return AsSoundDevice(win::OpenWaveSound(path)); };
}

std::chrono::milliseconds SteadyNow() {
  return std::chrono::milliseconds(GetTickCount64());
}

}  // namespace

MainWindow::MainWindow(win::SystemLookSource readLook)
    : sounds_(SoundOpener(L"Dactylo.wav"), SoundOpener(L"caisse.wav"), &SteadyNow,
              &win::PrepareWaveOutput),
      readLook_(readLook),
      palette_(PaletteFor(readLook())) {
  const auto white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  const auto icon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
  CreateWindowOf({L"ZapotineMain", white, icon}, kCaption, kStyle, kExStyle,
                 {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0}, nullptr);
  // The label is drawn by this window: centred, never wrapped, "&" shown as it is.
  // It stays a static control holding the shown text: that text is what screen readers read.
  titleLabel_ = win::CreateControl(L"STATIC", L"", SS_OWNERDRAW, hwnd(), kTitleLabelId);
  titleAnnouncer_.emplace(titleLabel_);
  anotherButton_ = win::CreateControl(L"BUTTON", L"Un autre...", BS_DEFPUSHBUTTON | WS_TABSTOP,
                                      hwnd(), kAnotherButtonId);
  SetWindowSubclass(anotherButton_, &MainWindow::AnotherButtonProc, kAnotherButtonSubclassId,
                    reinterpret_cast<DWORD_PTR>(this));
  const UINT dpi = win::DpiOf(hwnd());
  Layout(dpi);
  PlaceCentred(dpi);

  contextMenu_ = BuildContextMenu();
  // The timer runs from the start, before any title is chosen.
  StartTicking();
}

void MainWindow::LoadFirstDataFile(const std::optional<FileName>& named) {
  // An error here is reported like that of any event, and start-up goes on.
  try {
    settings_.Load();
    // Before anything can start the sounds' thread: a box on the way, the window shown.
    FollowSoundsSwitch();
    if (named) {
      OpenChosenDataFile(*named);
    } else {
      LoadAndPick([this] { return loader_.LoadRemembered(); });
    }
  } catch (const std::exception& error) {
    // As under the box of a missing file: the ticks go on under this one too.
    sounds_.StartSoundThread();
    ReportError(hwnd(), error);
  }
}

void MainWindow::Show() {
  ShowWindow(hwnd(), SW_SHOW);
  UpdateWindow(hwnd());
  SetFocus(anotherButton_);
  // Only now: the sound system's start-up (40 to 60 ms of work under Wine) holds up whatever
  // window work runs beside it, even on another processor, and would hold up the first letter.
  // The first letter's sound follows as soon as the output is ready.
  sounds_.StartSoundThread();
  // After the sounds: the first announcement loads the accessibility services.
  if (std::exchange(announceWhenShown_, false)) {
    AnnounceTitle();
  }
}

void MainWindow::Layout(UINT dpi) {
  titleFont_ = win::MakeFont(kTitleFont, dpi);
  titlePainter_.emplace(titleFont_.get());
  buttonFont_ = win::MakeFont(kButtonFont, dpi);
  SendMessageW(anotherButton_, WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont_.get()), TRUE);
  win::MoveScaled(titleLabel_, kTitleLabel, dpi);
  win::MoveScaled(anotherButton_, kAnotherButton, dpi);
}

void MainWindow::PlaceCentred(UINT dpi) {
  const RECT frame =
      win::FrameAround({0, 0, win::Scaled(kClientSize.cx, dpi), win::Scaled(kClientSize.cy, dpi)},
                       kStyle, kExStyle, dpi);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  MoveTo({x, y, x + width, y + height});
}

void MainWindow::SetLabelText(std::u16string_view text) {
  titleText_.assign(win::WideView(text));
  // The control's own text is what screen readers and automation read.
  SetWindowTextW(titleLabel_, titleText_.c_str());
  InvalidateRect(titleLabel_, nullptr, FALSE);
}

void MainWindow::ShowStage(RevealStage stage) {
  titleStage_ = stage;
  InvalidateRect(titleLabel_, nullptr, FALSE);
}

void MainWindow::AnnounceTitle() {
  // A hidden window is not read.
  if (!IsWindowVisible(hwnd())) {
    announceWhenShown_ = true;
    return;
  }
  // The title on screen first: the first announcement loads the accessibility services, which
  // takes a moment.
  UpdateWindow(titleLabel_);
  titleAnnouncer_->Announce();
}

void MainWindow::FollowSystemLook() {
  const Palette palette = PaletteFor(readLook_());
  if (palette == palette_) {
    return;
  }
  palette_ = palette;
  InvalidateRect(hwnd(), nullptr, TRUE);
  InvalidateRect(titleLabel_, nullptr, FALSE);
}

// A window timer ticks through every modal loop of this thread: message boxes, dialogs, menus.
void MainWindow::StartTicking() {
  SetTimer(hwnd(), kRevealTimerId, kLetterDelayMs, nullptr);
}

void MainWindow::StopTicking() {
  KillTimer(hwnd(), kRevealTimerId);
}

void MainWindow::ShowErrorBox(std::string_view caption, std::string_view text) {
  // At start-up the window waits behind the box, and the timer's ticks go on under it: the
  // sounds get ready now, so that what the ticks ask for is heard when they ask.
  sounds_.StartSoundThread();
  win::ShowErrorBox(hwnd(), win::WideFromUtf8(caption), win::WideFromUtf8(text));
}

std::optional<FileName> MainWindow::RunOpenDialog() {
  const std::optional<std::wstring> chosen = openDialog_.Run(hwnd());
  if (!chosen) {
    return std::nullopt;
  }
  return FileName(win::Utf16View(*chosen));
}

void MainWindow::ShowContextMenu(MenuOpening opening) {
  UpdateContextMenu(contextMenu_.get(), reveal_.FinishedEntry() >= 0, seenFilms_.TitleToPutBack());
  CheckItem(contextMenu_.get(), MenuCommand::Together, secondList_.has_value());
  offer_ = OfferOf(titles_);
  FillTonightMenu(TonightSubmenu(contextMenu_.get()), offer_, choice_);
  if (opening == MenuOpening::Mouse) {
    return RunMenuCommand(PopupAtCursor(contextMenu_.get(), hwnd()));
  }
  // From the keyboard the menu drops from the button, whose focus it belongs to, wherever the
  // mouse is.
  RECT button{};
  GetWindowRect(anotherButton_, &button);
  RunMenuCommand(PopupAt(contextMenu_.get(), hwnd(), {button.left, button.bottom}, opening));
}

void MainWindow::RunMenuCommand(MenuCommand command) {
  if (const auto tonight = TonightChoiceFor(static_cast<UINT>(command), offer_, choice_)) {
    return ChooseTonight(*tonight);
  }
  switch (command) {
    case MenuCommand::Choose:
      return ChooseDataFile();
    case MenuCommand::Edit:
      return EditDataFile();
    case MenuCommand::Reload:
      return ReloadDataFile();
    case MenuCommand::Sounds:
      return SwitchSounds();
    case MenuCommand::About:
      return ShowAboutBox();
    case MenuCommand::Quit:
      return Quit();
    case MenuCommand::MarkSeen:
      return MarkSeen();
    case MenuCommand::PutBack:
      return PutBack();
    case MenuCommand::Together:
      return SwitchTogether();
    case MenuCommand::Tonight:
    case MenuCommand::None:
      return;
  }
}

void MainWindow::ChooseTonight(const FilmChoice& choice) {
  KeptFilms kept = FilmsKeptBoth(titles_, choice, SecondList());
  if (kept.count == 0) {
    win::ShowInformationBox(hwnd(), L"Ce soir", L"Aucun film de la liste ne répond à ce choix.");
    return;
  }
  choice_ = choice;
  DrawWithin(std::move(kept));
  PickAnother();
}

void MainWindow::SwitchTogether() {
  if (secondList_) {
    secondList_.reset();
    DrawWithin(FilmsKeptBoth(titles_, choice_, nullptr));
    return PickAnother();
  }
  const std::optional<std::wstring> chosen = secondDialog_.Run(hwnd(), L"Films en commun avec...");
  // Closed while the dialog was up, the program ends without reading anything.
  if (!chosen || win::QuitRequested()) {
    return;
  }
  const FileName second(win::Utf16View(*chosen));
  std::optional<FilmIndex> list = ReadSecondList(secondFiles_, second, *this);
  if (!list) {
    return;
  }
  KeptFilms kept = FilmsKeptBoth(titles_, choice_, &*list);
  if (kept.count == 0) {
    win::ShowInformationBox(hwnd(), L"À deux",
                            std::wstring(win::WideView(NoFilmInCommonText(loadedFile_, second))));
    return;
  }
  secondFile_ = second;
  secondList_ = std::move(list);
  DrawWithin(std::move(kept));
  PickAnother();
}

void MainWindow::FollowChoice() {
  if (choice_.IsEmpty() && !secondList_) {
    return;
  }
  offer_ = OfferOf(titles_);
  choice_ = FittedTo(choice_, offer_);
  KeptFilms kept = FilmsKeptBoth(titles_, choice_, SecondList());
  if (kept.count == 0 && !choice_.IsEmpty()) {
    // Nothing fits any more: the whole list again, or the films in common.
    choice_ = {};
    kept = FilmsKeptBoth(titles_, choice_, SecondList());
  }
  if (kept.count == 0) {
    // No film in common any more: the whole list.
    secondList_.reset();
    kept = FilmsKeptBoth(titles_, choice_, nullptr);
  }
  DrawWithin(std::move(kept));
}

void MainWindow::DrawWithin(KeptFilms kept) {
  reveal_.KeepOnly(titles_.TitleCount(), std::move(kept.bits));
  ShowChoiceInCaption(kept.count);
}

void MainWindow::ShowChoiceInCaption(std::int32_t kept) {
  const std::u16string words =
      DrawSummary(secondList_ ? &secondFile_ : nullptr, choice_, offer_, kept);
  if (words.empty()) {
    SetWindowTextW(hwnd(), kCaption);
    return;
  }
  const std::wstring caption =
      std::wstring(kCaption) + L" \u2014 " + std::wstring(win::WideView(words));
  SetWindowTextW(hwnd(), caption.c_str());
}

void MainWindow::PickFromLoaded(const std::optional<FileName>& loaded) {
  seenFilms_.ListLoaded(loader_.LoadedStamp());
  // "Recharger" keeps the choice and "À deux"; another file, named in a box on the way, ends them.
  if (loaded && *loaded != loadedFile_) {
    choice_ = {};
    secondList_.reset();
  }
  if (choice_.IsEmpty() && !secondList_) {
    ShowChoiceInCaption(0);
  }
  FollowChoice();
  if (loaded) {
    loadedFile_ = *loaded;
    PickAnother();
  }
}

template <typename Load>
void MainWindow::LoadAndPick(Load load) {
  std::optional<FileName> loaded;
  try {
    loaded = load();
  } catch (...) {
    FollowOpened();
    throw;
  }
  FollowOpened();
  PickFromLoaded(loaded);
}

void MainWindow::FollowOpened() {
  if (const auto& opened = files_.LastOpened()) {
    followed_.Follow(opened->fullName, opened->stamp, hwnd(), kDataFolderChanged);
  }
}

void MainWindow::LookAtDataFileAfter(UINT delayMs) {
  // The same timer again: each change puts the look off.
  SetTimer(hwnd(), kFollowTimerId, delayMs, nullptr);
}

void MainWindow::LookAtDataFileLater() {
  if (followRetries_ < kRetries) {
    LookAtDataFileAfter(kFirstRetryMs << followRetries_);
    ++followRetries_;
  }
}

void MainWindow::FollowDataFile() {
  // Never under a load's box or dialog, nor under the About box: once they are gone.
  if (!IsWindowEnabled(hwnd())) {
    followWhenEnabled_ = true;
    return;
  }
  if (!followed_.ChangedByOthers()) {
    return;
  }
  std::optional<win::OpenedDataFile> opened = win::OpenDataFile(followed_.name());
  if (!opened) {
    return LookAtDataFileLater();
  }
  // Into a list of its own: a read that fails for a moment leaves the list as it was.
  TitleList reread;
  try {
    ReadTitleList(*opened->file, reread);
  } catch (const ListTooLargeError&) {
    // As a reload: what was read is the list, and the error is reported.
    reveal_.CarryRoundOver(titles_, reread);
    titles_ = std::move(reread);
    followed_.Read(opened->stamp);
    FollowChoice();
    throw;
  } catch (const InOutError&) {
    return LookAtDataFileLater();
  }
  reveal_.CarryRoundOver(titles_, reread);
  titles_ = std::move(reread);
  followed_.Read(opened->stamp);
  FollowChoice();
}

void MainWindow::OpenChosenDataFile(const FileName& chosen) {
  // Choosing, dropping or naming a file clears "Ce soir" and ends "À deux", the same file's
  // included.
  choice_ = {};
  secondList_.reset();
  LoadAndPick([&] { return loader_.LoadChosen(chosen); });
}

void MainWindow::ChooseDataFile() {
  const std::optional<FileName> chosen = RunOpenDialog();
  // Closed while the dialog was up, the program ends without opening or storing anything.
  if (chosen && !win::QuitRequested()) {
    OpenChosenDataFile(*chosen);
  }
}

// Dropped files open as if chosen in the file dialog: the first of them.
void MainWindow::OpenDroppedFile(HDROP drop) {
  const std::optional<std::wstring> first = win::TakeFirstDroppedFile(drop);
  // While a box, the dialog or the About box is up the window takes no input, drops included: a
  // load must not start inside another.
  if (first && IsWindowEnabled(hwnd())) {
    OpenChosenDataFile(FileName(win::Utf16View(*first)));
  }
}

void MainWindow::ReloadDataFile() {
  if (secondList_) {
    // A second file that cannot be read is said so, and its films stay as they were read last;
    // the data file is read again all the same.
    try {
      if (std::optional<FilmIndex> again = ReadSecondList(secondFiles_, secondFile_, *this)) {
        secondList_ = std::move(again);
      }
    } catch (const InOutError& error) {
      ReportError(hwnd(), error);
    }
  }
  LoadAndPick([this] { return loader_.LoadRemembered(); });
}

void MainWindow::EditDataFile() {
  RunExternal(hwnd(), EditorStartFor(settings_.DataFileName()));
}

void MainWindow::MarkSeen() {
  const std::int32_t entry = reveal_.FinishedEntry();
  if (entry < 0) {
    return;
  }
  const std::u16string title(reveal_.ShownText());
  const EditOutcome outcome = seenFilms_.MarkSeen(loadedFile_, titles_, entry, title);
  if (!outcome.done) {
    return ShowErrorBox(kEditErrorCaption, outcome.message);
  }
  // The list in memory is already the file's new content: the change it makes is not read again.
  followed_.NoteOwnWrite(seenFilms_.ListStamp());
  reveal_.MarkSeen(outcome.entry, outcome.listKept);
  FollowChoice();
}

void MainWindow::PutBack() {
  if (!seenFilms_.TitleToPutBack()) {
    return;
  }
  const EditOutcome outcome = seenFilms_.PutBack(titles_);
  if (!outcome.done) {
    return ShowErrorBox(kEditErrorCaption, outcome.message);
  }
  followed_.NoteOwnWrite(seenFilms_.ListStamp());
  reveal_.PutBack(titles_, outcome.entry, outcome.listKept);
  FollowChoice();
}

bool MainWindow::OnShortcut(WPARAM key) {
  // Not while a box or a dialog is up: the window takes no input then.
  if (!IsWindowEnabled(hwnd())) {
    return false;
  }
  if (key == VK_DELETE) {
    MarkSeen();
    return true;
  }
  if (key == 'Z' && (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
    PutBack();
    return true;
  }
  return false;
}

void MainWindow::ShowAboutBox() {
  if (!aboutBox_) {
    aboutBox_.emplace(hwnd(), readLook_);
  }
  aboutBox_->ShowModal();
}

void MainWindow::SwitchSounds() {
  settings_.SetSoundsOn(!settings_.SoundsOn());
  settings_.SaveSounds();
  FollowSoundsSwitch();
}

void MainWindow::FollowSoundsSwitch() {
  sounds_.SwitchOn(settings_.SoundsOn());
  ShowSoundsSwitch(contextMenu_.get(), settings_.SoundsOn());
}

void MainWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
  const Ink ink = titleStage_ == RevealStage::Typing     ? palette_.typing
                  : titleStage_ == RevealStage::Finished ? palette_.finished
                                                         : palette_.seen;
  win::FillWithColour(item.hDC, item.rcItem, ink.background);
  SetTextColor(item.hDC, ink.text);
  SetBkColor(item.hDC, ink.background);
  // Tabs expand and line ends break lines; the text is clipped at the label's edges. A NUL
  // ends the text, as it ends the control's own text.
  titlePainter_->Paint(item.hDC, item.rcItem, titleText_);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kAnotherButtonId && HIWORD(wParam) == BN_CLICKED) {
        PickAnother();
      }
      return 0;
    case WM_TIMER:
      if (wParam == kRevealTimerId) {
        OnTick();
      } else if (wParam == kFollowTimerId) {
        KillTimer(hwnd(), kFollowTimerId);
        FollowDataFile();
      }
      return 0;
    case kDataFolderChanged:
      followRetries_ = 0;
      LookAtDataFileAfter(kQuietMs);
      return 0;
    case WM_ENABLE:
      if (wParam != FALSE && std::exchange(followWhenEnabled_, false)) {
        LookAtDataFileAfter(kQuietMs);
      }
      return 0;
    case kAnotherButtonRightDown:
      ShowContextMenu(MenuOpening::Mouse);
      return 0;
    case kAnotherButtonShortcut:
      return OnShortcut(wParam) ? 1 : 0;
    case WM_KEYDOWN:
      if (OnShortcut(wParam)) {
        return 0;
      }
      return Default(message, wParam, lParam);
    case WM_CONTEXTMENU:
      // Shift+F10 or the Menu key, on the button that has the focus; a right press on the button
      // opened the menu already, and nothing else of the window has one.
      if (GET_X_LPARAM(lParam) == -1 && GET_Y_LPARAM(lParam) == -1) {
        ShowContextMenu(MenuOpening::Keyboard);
      }
      return 0;
    case WM_DROPFILES:
      OpenDroppedFile(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_DRAWITEM:
      OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(hwnd(), &client);
      win::FillWithColour(reinterpret_cast<HDC>(wParam), client, palette_.mainWindow);
      return TRUE;
    }
    case WM_SYSCOLORCHANGE:
      // The button draws itself in the system's colours, told as a top-level window is.
      SendMessageW(anotherButton_, message, wParam, lParam);
      FollowSystemLook();
      return 0;
    case WM_SETTINGCHANGE:
      // High contrast turned on or off comes as a change of settings.
      FollowSystemLook();
      return 0;
    case WM_SETFOCUS:
      // "Un autre..." is the one control that takes the keyboard.
      SetFocus(anotherButton_);
      return 0;
    case WM_DESTROY:
      StopTicking();
      titleAnnouncer_->Forget();
      RemoveWindowSubclass(anotherButton_, &MainWindow::AnotherButtonProc,
                           kAnotherButtonSubclassId);
      PostQuitMessage(0);
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

// Hands a right-button press on "Un autre..." to its window, where errors are reported; the
// left button goes on to the ordinary click. The button's class turns a quick second press into
// a double click, which is a press all the same.
LRESULT CALLBACK MainWindow::AnotherButtonProc(HWND button, UINT message, WPARAM wParam,
                                               LPARAM lParam, UINT_PTR, DWORD_PTR self) {
  if (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK) {
    SendMessageW(reinterpret_cast<MainWindow*>(self)->hwnd(), kAnotherButtonRightDown, 0, 0);
    return 0;
  }
  if (message == WM_KEYDOWN && SendMessageW(reinterpret_cast<MainWindow*>(self)->hwnd(),
                                            kAnotherButtonShortcut, wParam, 0) != 0) {
    return 0;
  }
  return DefSubclassProc(button, message, wParam, lParam);
}

}  // namespace zapotine
