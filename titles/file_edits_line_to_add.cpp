// The bytes of a line to add at the end of a file: its line end found and written in its own
// style and encoding, a title encoded, a line end first where the last line has none.
#include <algorithm>
#include <string>

#include "titles/file_edits.h"
#include "titles/file_edits_scan.h"
#include "titles/utf16.h"

namespace zapotine {

using file_edits::Units;

namespace {

void AppendUnit(char16_t unit, TextEncoding encoding, std::string& out) {
  if (encoding == TextEncoding::Utf16LittleEndian) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  } else if (encoding == TextEncoding::Utf16BigEndian) {
    out.push_back(static_cast<char>(unit >> 8));
    out.push_back(static_cast<char>(unit & 0xFF));
  } else {
    out.push_back(static_cast<char>(unit));
  }
}

}  // namespace

LineEnd LineEndOf(std::string_view data, TextEncoding encoding) {
  const Units units(data, encoding);
  bool lf = false;
  for (std::size_t at = 0; units.WholeAt(at); at += units.Size()) {
    if (units.At(at) == kCr) {
      return units.Is(at + units.Size(), kLf) ? LineEnd::kCrLf : LineEnd::kCr;
    }
    lf = lf || units.At(at) == kLf;
  }
  return lf ? LineEnd::kLf : LineEnd::kCrLf;
}

std::string LineEndBytes(LineEnd lineEnd, TextEncoding encoding) {
  std::string bytes;
  if (lineEnd == LineEnd::kLf) {
    AppendUnit(kLf, encoding, bytes);
    return bytes;
  }
  AppendUnit(kCr, encoding, bytes);
  if (lineEnd == LineEnd::kCrLf) {
    AppendUnit(kLf, encoding, bytes);
  }
  return bytes;
}

bool EndsWithLineEnd(std::string_view data, TextEncoding encoding) {
  const Units units(data, encoding);
  if (data.size() < units.Size() || data.size() % units.Size() != 0) {
    return data.empty();
  }
  const std::size_t last = data.size() - units.Size();
  if (units.At(last) == kCr) {
    return true;
  }
  if (units.At(last) != kLf) {
    return false;
  }
  // An LF ends a line after a CR, or anywhere in data that holds no CR at all.
  if (last >= units.Size() && units.At(last - units.Size()) == kCr) {
    return true;
  }
  return LineEndOf(data, encoding) == LineEnd::kLf;
}

std::u16string OneLineTitle(std::u16string_view title) {
  std::u16string line(title);
  std::replace_if(
      line.begin(), line.end(), [](char16_t c) { return c == kCr || c == kLf; }, u' ');
  return line;
}

std::optional<std::string> EncodeTitle(std::u16string_view title, TextEncoding encoding) {
  std::string bytes;
  switch (encoding) {
    case TextEncoding::Windows1252:
      for (const char16_t character : title) {
        bool held = false;
        for (unsigned byte = 0; byte < 256 && !held; ++byte) {
          if (Windows1252Character(static_cast<unsigned char>(byte)) == character) {
            bytes.push_back(static_cast<char>(byte));
            held = true;
          }
        }
        if (!held) {
          return std::nullopt;
        }
      }
      return bytes;
    case TextEncoding::Utf8:
      for (std::size_t i = 0; i < title.size();) {
        const CodePointAt point = DecodeCodePoint(title, i);
        AppendUtf8(bytes, IsSurrogate(point.value) ? kReplacementCharacter : point.value);
        i += point.length;
      }
      return bytes;
    default:
      for (const char16_t unit : title) {
        AppendUnit(unit, encoding, bytes);
      }
      return bytes;
  }
}

std::optional<std::string> LineToAdd(std::string_view file, const FileLayout& layout,
                                     std::u16string_view title, std::string_view record) {
  const std::string_view data = file.substr(layout.markLength, layout.dataEnd - layout.markLength);
  std::string added;
  if (layout.markLength == 0 && layout.dataEnd == 0) {
    // No data yet: a new list, in the encoding that holds every title.
    added = "\xEF\xBB\xBF";
    const std::optional<std::string> text = EncodeTitle(OneLineTitle(title), TextEncoding::Utf8);
    return added + *text + LineEndBytes(LineEnd::kCrLf, TextEncoding::Utf8);
  }
  LineEnd lineEnd = LineEndOf(data, layout.encoding);
  std::optional<std::string> text;
  if (layout.isExport) {
    lineEnd = LineEnd::kCrLf;  // a lone CR ends no record
    text = std::string(record);
  } else {
    // Plain ASCII reads as UTF-8 as well: it may take any title then.
    const bool ascii = layout.markLength == 0 && layout.encoding == TextEncoding::Windows1252 &&
                       std::none_of(data.begin(), data.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    text = EncodeTitle(OneLineTitle(title), ascii ? TextEncoding::Utf8 : layout.encoding);
  }
  if (!text) {
    return std::nullopt;
  }
  if (data.size() % UnitSize(layout.encoding) != 0) {
    return std::nullopt;  // after an odd last byte of UTF-16, no character would be whole
  }
  const std::string ending = LineEndBytes(lineEnd, layout.encoding);
  if (layout.isExport && !data.empty() && data.back() == '\r') {
    added += '\n';  // a CR at the end of the data ended the last record: its row end, whole
  } else if (layout.isExport ? !data.empty() && data.back() != '\n'
                             : !EndsWithLineEnd(data, layout.encoding)) {
    added += ending;
  }
  added += *text;
  added += ending;
  return added;
}

}  // namespace zapotine
