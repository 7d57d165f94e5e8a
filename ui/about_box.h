// The About box: a small black window naming the product. Built hidden once, shown modally
// as often as asked.
#pragma once

#include <array>

#include "ui/win/handles.h"
#include "ui/win/window.h"

namespace zapotine {

class TForm2 final : public win::Window {
 public:
  // Creates the window, hidden, owned by `owner`.
  explicit TForm2(HWND owner);

  // Shows the box and returns once it is closed. The owner takes no input meanwhile, while its
  // timer goes on ticking.
  void ShowModal();

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCtlColorStatic(HDC dc, HWND label) const;
  void Button1Click();
  void Layout(UINT dpi);

  // Label1 to Label4.
  std::array<HWND, 4> labels_{};
  HWND Button1 = nullptr;
  win::FontHandle titleFont_;
  win::FontHandle textFont_;
  bool modal_ = false;
};

}  // namespace zapotine
