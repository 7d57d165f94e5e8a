// Texts at the border with Windows. Inside the program, titles and file names are UTF-16, the
// program's own texts and error messages UTF-8; Windows gets UTF-16 through its wide-character
// API, converted explicitly, whatever the system's ANSI code page is.
#pragma once

#include <string>
#include <string_view>

namespace zapotine::win {

// Windows' wchar_t is a UTF-16 code unit: the program's UTF-16 text is handed to Windows, and
// Windows' text read, as the same units seen through the other type, never copied.
static_assert(sizeof(wchar_t) == sizeof(char16_t) && alignof(wchar_t) == alignof(char16_t) &&
                  static_cast<wchar_t>(-1) > 0,
              "wchar_t must be a UTF-16 code unit");

inline std::wstring_view WideView(std::u16string_view text) {
  return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}
inline std::u16string_view Utf16View(std::wstring_view text) {
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}
// The NUL-terminated form Windows' functions take.
inline const wchar_t* WideCString(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::wstring WideFrom1252(std::string_view text);
// Characters with no Windows-1252 form become "?".
std::string Cp1252FromWide(std::wstring_view text);

// UTF-8 and UTF-16 both ways; a broken sequence or a lone surrogate becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// The number in decimal digits. std::to_wstring would bring in the runtime's whole printf.
std::wstring WideDecimal(unsigned long long value);

}  // namespace zapotine::win
