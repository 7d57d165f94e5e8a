// What the end-to-end cases share: the program under test, data files, the registry's state
// before and after a run, and checks on what the program stored.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/app.h"
#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

// Set once by the driver from its options.
inline std::filesystem::path gProgram;
inline std::filesystem::path gArtifacts;

// Cases that could not judge what they test on this machine (too slow for a timing they need),
// with their figures. With nothing failed, the run then ends as one that could not run here.
inline std::vector<std::string> gInconclusive;

// A data file's entries, as Windows-1252 bytes.
struct Films {
  std::vector<std::string> entries;
  std::string lineEnd = "\r\n";

  std::string Bytes() const;
  std::vector<std::wstring> Wide() const;
};

// None of these is the start of another: a label that holds one of them holds all of it.
inline const Films kFrenchFilms{{"  Le Fabuleux Destin d'Am\xE9lie Poulain  ",
                                 "La Cit\xE9 de la peur", "Les Quatre Cents Coups",
                                 " \xCAtre et avoir", "Le Pr\xE9nom"}};

// Each run starts from no registry key and leaves none.
struct CleanKey {
  CleanKey() { DeleteAppKey(); }
  CleanKey(const CleanKey&) = delete;
  CleanKey& operator=(const CleanKey&) = delete;
  ~CleanKey() { DeleteAppKey(); }
};

// A program started with a data file it remembers: the usual state of things.
struct Remembered : CleanKey {
  TempFolder folder;
  std::filesystem::path data;
  std::vector<std::wstring> entries;
  std::optional<App> app;

  explicit Remembered(const Films& films);
};

// The name the registry holds, or a note saying why there is none.
std::wstring StoredName();
// The registry holds exactly `name`: REG_SZ, no terminating NUL.
void CheckStored(const std::wstring& name);

// What follows a data file that cannot be read: the error box; its OK opens the file dialog, and
// the file `chosen` there, of `entries`, is typed from and remembered.
void ChooseAfterTheErrorBox(App& app, const std::filesystem::path& chosen,
                            const std::vector<std::wstring>& entries);

bool LabelStays(const App& app, const std::wstring& text, Milliseconds period = 300ms);
void SaveArtifact(HWND window, const wchar_t* name);
std::string RepeatedTitle(std::string_view words, std::size_t length);

}  // namespace zapotine::e2e
