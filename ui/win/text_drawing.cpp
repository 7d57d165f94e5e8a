#include "ui/win/text_drawing.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <optional>
#include <utility>

#include "titles/graphemes.h"
#include "ui/win/system_library.h"

namespace zapotine::win {

namespace {

constexpr UINT kWindows1252 = 1252;
constexpr UINT kPlainDrawTextFormat = DT_CENTER | DT_TOP | DT_EXPANDTABS | DT_NOPREFIX;
constexpr int kTabStop = 8;  // in average character widths, as DrawText has them

// Faces tried, in this order, for a character the label's font lacks: the ones Windows ships,
// then free ones a Linux system running the program under Wine may have.
constexpr const wchar_t* kFallbackFaces[] = {
    L"Segoe UI",
    L"Microsoft Sans Serif",
    L"Yu Gothic UI",
    L"Meiryo",
    L"Microsoft YaHei",
    L"Malgun Gothic",
    L"Nirmala UI",
    L"Leelawadee UI",
    L"Ebrima",
    L"Gadugi",
    L"Segoe UI Symbol",
    L"Segoe UI Emoji",
    L"Arial Unicode MS",
    L"DejaVu Sans",
    L"Noto Sans",
    L"WenQuanYi Micro Hei",
    L"Droid Sans Fallback",
    L"Noto Sans CJK JP",
    L"Symbola",
    L"Noto Emoji",
};

// Uniscribe, loaded on the first text that needs it: a Windows-1252 title never pays for it.
struct Uniscribe {
  decltype(&::ScriptItemize) itemize = nullptr;
  decltype(&::ScriptShape) shape = nullptr;
  decltype(&::ScriptPlace) place = nullptr;
  decltype(&::ScriptLayout) layout = nullptr;
  decltype(&::ScriptTextOut) textOut = nullptr;
  decltype(&::ScriptGetFontProperties) fontProperties = nullptr;
  decltype(&::ScriptFreeCache) freeCache = nullptr;
};

std::optional<Uniscribe> LoadUniscribe() {
  constexpr const wchar_t* kDll = L"usp10.dll";
  Uniscribe functions;
  functions.itemize = FindSystemFunction<decltype(::ScriptItemize)>(kDll, "ScriptItemize");
  functions.shape = FindSystemFunction<decltype(::ScriptShape)>(kDll, "ScriptShape");
  functions.place = FindSystemFunction<decltype(::ScriptPlace)>(kDll, "ScriptPlace");
  functions.layout = FindSystemFunction<decltype(::ScriptLayout)>(kDll, "ScriptLayout");
  functions.textOut = FindSystemFunction<decltype(::ScriptTextOut)>(kDll, "ScriptTextOut");
  functions.fontProperties =
      FindSystemFunction<decltype(::ScriptGetFontProperties)>(kDll, "ScriptGetFontProperties");
  functions.freeCache = FindSystemFunction<decltype(::ScriptFreeCache)>(kDll, "ScriptFreeCache");
  const bool complete = functions.itemize && functions.shape && functions.place &&
                        functions.layout && functions.textOut && functions.fontProperties &&
                        functions.freeCache;
  return complete ? std::optional(functions) : std::nullopt;
}

// Null when the system has no Uniscribe: text then draws as DrawText draws it.
const Uniscribe* UniscribeFunctions() {
  static const std::optional<Uniscribe> functions = LoadUniscribe();
  return functions ? &*functions : nullptr;
}

int ClampedInt(std::size_t count) {
  return count > INT_MAX / 4 ? INT_MAX / 4 : static_cast<int>(count);
}

// Characters that take no glyph of their own, so that a font need not have them: controls, and
// Unicode's default-ignorable characters.
bool IsInvisible(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || IsDefaultIgnorable(c);
}

// The characters of `cluster` that a font must draw.
std::wstring Visible(std::wstring_view cluster) {
  std::wstring visible;
  for (std::size_t i = 0; i < cluster.size();) {
    const wchar_t unit = cluster[i];
    const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < cluster.size() &&
                      cluster[i + 1] >= 0xDC00 && cluster[i + 1] <= 0xDFFF;
    const std::size_t length = pair ? 2 : 1;
    const char32_t codePoint = pair ? 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10 |
                                                 (static_cast<char32_t>(cluster[i + 1]) - 0xDC00))
                                    : static_cast<char32_t>(unit);
    if (!IsInvisible(codePoint)) {
      visible.append(cluster.substr(i, length));
    }
    i += length;
  }
  return visible;
}

// Where each user-perceived character of `text` ends.
std::vector<std::size_t> ClusterEnds(std::wstring_view text) {
  const std::u16string units(text.begin(), text.end());
  std::vector<std::size_t> ends;
  for (std::size_t at = 0; at < units.size();) {
    at = NextGraphemeBoundary(units, at);
    ends.push_back(at);
  }
  return ends;
}

// Unicode's normalization form C of `text`; empty when Windows cannot make it.
std::wstring Normalized(std::wstring_view text) {
  // Its own DLL on Windows 7, kernel32's later.
  static const auto normalize =
      FindSystemFunction<decltype(::NormalizeString)>(L"normaliz.dll", "NormalizeString");
  if (normalize == nullptr) {
    return {};
  }
  const int length = ClampedInt(text.size());
  const int estimate = normalize(NormalizationC, text.data(), length, nullptr, 0);
  if (estimate <= 0) {
    return {};
  }
  std::wstring normalized(static_cast<std::size_t>(estimate), L'\0');
  const int written = normalize(NormalizationC, text.data(), length, normalized.data(), estimate);
  normalized.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return normalized;
}

struct Glyphs {
  std::vector<WORD> ids;
  std::vector<WORD> clusters;
  std::vector<SCRIPT_VISATTR> attributes;
};

// Shapes `characters` in the font selected into `dc`.
HRESULT Shape(HDC dc, SCRIPT_CACHE* cache, std::wstring_view characters, SCRIPT_ANALYSIS& analysis,
              Glyphs& glyphs) {
  const Uniscribe& uniscribe = *UniscribeFunctions();
  const int length = ClampedInt(characters.size());
  // Uniscribe's own estimate first; it says when a text needs more.
  int capacity = length * 3 / 2 + 16;
  for (;;) {
    glyphs.ids.resize(static_cast<std::size_t>(capacity));
    glyphs.attributes.resize(static_cast<std::size_t>(capacity));
    glyphs.clusters.resize(static_cast<std::size_t>(length));
    int count = 0;
    const HRESULT result = uniscribe.shape(dc, cache, characters.data(), length, capacity,
                                           &analysis, glyphs.ids.data(), glyphs.clusters.data(),
                                           glyphs.attributes.data(), &count);
    if (result == E_OUTOFMEMORY && capacity < INT_MAX / 4) {
      capacity *= 2;
      continue;
    }
    glyphs.ids.resize(SUCCEEDED(result) ? static_cast<std::size_t>(count) : 0);
    glyphs.attributes.resize(glyphs.ids.size());
    return result;
  }
}

}  // namespace

ScriptCache::ScriptCache(ScriptCache&& other) noexcept
    : cache_(std::exchange(other.cache_, nullptr)) {}

ScriptCache& ScriptCache::operator=(ScriptCache&& other) noexcept {
  Free();
  cache_ = std::exchange(other.cache_, nullptr);
  return *this;
}

ScriptCache::~ScriptCache() {
  Free();
}

void ScriptCache::Free() {
  // A cache is only ever filled by Uniscribe, which is then loaded.
  if (cache_ != nullptr) {
    UniscribeFunctions()->freeCache(&cache_);
  }
}

std::vector<std::wstring_view> LabelLines(std::wstring_view text) {
  text = text.substr(0, text.find(L'\0'));
  std::vector<std::wstring_view> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find_first_of(L"\r\n", start);
    lines.push_back(text.substr(start, end == std::wstring_view::npos ? end : end - start));
    if (end == std::wstring_view::npos) {
      return lines;
    }
    start = end + 1;
    // The other half of a CR LF or an LF CR belongs to the same line end.
    if (start < text.size() && (text[start] == L'\r' || text[start] == L'\n') &&
        text[start] != text[end]) {
      ++start;
    }
  }
}

bool StartsRightToLeft(std::wstring_view line) {
  if (line.empty()) {
    return false;
  }
  // Windows knows each character's direction class: strong left, strong right, or weak.
  std::vector<WORD> types(line.size());
  if (!GetStringTypeW(CT_CTYPE2, line.data(), ClampedInt(line.size()), types.data())) {
    return false;
  }
  for (const WORD type : types) {
    if (type == C2_LEFTTORIGHT || type == C2_RIGHTTOLEFT) {
      return type == C2_RIGHTTOLEFT;
    }
  }
  return false;
}

struct TextPainter::Run {
  std::size_t face = 0;
  SCRIPT_ANALYSIS analysis{};
  std::vector<WORD> glyphs;
  std::vector<int> advances;
  std::vector<GOFFSET> offsets;
  int width = 0;
};

TextPainter::TextPainter(HFONT font) : labelFont_(font) {
  faces_.resize(1 + std::size(kFallbackFaces));
  faces_[0].font = font;
  for (std::size_t i = 0; i < std::size(kFallbackFaces); ++i) {
    faces_[i + 1].name = kFallbackFaces[i];
  }
}

void TextPainter::Paint(HDC dc, const RECT& bounds, std::wstring_view text) {
  text = text.substr(0, text.find(L'\0'));
  if (text.empty()) {
    return;
  }
  const ScopedSelection font(dc, labelFont_);
  if (FitsPlainDrawText(dc, text) || UniscribeFunctions() == nullptr) {
    RECT area = bounds;
    DrawTextW(dc, text.data(), ClampedInt(text.size()), &area, kPlainDrawTextFormat);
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

// Text a label drew before it knew Unicode: Windows-1252 holds all of it and the label's font
// has a glyph for each character. DrawText draws it to the pixel as it always did.
bool TextPainter::FitsPlainDrawText(HDC dc, std::wstring_view text) const {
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
      Face& face = faces_[run.face];
      SelectObject(dc, face.font);
      uniscribe.textOut(dc, face.cache.get(), x, baseline, ETO_CLIPPED, &bounds, &run.analysis,
                        nullptr, 0, run.glyphs.data(), ClampedInt(run.glyphs.size()),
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
  const std::wstring text = Composed(dc, segment);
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

// `segment`, with each character the label's font lacks as written but has in its composed form
// (an "e" and a combining acute accent, for one, as a single "é") written composed: the label's
// own letters are the best looking.
std::wstring TextPainter::Composed(HDC dc, std::wstring_view segment) {
  std::wstring composed;
  std::size_t start = 0;
  for (const std::size_t end : ClusterEnds(segment)) {
    const std::wstring_view cluster = segment.substr(start, end - start);
    start = end;
    if (cluster.size() > 1 && FaceFor(dc, cluster) != 0) {
      const std::wstring single = Normalized(cluster);
      if (!single.empty() && single != cluster && FaceFor(dc, single) == 0) {
        composed += single;
        continue;
      }
    }
    composed += cluster;
  }
  return composed;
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
      const std::size_t clusterFace = FaceFor(dc, segment.substr(runEnd, clusterEnd - runEnd));
      if (face && clusterFace != *face) {
        break;
      }
      face = clusterFace;
      runEnd = clusterEnd;
      if (clusterEnd == *nextEnd) {
        ++nextEnd;
      }
    }
    runs.push_back(ShapeRun(dc, face.value_or(0), segment.substr(start, runEnd - start), item.a));
    start = runEnd;
  }
}

TextPainter::Run TextPainter::ShapeRun(HDC dc, std::size_t faceIndex, std::wstring_view characters,
                                       const SCRIPT_ANALYSIS& analysis) {
  Face& face = faces_[faceIndex];
  SelectObject(dc, face.font);
  Run run;
  run.face = faceIndex;
  run.analysis = analysis;
  Glyphs glyphs;
  HRESULT result = Shape(dc, face.cache.get(), characters, run.analysis, glyphs);
  if (result == USP_E_SCRIPT_NOT_IN_FONT) {
    // The font has glyphs but no shaping rules for this script: take its glyphs as they come.
    run.analysis.eScript = SCRIPT_UNDEFINED;
    result = Shape(dc, face.cache.get(), characters, run.analysis, glyphs);
  }
  if (FAILED(result) || glyphs.ids.empty()) {
    return run;
  }
  run.advances.resize(glyphs.ids.size());
  run.offsets.resize(glyphs.ids.size());
  ABC extent{};
  if (FAILED(UniscribeFunctions()->place(dc, face.cache.get(), glyphs.ids.data(),
                                         ClampedInt(glyphs.ids.size()), glyphs.attributes.data(),
                                         &run.analysis, run.advances.data(), run.offsets.data(),
                                         &extent))) {
    run.advances.clear();
    run.offsets.clear();
    return run;
  }
  run.glyphs = std::move(glyphs.ids);
  run.width = std::accumulate(run.advances.begin(), run.advances.end(), 0);
  return run;
}

// The first font, the label's own first, that has a glyph for every visible character of
// `cluster`; the label's own when none has.
std::size_t TextPainter::FaceFor(HDC dc, std::wstring_view cluster) {
  const std::wstring visible = Visible(cluster);
  if (visible.empty()) {
    return 0;
  }
  if (const auto known = faceOfCluster_.find(visible); known != faceOfCluster_.end()) {
    return known->second;
  }
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < faces_.size(); ++i) {
    if (Present(dc, faces_[i]) && Covers(dc, faces_[i], visible)) {
      chosen = i;
      break;
    }
  }
  faceOfCluster_.emplace(visible, chosen);
  return chosen;
}

bool TextPainter::Covers(HDC dc, Face& face, std::wstring_view characters) {
  SelectObject(dc, face.font);
  // No script's rules, only the font's own table from characters to glyphs.
  SCRIPT_ANALYSIS analysis{};
  analysis.eScript = SCRIPT_UNDEFINED;
  Glyphs glyphs;
  if (FAILED(Shape(dc, face.cache.get(), characters, analysis, glyphs))) {
    return false;
  }
  // Glyph 0 is every font's "no such glyph".
  return !glyphs.ids.empty() && std::none_of(glyphs.ids.begin(), glyphs.ids.end(), [&](WORD id) {
    return id == 0 || id == face.missingGlyph;
  });
}

bool TextPainter::Present(HDC dc, Face& face) {
  if (face.state != Face::State::Untried) {
    return face.state == Face::State::Present;
  }
  face.state = Face::State::Absent;
  if (face.name != nullptr) {
    LOGFONTW design{};
    GetObjectW(labelFont_, sizeof design, &design);
    lstrcpynW(design.lfFaceName, face.name, LF_FACESIZE);
    design.lfCharSet = DEFAULT_CHARSET;
    face.owned = FontHandle(CreateFontIndirectW(&design));
    face.font = face.owned.get();
    if (face.font == nullptr) {
      return false;
    }
    // For a face it does not have, Windows hands out a look-alike: no fallback, that.
    SelectObject(dc, face.font);
    wchar_t actual[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, actual);
    if (lstrcmpiW(actual, face.name) != 0) {
      face.owned.Reset();
      face.font = nullptr;
      return false;
    }
  }
  SelectObject(dc, face.font);
  SCRIPT_FONTPROPERTIES properties{};
  properties.cBytes = sizeof properties;
  if (SUCCEEDED(UniscribeFunctions()->fontProperties(dc, face.cache.get(), &properties))) {
    face.missingGlyph = properties.wgDefault;
  }
  face.state = Face::State::Present;
  return true;
}

}  // namespace zapotine::win
