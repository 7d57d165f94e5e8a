#include "ui/win/text_lines.h"

#include <windows.h>

#include "ui/win/uniscribe.h"

namespace zapotine::win {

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

}  // namespace zapotine::win
