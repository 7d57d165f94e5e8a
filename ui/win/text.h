// Conversions at the border with Windows. Titles and messages are Windows-1252 bytes and file
// names UTF-16 inside the program; Windows gets UTF-16 through its wide-character API, converted
// with code page 1252 explicitly, whatever the system's ANSI code page is.
#pragma once

#include <string>
#include <string_view>

#include "settings/settings.h"

namespace zapotine::win {

std::wstring WideFrom1252(std::string_view text);
// Characters with no Windows-1252 form become "?".
std::string Cp1252FromWide(std::wstring_view text);

// Messages are UTF-8; a broken sequence becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

std::wstring WideFromFileName(std::u16string_view name);
FileName FileNameFromWide(std::wstring_view name);

}  // namespace zapotine::win
