/*
 * Checks what the program would run to edit a data file: for each name in a table, EditorStartFor
 * must give notepad.exe, the full path in double quotes and SW_SHOW. A second test compares the
 * starting folder with the one Windows reports. Only the fields of the returned ExternalStart are
 * compared.
 */
#include <doctest/doctest.h>
#include <windows.h>

#include <string>

#include "ui/edit_command.h"
#include "ui/win/system.h"

using namespace zapotine;

namespace {

std::wstring CurrentDirectory() {
  wchar_t buffer[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, buffer);
  std::wstring directory = buffer;
  // Only a drive's root comes back with its backslash, as "C:\" does; other folders gain one here.
  // back() needs a name that is not empty.
  if (directory.back() != L'\\') {
    directory += L'\\';
  }
  return directory;
}

}  // namespace

TEST_CASE("the editor gets the data file's full path, quoted") {
  struct Case {
    const char* name;
    FileName dataFileName;
    std::wstring parameters;
  };
  // 140 characters; with "\liste.txt" the path has 150, still below MAX_PATH.
  const std::wstring longFolder = L"C:\\" + std::wstring(120, L'd') + L"\\films de l'ann\u00E9e";
  const Case cases[] = {
      {"the default name is in the current directory", u"video.txt",
       L"\"" + CurrentDirectory() + L"video.txt\""},
      {"an absolute name stays as it is", u"C:\\Films\\liste.txt", L"\"C:\\Films\\liste.txt\""},
      {"spaces stay inside the quotes", u"C:\\Mes films\\\u00E0 voir.txt",
       L"\"C:\\Mes films\\\u00E0 voir.txt\""},
      {"a path far longer than 80 characters is whole",
       FileName(longFolder.begin(), longFolder.end()) + u"\\liste.txt",
       L"\"" + longFolder + L"\\liste.txt\""},
      {"dots are resolved", u"C:\\Films\\..\\liste.txt", L"\"C:\\liste.txt\""},
      {"a watchlist export opens as any data file", u"C:\\Films\\watchlist.csv",
       L"\"C:\\Films\\watchlist.csv\""},
  };
  for (const Case& c : cases) {
    CAPTURE(c.name);
    const ExternalStart start = EditorStartFor(c.dataFileName);
    CHECK(start.program == L"notepad.exe");
    CHECK(start.parameters == c.parameters);
    CHECK(start.showCommand == SW_SHOW);
  }
}

TEST_CASE("the editor starts in the system's Windows folder") {
  wchar_t windows[MAX_PATH] = {};
  GetSystemWindowsDirectoryW(windows, MAX_PATH);
  CHECK(EditorStartFor(u"video.txt").directory == windows);
}
