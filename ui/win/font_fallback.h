// The fonts a label's text is drawn in: the label's own wherever it has the characters, and for
// each user-perceived character it lacks the first installed font that has it, so that Greek,
// Cyrillic, Arabic, Hebrew, CJK or emoji never turn into empty boxes while the system has a font
// for them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/win/handles.h"
#include "ui/win/uniscribe.h"

namespace zapotine::win {

// Where each user-perceived character of `text` ends.
std::vector<std::size_t> ClusterEnds(std::wstring_view text);

class FontFallback {
 public:
  // The label's own font, always face 0.
  static constexpr std::size_t kLabelFace = 0;

  // `labelFont` is the label's; the caller keeps it alive as long as this.
  explicit FontFallback(HFONT labelFont);

  // The face that draws `cluster`, one user-perceived character: the first font, the label's own
  // first, that has a glyph for every visible character of it; the label's own when none has.
  // Uniscribe must be loaded.
  std::size_t FaceFor(HDC dc, std::wstring_view cluster);

  // `segment`, with each character the label's font lacks as written but has in its composed
  // form (an "e" and a combining acute accent, for one, as a single "é") written composed: the
  // label's own letters are the best looking.
  std::wstring Composed(HDC dc, std::wstring_view segment);

  // A face that FaceFor() chose: its font, and Uniscribe's cache for it.
  HFONT Font(std::size_t face) const { return faces_[face].font; }
  SCRIPT_CACHE* Cache(std::size_t face) { return faces_[face].cache.get(); }

 private:
  struct Face {
    const wchar_t* name = nullptr;  // null for the label's own font
    FontHandle owned;
    HFONT font = nullptr;
    ScriptCache cache;
    WORD missingGlyph = 0;
    enum class State { Untried, Present, Absent } state = State::Untried;
  };

  bool Covers(HDC dc, Face& face, std::wstring_view characters);
  bool Present(HDC dc, Face& face);

  HFONT labelFont_;
  std::vector<Face> faces_;  // the label's own font first, then the fallbacks in order
  std::map<std::wstring, std::size_t, std::less<>> faceOfCluster_;
};

}  // namespace zapotine::win
