// Drawing a label's text in any script.
//
// Text that Windows-1252 can hold and the label's font can draw goes through DrawText, exactly as
// a label has always drawn it. Anything else is shaped and put in reading order by Uniscribe, and
// each user-perceived character the label's font lacks is drawn in the first installed font that
// has it, on the same baseline: Greek, Cyrillic, Arabic, Hebrew, CJK or emoji never turn into
// empty boxes while the system has a font for them.
#pragma once

#include <usp10.h>
#include <windows.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/win/handles.h"

namespace zapotine::win {

// Uniscribe's per-font cache, freed with the font it describes.
class ScriptCache {
 public:
  ScriptCache() = default;
  ScriptCache(ScriptCache&& other) noexcept;
  ScriptCache& operator=(ScriptCache&& other) noexcept;
  ScriptCache(const ScriptCache&) = delete;
  ScriptCache& operator=(const ScriptCache&) = delete;
  ~ScriptCache();

  SCRIPT_CACHE* get() { return &cache_; }

 private:
  void Free();
  SCRIPT_CACHE cache_ = nullptr;
};

// The lines of a text as a label draws them: a CR or an LF ends a line, and a CR LF or an LF CR
// is a single line end. A NUL ends the text.
std::vector<std::wstring_view> LabelLines(std::wstring_view text);

// Whether the paragraph `line` reads right to left: its first strong character does.
bool StartsRightToLeft(std::wstring_view line);

class TextPainter {
 public:
  // `font` is the label's own; the caller keeps it alive as long as the painter.
  explicit TextPainter(HFONT font);

  // Draws `text` from the top of `bounds` in the DC's text colour, each line centred, clipped at
  // the edges and never wrapped: line ends as LabelLines() finds them, tabs at every eight
  // average character widths from the line's start, "&" drawn as it is.
  void Paint(HDC dc, const RECT& bounds, std::wstring_view text);

 private:
  struct Face {
    const wchar_t* name = nullptr;  // null for the label's own font
    FontHandle owned;
    HFONT font = nullptr;
    ScriptCache cache;
    WORD missingGlyph = 0;
    enum class State { Untried, Present, Absent } state = State::Untried;
  };
  struct Run;

  bool FitsPlainDrawText(HDC dc, std::wstring_view text) const;
  void PaintLine(HDC dc, const RECT& bounds, int baseline, int tabWidth, std::wstring_view line);
  std::vector<Run> LayOut(HDC dc, std::wstring_view segment, bool rightToLeft);
  void AddRuns(HDC dc, std::wstring_view segment, const SCRIPT_ITEM& item, std::size_t end,
               const std::vector<std::size_t>& clusterEnds, std::vector<Run>& runs);
  Run ShapeRun(HDC dc, std::size_t faceIndex, std::wstring_view characters,
               const SCRIPT_ANALYSIS& analysis);
  std::wstring Composed(HDC dc, std::wstring_view segment);
  std::size_t FaceFor(HDC dc, std::wstring_view cluster);
  bool Covers(HDC dc, Face& face, std::wstring_view characters);
  bool Present(HDC dc, Face& face);

  HFONT labelFont_;
  std::vector<Face> faces_;  // the label's own font first, then the fallbacks in order
  std::map<std::wstring, std::size_t, std::less<>> faceOfCluster_;
};

}  // namespace zapotine::win
