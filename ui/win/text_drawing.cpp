#include "ui/win/text_drawing.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

#include "ui/win/text_lines.h"
#include "ui/win/uniscribe.h"

namespace zapotine::win {

namespace {

constexpr UINT kWindows1252 = 1252;
// How a label has always drawn its text with DrawText.
constexpr UINT kDrawTextFormat = DT_CENTER | DT_TOP | DT_EXPANDTABS | DT_NOPREFIX;
constexpr int kTabStop = 8;  // in average character widths, as DrawText has them

}  // namespace

struct TextPainter::Run {
  std::size_t face = FontFallback::kLabelFace;
  std::size_t start = 0;  // the characters drawn, in the segment as laid out
  std::size_t length = 0;
  SCRIPT_ANALYSIS analysis{};
  std::vector<WORD> glyphs;
  std::vector<int> advances;
  std::vector<GOFFSET> offsets;
  int width = 0;
};

TextPainter::TextPainter(HFONT font) : labelFont_(font), fonts_(font) {}

void TextPainter::Paint(HDC dc, const RECT& bounds, std::wstring_view text) {
  text = text.substr(0, text.find(L'\0'));
  if (text.empty()) {
    return;
  }
  const ScopedSelection font(dc, labelFont_);
  if (DrawsWithDrawText(dc, text) || UniscribeFunctions() == nullptr) {
    RECT area = bounds;
    DrawTextW(dc, text.data(), ClampedInt(text.size()), &area, kDrawTextFormat);
    return;
  }
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // Every font on the label's baseline, whatever its own height; none paints over another.
  const UINT previousAlign = SetTextAlign(dc, TA_LEFT | TA_BASELINE | TA_NOUPDATECP);
  const int previousMode = SetBkMode(dc, TRANSPARENT);
  int top = bounds.top;
  for (const std::wstring_view line : LabelLines(text)) {
    if (top >= bounds.bottom) {
      break;
    }
    PaintLine(dc, bounds, top + metrics.tmAscent, kTabStop * metrics.tmAveCharWidth, line);
    top += metrics.tmHeight;
  }
  SetBkMode(dc, previousMode);
  SetTextAlign(dc, previousAlign);
}

std::vector<HFONT> TextPainter::FontOfEachCharacter(HDC dc, std::wstring_view segment) {
  std::vector<HFONT> fonts;
  if (UniscribeFunctions() == nullptr) {
    return fonts;
  }
  const ScopedSelection font(dc, labelFont_);
  for (const Run& run : LayOut(dc, segment, StartsRightToLeft(segment))) {
    fonts.resize(std::max(fonts.size(), run.start + run.length));
    std::fill_n(fonts.begin() + static_cast<std::ptrdiff_t>(run.start), run.length,
                fonts_.Font(run.face));
  }
  return fonts;
}

// Text a label drew before it knew Unicode: Windows-1252 holds all of it and the label's font
// has a glyph for each character. DrawText draws it to the pixel as it always did.
bool TextPainter::DrawsWithDrawText(HDC dc, std::wstring_view text) const {
  const int length = ClampedInt(text.size());
  BOOL lost = FALSE;
  WideCharToMultiByte(kWindows1252, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0, nullptr,
                      &lost);
  if (lost) {
    return false;
  }
  std::vector<WORD> glyphs(text.size());
  if (GetGlyphIndicesW(dc, text.data(), length, glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) ==
      GDI_ERROR) {
    return true;  // no way to tell: as the label always drew it, then
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= L' ' && glyphs[i] == 0xFFFF) {
      return false;
    }
  }
  return true;
}

void TextPainter::PaintLine(HDC dc, const RECT& bounds, int baseline, int tabWidth,
                            std::wstring_view line) {
  const bool rightToLeft = StartsRightToLeft(line);
  // Tab-separated segments, left to right, each from its tab stop as DrawText places them.
  struct Segment {
    std::vector<Run> runs;
    int left;
  };
  std::vector<Segment> segments;
  int pen = 0;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find(L'\t', start);
    Segment segment{LayOut(dc, line.substr(start, tab - start), rightToLeft), pen};
    for (const Run& run : segment.runs) {
      pen += run.width;
    }
    segments.push_back(std::move(segment));
    if (tab == std::wstring_view::npos) {
      break;
    }
    if (tabWidth > 0) {
      pen = (pen / tabWidth + 1) * tabWidth;
    }
    start = tab + 1;
  }

  const Uniscribe& uniscribe = *UniscribeFunctions();
  const int left = (bounds.left + bounds.right - pen) / 2;
  for (Segment& segment : segments) {
    int x = left + segment.left;
    for (Run& run : segment.runs) {
      if (run.glyphs.empty()) {
        continue;  // Uniscribe could not shape it: nothing to draw, and no width
      }
      SelectObject(dc, fonts_.Font(run.face));
      uniscribe.textOut(dc, fonts_.Cache(run.face), x, baseline, ETO_CLIPPED, &bounds,
                        &run.analysis, nullptr, 0, run.glyphs.data(), ClampedInt(run.glyphs.size()),
                        run.advances.data(), nullptr, run.offsets.data());
      x += run.width;
    }
  }
}

// The runs of one segment in drawing order, left to right.
std::vector<TextPainter::Run> TextPainter::LayOut(HDC dc, std::wstring_view segment,
                                                  bool rightToLeft) {
  if (segment.empty()) {
    return {};
  }
  const Uniscribe& uniscribe = *UniscribeFunctions();
  const std::wstring text = fonts_.Composed(dc, segment);
  SCRIPT_CONTROL control{};
  SCRIPT_STATE state{};
  state.uBidiLevel = rightToLeft ? 1 : 0;
  // At most one item per character, and one more that marks the end.
  std::vector<SCRIPT_ITEM> items(text.size() + 2);
  int count = 0;
  if (FAILED(uniscribe.itemize(text.data(), ClampedInt(text.size()), ClampedInt(items.size() - 1),
                               &control, &state, items.data(), &count))) {
    return {};
  }
  const std::vector<std::size_t> clusterEnds = ClusterEnds(text);
  std::vector<Run> runs;
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    AddRuns(dc, text, items[i], static_cast<std::size_t>(items[i + 1].iCharPos), clusterEnds, runs);
  }

  // Reading order to drawing order, by the runs' embedding levels.
  std::vector<BYTE> levels;
  for (const Run& run : runs) {
    levels.push_back(static_cast<BYTE>(run.analysis.s.uBidiLevel));
  }
  std::vector<int> visualToLogical(runs.size());
  uniscribe.layout(ClampedInt(runs.size()), levels.data(), visualToLogical.data(), nullptr);
  std::vector<Run> ordered;
  for (const int logical : visualToLogical) {
    ordered.push_back(std::move(runs[static_cast<std::size_t>(logical)]));
  }
  return ordered;
}

// Splits one Uniscribe item into runs of characters drawn in the same font, and shapes them.
void TextPainter::AddRuns(HDC dc, std::wstring_view segment, const SCRIPT_ITEM& item,
                          std::size_t end, const std::vector<std::size_t>& clusterEnds,
                          std::vector<Run>& runs) {
  auto nextEnd = std::upper_bound(clusterEnds.begin(), clusterEnds.end(),
                                  static_cast<std::size_t>(item.iCharPos));
  for (std::size_t start = static_cast<std::size_t>(item.iCharPos); start < end;) {
    std::optional<std::size_t> face;
    std::size_t runEnd = start;
    while (runEnd < end) {
      const std::size_t clusterEnd = std::min(*nextEnd, end);
      const std::size_t clusterFace =
          fonts_.FaceFor(dc, segment.substr(runEnd, clusterEnd - runEnd));
      if (face && clusterFace != *face) {
        break;
      }
      face = clusterFace;
      runEnd = clusterEnd;
      if (clusterEnd == *nextEnd) {
        ++nextEnd;
      }
    }
    runs.push_back(ShapeRun(dc, face.value_or(FontFallback::kLabelFace),
                            segment.substr(start, runEnd - start), item.a));
    runs.back().start = start;
    runs.back().length = runEnd - start;
    start = runEnd;
  }
}

TextPainter::Run TextPainter::ShapeRun(HDC dc, std::size_t face, std::wstring_view characters,
                                       const SCRIPT_ANALYSIS& analysis) {
  SelectObject(dc, fonts_.Font(face));
  SCRIPT_CACHE* const cache = fonts_.Cache(face);
  Run run;
  run.face = face;
  run.analysis = analysis;
  Glyphs glyphs;
  HRESULT result = Shape(dc, cache, characters, run.analysis, glyphs);
  if (result == USP_E_SCRIPT_NOT_IN_FONT) {
    // The font has glyphs but no shaping rules for this script: take its glyphs as they come.
    run.analysis.eScript = SCRIPT_UNDEFINED;
    result = Shape(dc, cache, characters, run.analysis, glyphs);
  }
  if (FAILED(result) || glyphs.ids.empty()) {
    return run;
  }
  run.advances.resize(glyphs.ids.size());
  run.offsets.resize(glyphs.ids.size());
  ABC extent{};
  if (FAILED(UniscribeFunctions()->place(
          dc, cache, glyphs.ids.data(), ClampedInt(glyphs.ids.size()), glyphs.attributes.data(),
          &run.analysis, run.advances.data(), run.offsets.data(), &extent))) {
    run.advances.clear();
    run.offsets.clear();
    return run;
  }
  run.glyphs = std::move(glyphs.ids);
  run.width = std::accumulate(run.advances.begin(), run.advances.end(), 0);
  return run;
}

}  // namespace zapotine::win
