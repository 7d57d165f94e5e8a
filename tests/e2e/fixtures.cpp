/*
 * Turns one set of titles into both the bytes of a data file and the wide text expected on the
 * label, and checks what the program stores in the registry. Remembered puts the file and its
 * registry value in place before it starts the program; the checks then read that value afresh.
 */
#include "tests/e2e/fixtures.h"

#include <doctest/doctest.h>

namespace zapotine::e2e {

std::string Films::Bytes() const {
  std::string bytes;
  for (const std::string& entry : entries) {
    // The last entry gets a line end too: "A" and "B" become "A\r\nB\r\n".
    bytes += entry + lineEnd;
  }
  return bytes;
}

std::vector<std::wstring> Films::Wide() const {
  std::vector<std::wstring> wide;
  for (const std::string& entry : entries) {
    wide.push_back(WideFrom1252(entry));
  }
  return wide;
}

Remembered::Remembered(const Films& films) {
  data = folder.Write(folder.path().filename().wstring() + L".txt", films.Bytes());
  entries = films.Wide();
  // CleanKey's constructor has already deleted the key, so this must come after it and before the
  // program starts.
  SetStoredDataFileName(data.wstring());
  app.emplace(gProgram, folder.path());
  REQUIRE(app->WaitMainWindow() != nullptr);
}

std::wstring StoredName() {
  const std::optional<RegistryValue> value = ReadStoredDataFileName();
  if (!value || value->type != REG_SZ) {
    return L"<no REG_SZ value>";
  }
  // The length comes from the byte count, so a stored terminating NUL would stay in the string and
  // show up in comparisons.
  return {reinterpret_cast<const wchar_t*>(value->bytes.data()),
          value->bytes.size() / sizeof(wchar_t)};
}

void CheckStored(const std::wstring& name) {
  const std::optional<RegistryValue> value = ReadStoredDataFileName();
  REQUIRE(value.has_value());
  INFO("stored ", value->bytes.size(), " bytes, expected ", name.size() * sizeof(wchar_t));
  CHECK(value->type == REG_SZ);
  CHECK(value->bytes == StringBytes(name));
  CHECK(Utf8FromWide(StoredName()) == Utf8FromWide(name));
}

void ChooseAfterTheErrorBox(App& app, const std::filesystem::path& chosen,
                            const std::vector<std::wstring>& entries) {
  const HWND box = app.WaitErrorBox();
  REQUIRE(box != nullptr);
  PostCommand(box, IDOK);
  const HWND dialog = app.WaitOpenDialog();
  REQUIRE(dialog != nullptr);
  OpenInDialog(dialog, chosen);
  REQUIRE(app.WaitMainWindow() != nullptr);
  CHECK(app.WaitRevealDone(entries));
  CheckStored(chosen.wstring());
  CHECK_FALSE(app.ShowsProgramError());
}

bool LabelStays(const App& app, const std::wstring& text, Milliseconds period) {
  return HoldsFor([&] { return app.LabelText() == text; }, period);
}

void SaveArtifact(HWND window, const wchar_t* name) {
  if (!gArtifacts.empty()) {
    Picture::OfWindow(window).SaveBmp(gArtifacts / name);
  }
}

std::string RepeatedTitle(std::string_view words, std::size_t length) {
  std::string title;
  while (title.size() < length) {
    title += words;
  }
  // Whole copies can overshoot: 23 characters asked to fill 60 make 69, cut here to 60.
  title.resize(length);
  return title;
}

}  // namespace zapotine::e2e
