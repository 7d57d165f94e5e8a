#include <doctest/doctest.h>

#include <windows.h>
// After windows.h, which it builds on.
#include <shlobj.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ui/win/dropped_files.h"

using namespace zapotine::win;

namespace {

// A drop as the shell makes it: a DROPFILES header, then the names, each ended by a NUL, and one
// more NUL after the last. `names` holds the encoded names with their NULs.
HDROP MakeDrop(const void* names, std::size_t size, bool wide) {
  const std::size_t total = sizeof(DROPFILES) + size;
  const HGLOBAL memory = GlobalAlloc(GHND, total);
  REQUIRE(memory != nullptr);
  auto* const bytes = static_cast<char*>(GlobalLock(memory));
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.pt = {10, 10};
  header.fWide = wide;
  std::memcpy(bytes, &header, sizeof header);
  std::memcpy(bytes + sizeof header, names, size);
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

HDROP WideDrop(const std::vector<std::wstring>& files) {
  std::wstring names;
  for (const std::wstring& file : files) {
    names += file;
    names += L'\0';
  }
  names += L'\0';
  return MakeDrop(names.data(), names.size() * sizeof(wchar_t), true);
}

}  // namespace

TEST_CASE("the first file of a drop") {
  const std::wstring longName = L"C:\\" + std::wstring(400, L'x') + L".txt";
  struct Case {
    const char* name;
    std::vector<std::wstring> files;
    std::optional<std::wstring> expected;
  };
  const Case cases[] = {
      {"one file", {L"C:\\Films\\\u00e0 voir.txt"}, L"C:\\Films\\\u00e0 voir.txt"},
      {"several files: the first", {L"C:\\a b.txt", L"C:\\c.txt"}, L"C:\\a b.txt"},
      {"outside Windows-1252",
       {L"C:\\\u0424\u0438\u043b\u044c\u043c\u044b\\\u6620\u753b.txt"},
       L"C:\\\u0424\u0438\u043b\u044c\u043c\u044b\\\u6620\u753b.txt"},
      {"longer than MAX_PATH", {longName}, longName},
      {"no file at all", {}, std::nullopt},
  };
  for (const Case& row : cases) {
    CAPTURE(row.name);
    CHECK(TakeFirstDroppedFile(WideDrop(row.files)) == row.expected);
  }
}

// The names below are in code page 1252: another ANSI code page (the system's language decides it)
// reads them as other characters.
TEST_CASE("a drop of ANSI names from an old program" * doctest::skip(GetACP() != 1252)) {
  // "C:\films é.txt" in the ANSI code page.
  const char names[] = "C:\\films \xE9.txt\0C:\\autre.txt\0";
  CHECK(TakeFirstDroppedFile(MakeDrop(names, sizeof names, false)) ==
        std::wstring(L"C:\\films \u00e9.txt"));
}
