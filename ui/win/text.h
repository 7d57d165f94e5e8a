// Conversions at the border with Windows. Inside the program, titles and file names are UTF-16,
// error messages UTF-8, and the program's own texts Windows-1252 bytes; Windows gets UTF-16
// through its wide-character API, converted explicitly, whatever the system's ANSI code page is.
#pragma once

#include <string>
#include <string_view>

#include "titles/file_name.h"

namespace zapotine::win {

std::wstring WideFrom1252(std::string_view text);
// Characters with no Windows-1252 form become "?".
std::string Cp1252FromWide(std::wstring_view text);

// UTF-8 and UTF-16 both ways; a broken sequence or a lone surrogate becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

std::wstring WideFromUtf16(std::u16string_view text);
std::wstring WideFromFileName(std::u16string_view name);
FileName FileNameFromWide(std::wstring_view name);

}  // namespace zapotine::win
