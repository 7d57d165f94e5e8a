// Fonts designed at 96 dots per inch, made for the window's actual density.
#pragma once

#include <windows.h>

#include <string_view>

#include "ui/win/handles.h"

namespace zapotine::win {

struct FontDesign {
  const wchar_t* face;
  int height;  // negative: the character height in pixels at 96 dpi
  bool bold;
  BYTE charset;
};

FontHandle MakeFont(const FontDesign& design, UINT dpi);

// The size of `text` drawn in `font` on `window`.
SIZE TextExtent(HWND window, HFONT font, std::wstring_view text);

}  // namespace zapotine::win
