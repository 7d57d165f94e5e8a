// The About box: a small black window naming the product. Built hidden the first time it is
// asked for, then shown modally as often as asked.
#pragma once

#include <array>

#include "ui/win/handles.h"
#include "ui/win/window.h"

namespace zapotine {

class AboutBox final : public win::Window {
 public:
  // Creates the window, hidden, owned by `owner`.
  explicit AboutBox(HWND owner);

  // Shows the box and returns once it is closed. The owner takes no input meanwhile, while its
  // timer goes on ticking.
  void ShowModal();

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCtlColorStatic(HDC dc, HWND label) const;
  void Close();
  void Layout(UINT dpi) override;

  // The product's name, what it does, who made it, where to write.
  std::array<HWND, 4> labels_{};
  HWND okButton_ = nullptr;
  win::FontHandle titleFont_;
  win::FontHandle textFont_;
  bool modal_ = false;
};

}  // namespace zapotine
