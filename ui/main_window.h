// The main window: "Un autre..." across the top, and the label the titles are typed into.
// It holds the program's state for the whole run and wires the window's events to it.
#pragma once

#include <string>
#include <string_view>

#include "settings/registry_store.h"
#include "settings/settings.h"
#include "titles/colour.h"
#include "titles/loading.h"
#include "titles/reveal.h"
#include "titles/title_list.h"
#include "ui/about_box.h"
#include "ui/sound_player.h"
#include "ui/win/handles.h"
#include "ui/win/open_dialog.h"
#include "ui/win/win32_data_files.h"
#include "ui/win/window.h"

namespace zapotine {

class TForm1 final : public win::Window, private RevealView, private LoadHost {
 public:
  // Builds the window, hidden, with its controls and sounds; its timer runs from now on.
  TForm1();

  // Reads the settings and loads the data file, with any message box or file dialog that
  // takes, before the window is shown.
  void FormCreate();
  void SetAboutBox(TForm2& aboutBox) { Form2 = &aboutBox; }
  void Show();

 private:
  // RevealView
  void SetLabelText(std::string_view text) override;
  void SetLabelColour(Colour colour) override;
  void SetTimerInterval(unsigned milliseconds) override;
  void SetTimerEnabled(bool enabled) override;
  void PlayTypingSound() override { MediaPlayer1.Play(); }
  void PlayClosingSound() override { MediaPlayer2.Play(); }

  // LoadHost
  void ShowErrorBox(std::string_view caption, std::string_view text) override;
  std::optional<FileName> RunOpenDialog() override;
  void ClickAnotherButton() override { Button1Click(); }

  // Events.
  void Button1Click() { reveal_.StartReveal(titles_); }
  void Timer1Timer() { reveal_.RevealTick(); }
  void Button1MouseDown();
  void N11Click();
  void Editerlefichierdedonnees1Click();
  void Recharger1Click() { loader_.LoadDataFile(settings_.DataFileName()); }
  void Apropos1Click();
  void exit1Click() { PostMessageW(hwnd(), WM_CLOSE, 0, 0); }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDrawItem(const DRAWITEMSTRUCT& item) const;
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  void Layout(UINT dpi);
  void PlaceCentred(UINT dpi);
  void RestartTimer();
  static LRESULT CALLBACK Button1Proc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);

  // The program's state.
  RegistryStore store_;
  Settings settings_{store_};
  TitleList titles_;
  SystemUtcClock clock_;
  Reveal reveal_{*this, clock_};
  win::Win32DataFiles files_;
  DataFileLoader loader_{files_, settings_, titles_, *this};

  // The window's parts.
  HWND video = nullptr;
  HWND Button1 = nullptr;
  SoundPlayer MediaPlayer1;
  SoundPlayer MediaPlayer2;
  win::OpenDialog OpenDialog1;
  win::MenuHandle PopupMenu1;
  TForm2* Form2 = nullptr;
  win::FontHandle videoFont_;
  win::FontHandle buttonFont_;

  std::wstring videoText_;
  Colour videoColour_ = clRed;
  unsigned timerInterval_ = 1;
  bool timerEnabled_ = false;
};

}  // namespace zapotine
