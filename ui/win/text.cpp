/*
 * Converts text between UTF-16 and two byte encodings, Windows-1252 and UTF-8. The public
 * conversions only choose the code page; the shared helpers call Windows twice, first without a
 * buffer to learn the size, then to fill a string of exactly that size. Empty text returns early,
 * because Windows takes a length of zero as an error.
 */
#include "ui/win/text.h"

#include <windows.h>

#include <charconv>
#include <climits>

namespace zapotine::win {

namespace {

constexpr UINT kWindows1252 = 1252;

// Windows counts characters in int; a longer text is cut rather than wrapped around.
int ClampedLength(std::size_t length) {
  return length > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(length);
}

std::wstring WideFrom(UINT codePage, std::string_view text) {
  if (text.empty()) {
    return {};
  }
  const int length = ClampedLength(text.size());
  const int needed = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), needed);
  return wide;
}

// Characters the code page cannot hold become "?" (UTF-8 holds them all, and takes no default).
std::string BytesFrom(UINT codePage, std::wstring_view text) {
  if (text.empty()) {
    return {};
  }
  const int length = ClampedLength(text.size());
  // With CP_UTF8, a default character would make the call fail.
  const char* const missing = codePage == CP_UTF8 ? nullptr : "?";
  const int needed =
      WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, missing, nullptr);
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), length, bytes.data(), needed, missing, nullptr);
  return bytes;
}

}  // namespace

std::wstring WideFrom1252(std::string_view text) {
  return WideFrom(kWindows1252, text);
}

std::string Cp1252FromWide(std::wstring_view text) {
  return BytesFrom(kWindows1252, text);
}

std::wstring WideFromUtf8(std::string_view text) {
  return WideFrom(CP_UTF8, text);
}

std::string Utf8FromWide(std::wstring_view text) {
  return BytesFrom(CP_UTF8, text);
}

std::wstring WideDecimal(unsigned long long value) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits, so the conversion cannot run
  // out of room. No NUL is written: the end pointer marks the length.
  char digits[20];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::wstring(static_cast<const char*>(digits), end);
}

}  // namespace zapotine::win
