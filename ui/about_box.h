// The About box: a small black window naming the product. Built hidden the first time it is
// asked for, then shown modally as often as asked.
#pragma once

#include <array>

#include "ui/palette.h"
#include "ui/win/display_settings.h"
#include "ui/win/handles.h"
#include "ui/win/window.h"

namespace zapotine {

class AboutBox final : public win::Window {
 public:
  // Creates the window, hidden, owned by `owner`; its colours follow `readLook`.
  AboutBox(HWND owner, win::SystemLookSource readLook);

  // Shows the box and returns once it is closed. The owner takes no input meanwhile, while its
  // timer goes on ticking.
  void ShowModal();

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCtlColorStatic(HDC dc, HWND label) const;
  void Close();
  void FollowSystemLook();
  void Layout(UINT dpi) override;

  // The product's name, what it does, who made it, where to write.
  std::array<HWND, 4> labels_{};
  HWND okButton_ = nullptr;
  win::FontHandle titleFont_;
  win::FontHandle textFont_;
  bool modal_ = false;
  win::SystemLookSource readLook_;
  Palette palette_;
};

}  // namespace zapotine
