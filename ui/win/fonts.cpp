/*
 * Makes GDI fonts scaled to a given density and measures text in a font.
 */
#include "ui/win/fonts.h"

#include "ui/win/dpi.h"

namespace zapotine::win {

FontHandle MakeFont(const FontDesign& design, UINT dpi) {
  LOGFONTW font{};
  font.lfHeight = Scaled(design.height, dpi);
  font.lfWeight = design.bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = design.charset;
  font.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(font.lfFaceName, design.face, LF_FACESIZE);
  return FontHandle(CreateFontIndirectW(&font));
}

SIZE TextExtent(HWND window, HFONT font, std::wstring_view text) {
  SIZE size{};
  const WindowDc dc(window);
  // Declared after the window's context and so destroyed before it: the previous font is selected
  // back while the context is still held.
  const ScopedSelection selection(dc.get(), font);
  GetTextExtentPoint32W(dc.get(), text.data(), static_cast<int>(text.size()), &size);
  return size;
}

}  // namespace zapotine::win
