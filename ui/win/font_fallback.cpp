#include "ui/win/font_fallback.h"

#include <algorithm>
#include <iterator>

#include "titles/graphemes.h"
#include "titles/utf16.h"
#include "ui/win/system_library.h"
#include "ui/win/text.h"

namespace zapotine::win {

namespace {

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

// Characters that take no glyph of their own, so that a font need not have them: controls, and
// Unicode's default-ignorable characters.
bool IsInvisible(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || IsDefaultIgnorable(c);
}

// The characters of `cluster` that a font must draw.
std::wstring Visible(std::wstring_view cluster) {
  std::wstring visible;
  for (std::size_t i = 0; i < cluster.size();) {
    const CodePointAt c = DecodeCodePoint(Utf16View(cluster), i);
    if (!IsInvisible(c.value)) {
      visible.append(cluster.substr(i, c.length));
    }
    i += c.length;
  }
  return visible;
}

// Unicode's normalization form C of `text`; empty when Windows cannot make it.
std::wstring Normalized(std::wstring_view text) {
  const auto normalize = SystemFunction<kNormalizeString>();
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

}  // namespace

std::vector<std::size_t> ClusterEnds(std::wstring_view text) {
  const std::u16string_view units = Utf16View(text);
  std::vector<std::size_t> ends;
  for (std::size_t at = 0; at < units.size();) {
    at = NextGraphemeBoundary(units, at);
    ends.push_back(at);
  }
  return ends;
}

FontFallback::FontFallback(HFONT labelFont) : labelFont_(labelFont) {
  faces_.resize(1 + std::size(kFallbackFaces));
  faces_[kLabelFace].font = labelFont;
  for (std::size_t i = 0; i < std::size(kFallbackFaces); ++i) {
    faces_[i + 1].name = kFallbackFaces[i];
  }
}

std::wstring FontFallback::Composed(HDC dc, std::wstring_view segment) {
  std::wstring composed;
  std::size_t start = 0;
  for (const std::size_t end : ClusterEnds(segment)) {
    const std::wstring_view cluster = segment.substr(start, end - start);
    start = end;
    if (cluster.size() > 1 && FaceFor(dc, cluster) != kLabelFace) {
      const std::wstring single = Normalized(cluster);
      if (!single.empty() && single != cluster && FaceFor(dc, single) == kLabelFace) {
        composed += single;
        continue;
      }
    }
    composed += cluster;
  }
  return composed;
}

std::size_t FontFallback::FaceFor(HDC dc, std::wstring_view cluster) {
  const std::wstring visible = Visible(cluster);
  if (visible.empty()) {
    return kLabelFace;
  }
  if (const auto known = faceOfCluster_.find(visible); known != faceOfCluster_.end()) {
    return known->second;
  }
  std::size_t chosen = kLabelFace;
  for (std::size_t i = 0; i < faces_.size(); ++i) {
    if (Present(dc, faces_[i]) && Covers(dc, faces_[i], visible)) {
      chosen = i;
      break;
    }
  }
  faceOfCluster_.emplace(visible, chosen);
  return chosen;
}

bool FontFallback::Covers(HDC dc, Face& face, std::wstring_view characters) {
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

bool FontFallback::Present(HDC dc, Face& face) {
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
      // Windows refuses to delete a font that is selected: it would stay for good.
      SelectObject(dc, labelFont_);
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
