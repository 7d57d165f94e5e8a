#include "ui/win/text.h"

#include <windows.h>

#include <climits>

namespace zapotine::win {

namespace {

constexpr UINT kWindows1252 = 1252;

// Windows counts characters in int; a longer text is cut rather than wrapped around.
int ClampedLength(std::size_t length) {
  return length > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(length);
}

}  // namespace

std::wstring WideFrom1252(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  const int length = ClampedLength(text.size());
  // Windows-1252 gives exactly one UTF-16 unit for each byte.
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  const int written =
      MultiByteToWideChar(kWindows1252, 0, text.data(), length, wide.data(), length);
  wide.resize(static_cast<std::size_t>(written));
  return wide;
}

std::string Cp1252FromWide(std::wstring_view text) {
  if (text.empty()) {
    return {};
  }
  const int length = ClampedLength(text.size());
  const int needed =
      WideCharToMultiByte(kWindows1252, 0, text.data(), length, nullptr, 0, "?", nullptr);
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(kWindows1252, 0, text.data(), length, bytes.data(), needed, "?", nullptr);
  return bytes;
}

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  const int length = ClampedLength(text.size());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
  return wide;
}

std::wstring WideFromFileName(std::u16string_view name) {
  return {name.begin(), name.end()};
}

FileName FileNameFromWide(std::wstring_view name) {
  return {name.begin(), name.end()};
}

}  // namespace zapotine::win
