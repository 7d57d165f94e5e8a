// Prints the version record of a Windows program as the system reads it (GetFileVersionInfoW),
// one "Name=value" line each, in UTF-8:
//   version_record FILE
// FixedFileVersion and FixedProductVersion come from the numeric part; Translation names the
// first language and code page; the texts follow from that translation's string table. FILE may
// be a Unix path (read through Wine's Z: drive). Exit code 1 when the file has no record.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/win32_support.h"

using namespace zapotine::e2e;

namespace {

constexpr const wchar_t* kTextNames[] = {L"CompanyName",  L"FileDescription", L"FileVersion",
                                         L"InternalName", L"LegalCopyright",  L"OriginalFilename",
                                         L"ProductName",  L"ProductVersion",  L"Comments"};

struct Translation {
  WORD language;
  WORD codePage;
};

std::string Dotted(DWORD high, DWORD low) {
  return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
         std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
}

void PrintLine(std::string_view name, std::string_view value) {
  std::printf("%.*s=%.*s\n", static_cast<int>(name.size()), name.data(),
              static_cast<int>(value.size()), value.data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: version_record FILE\n", stderr);
    return 2;
  }
  const std::wstring file = WindowsPathOf(WideFrom1252(argv[1]));
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), nullptr);
  if (size == 0) {
    std::fputs("version_record: no version record\n", stderr);
    return 1;
  }
  std::vector<BYTE> record(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, record.data())) {
    std::fputs("version_record: cannot read the version record\n", stderr);
    return 1;
  }

  void* found = nullptr;
  UINT length = 0;
  if (VerQueryValueW(record.data(), L"\\", &found, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(found);
    PrintLine("FixedFileVersion", Dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
    PrintLine("FixedProductVersion", Dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
  }
  if (!VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation", &found, &length) ||
      length < sizeof(Translation)) {
    std::fputs("version_record: no translation\n", stderr);
    return 1;
  }
  const Translation translation = *static_cast<const Translation*>(found);
  wchar_t block[32];
  std::swprintf(block, std::size(block), L"%04x%04x", translation.language, translation.codePage);
  PrintLine("Translation", Utf8FromWide(block));
  for (const wchar_t* name : kTextNames) {
    const std::wstring path = L"\\StringFileInfo\\" + std::wstring(block) + L"\\" + name;
    if (VerQueryValueW(record.data(), path.c_str(), &found, &length) && length > 0) {
      // The length counts the terminating NUL when there is one.
      std::wstring_view text(static_cast<const wchar_t*>(found), length);
      while (!text.empty() && text.back() == L'\0') {
        text.remove_suffix(1);
      }
      PrintLine(Utf8FromWide(name), Utf8FromWide(text));
    }
  }
  return 0;
}
