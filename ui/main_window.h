// The main window: "Un autre..." across the top, and the label the titles are typed into.
// It holds the program's state for the whole run and wires the window's events to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/loading.h"
#include "app/seen_films.h"
#include "app/together.h"
#include "settings/settings.h"
#include "titles/film_choice.h"
#include "titles/reveal.h"
#include "titles/title_list.h"
#include "ui/about_box.h"
#include "ui/colour.h"
#include "ui/context_menu.h"
#include "ui/followed_data_file.h"
#include "ui/palette.h"
#include "ui/sounds.h"
#include "ui/win/display_settings.h"
#include "ui/win/dropped_files.h"
#include "ui/win/handles.h"
#include "ui/win/live_region.h"
#include "ui/win/open_dialog.h"
#include "ui/win/registry_store.h"
#include "ui/win/text_drawing.h"
#include "ui/win/win32_data_files.h"
#include "ui/win/win32_file_system.h"
#include "ui/win/window.h"

namespace zapotine {

class MainWindow final : public win::Window, private RevealView, private LoadHost {
 public:
  // Builds the window, hidden, with its controls and sounds; its colours follow `readLook`.
  explicit MainWindow(win::SystemLookSource readLook = &win::ReadSystemLook);

  // Reads the settings and loads the data file, with any message box or file dialog that
  // takes, before the window is shown: the file `named` on the command line as if chosen with
  // the file dialog, or else the remembered one.
  void LoadFirstDataFile(const std::optional<FileName>& named);
  void Show();

 private:
  // RevealView
  void SetLabelText(std::u16string_view text) override;
  void ShowStage(RevealStage stage) override;
  void StartTicking() override;
  void StopTicking() override;
  void PlayTypingSound() override { sounds_.PlayTyping(); }
  void PlayClosingSound() override { sounds_.PlayClosing(); }
  void AnnounceTitle() override;
  bool AnimationsOn() override { return win::AnimationsOn(); }

  // LoadHost
  void ShowErrorBox(std::string_view caption, std::string_view text) override;
  std::optional<FileName> RunOpenDialog() override;
  bool QuitRequested() override { return win::QuitRequested(); }
  void ListReplaced() override { reveal_.StartAfresh(); }

  // What the user can ask for.
  void PickAnother() {
    sounds_.ClearRefusals();
    reveal_.Start(titles_);
  }
  void OnTick() { reveal_.Tick(); }
  void ShowContextMenu(MenuOpening opening);
  void RunMenuCommand(MenuCommand command);
  void ChooseDataFile();
  void OpenDroppedFile(HDROP drop);
  void EditDataFile();
  void ReloadDataFile();
  void ShowAboutBox();
  void SwitchSounds();
  void Quit() { PostMessageW(hwnd(), WM_CLOSE, 0, 0); }
  // "Vu !": the finished title on screen leaves the data file for the list of films seen.
  void MarkSeen();
  // "Remettre": the title "Vu !" took out last comes back.
  void PutBack();
  // "Ce soir": `choice` from now on, and a title drawn among the films it keeps; when it keeps
  // none, a box says so and nothing changes.
  void ChooseTonight(const FilmChoice& choice);
  // "À deux": a second file chosen in a dialog, and a title drawn among the films both lists
  // have; when in use already, it ends, and a title is drawn among the whole list.
  void SwitchTogether();
  // The second list, when "À deux" is in use.
  const FilmIndex* SecondList() const { return secondList_ ? &*secondList_ : nullptr; }
  // After the list changed: the choice less what the list no longer offers (none at all when no
  // film fits any more; then "À deux" too), the draws within its films, the caption.
  void FollowChoice();
  // The draws within the films `kept`, and the caption that tells it.
  void DrawWithin(KeptFilms kept);
  // The program's caption, then "À deux"'s second file, what "Ce soir" chose and how many films
  // they keep.
  void ShowChoiceInCaption(std::int32_t kept);
  // Delete and Ctrl+Z, wherever the window's keyboard focus is.
  bool OnShortcut(WPARAM key);

  // The sounds and the menu's mark as the settings say.
  void FollowSoundsSwitch();
  // Types a title from the file a load read; nothing when the load gave up.
  void PickFromLoaded(const std::optional<FileName>& loaded);
  // Runs a load, then follows the file it opened, even one whose read failed half-way: the list
  // is that file's.
  template <typename Load>
  void LoadAndPick(Load load);
  void FollowOpened();
  // The file followed changed on disk: it is looked at once its folder has been quiet a moment.
  void LookAtDataFileAfter(UINT delayMs);
  // Reads the file followed again when someone else changed it, keeping the title on screen and
  // what this round has shown.
  void FollowDataFile();
  // A file held by another program, or unreadable for a moment, is looked at again a few times,
  // each time later, then left until its next change.
  void LookAtDataFileLater();
  // Loads a file the user pointed at, and types a title from it.
  void OpenChosenDataFile(const FileName& chosen);

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Layout(UINT dpi) override;
  void OnDrawItem(const DRAWITEMSTRUCT& item);
  // Takes the colours of the theme the user chose, at once, whatever is on screen.
  void FollowSystemLook();
  void PlaceCentred(UINT dpi);
  static LRESULT CALLBACK AnotherButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR id, DWORD_PTR self);

  // Plays what the reveal asks for: built before it, ended after it.
  Sounds sounds_;

  // The program's state.
  win::RegistryStore store_;
  Settings settings_{store_};
  TitleList titles_;
  SystemUtcClock clock_;
  Reveal reveal_{*this, clock_};
  win::Win32DataFiles files_;
  win::Win32FileSystem fileSystem_;
  DataFileLoader loader_{files_, settings_, titles_, *this, &fileSystem_};
  // The file the list was read from, watched for changes others make. Its own writes go through
  // followed_.NoteOwnWrite().
  FollowedDataFile followed_;
  int followRetries_ = 0;
  // A change seen while a box or a dialog was up is looked at once the window takes input again.
  bool followWhenEnabled_ = false;
  SeenFilms seenFilms_{fileSystem_};
  // The file the list was read from.
  FileName loadedFile_;
  // What "Ce soir" keeps, for the whole run and never stored, and what the list offers.
  FilmChoice choice_;
  ChoiceOffer offer_;
  // "À deux"'s second file and its films, read when chosen and at "Recharger", never written,
  // never stored; nothing while it is not in use.
  FileName secondFile_;
  std::optional<FilmIndex> secondList_;
  win::Win32DataFiles secondFiles_;  // files_ tells which data file to follow: not this one

  // The window's parts.
  HWND titleLabel_ = nullptr;
  std::optional<win::LiveRegion> titleAnnouncer_;
  HWND anotherButton_ = nullptr;
  win::OpenDialog openDialog_;
  win::OpenDialog secondDialog_;
  win::MenuHandle contextMenu_;
  // Built the first time it is asked for, then shown again and again.
  std::optional<AboutBox> aboutBox_;
  win::FontHandle titleFont_;
  std::optional<win::TextPainter> titlePainter_;  // made with titleFont_, for each density
  win::FontHandle buttonFont_;

  win::SystemLookSource readLook_;
  Palette palette_;
  std::wstring titleText_;
  RevealStage titleStage_ = RevealStage::Typing;
  // A title completed before the window was shown is announced once it is.
  bool announceWhenShown_ = false;
};

}  // namespace zapotine
