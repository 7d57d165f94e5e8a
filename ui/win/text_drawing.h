// Drawing a label's text in any script.
//
// Text that Windows-1252 can hold and the label's font can draw goes through DrawText, exactly as
// a label has always drawn it. Anything else is shaped and put in reading order by Uniscribe, in
// the label's font wherever it has the characters and in a fallback font (FontFallback) where it
// has not, all on the same baseline.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "ui/win/font_fallback.h"
#include "ui/win/text_lines.h"

namespace zapotine::win {

class TextPainter {
 public:
  // `font` is the label's own; the caller keeps it alive as long as the painter.
  explicit TextPainter(HFONT font);

  // Draws `text` from the top of `bounds` in the DC's text colour, each line centred, clipped at
  // the edges and never wrapped: line ends as LabelLines() finds them, tabs at every eight
  // average character widths from the line's start, "&" drawn as it is.
  void Paint(HDC dc, const RECT& bounds, std::wstring_view text);

  // The font each UTF-16 unit of `segment` (no tab, no line end, no character to compose) is
  // drawn in when Paint() shapes it; nothing when the system has no Uniscribe. For tests.
  std::vector<HFONT> FontOfEachCharacter(HDC dc, std::wstring_view segment);

 private:
  struct Run;

  bool DrawsWithDrawText(HDC dc, std::wstring_view text) const;
  void PaintLine(HDC dc, const RECT& bounds, int baseline, int tabWidth, std::wstring_view line);
  std::vector<Run> LayOut(HDC dc, std::wstring_view segment, bool rightToLeft);
  void AddRuns(HDC dc, std::wstring_view segment, const SCRIPT_ITEM& item, std::size_t end,
               const std::vector<std::size_t>& clusterEnds, std::vector<Run>& runs);
  Run ShapeRun(HDC dc, std::size_t face, std::wstring_view characters,
               const SCRIPT_ANALYSIS& analysis);

  HFONT labelFont_;
  FontFallback fonts_;
};

}  // namespace zapotine::win
