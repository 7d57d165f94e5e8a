// Where a label's text breaks into lines, and which way each line reads.
#pragma once

#include <string_view>
#include <vector>

namespace zapotine::win {

// The lines of a text as a label draws them: a CR or an LF ends a line, and a CR LF or an LF CR
// is a single line end. A NUL ends the text.
std::vector<std::wstring_view> LabelLines(std::wstring_view text);

// Whether the paragraph `line` reads right to left: its first strong character does.
bool StartsRightToLeft(std::wstring_view line);

}  // namespace zapotine::win
