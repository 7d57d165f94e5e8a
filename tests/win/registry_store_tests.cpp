// The settings against the real registry, under a key of the test's own.
#include <doctest/doctest.h>
#include <windows.h>

#include <string>

#include "settings/settings.h"
#include "ui/win/registry_store.h"

using namespace zapotine;

namespace {

// Each wide character is cut down to one char, which keeps the name intact only while it is plain
// ASCII.
std::string NarrowValueName() {
  const std::wstring_view name = kDataFileNameValue;
  return std::string(name.begin(), name.end());
}

// The process id in the path keeps two test programs running at once apart. The tree is deleted at
// both ends: before, so that a key left under the same id by a run that was killed cannot pass for
// a fresh start, and after, to leave nothing behind. The constructor creates no key, and the
// first-run case depends on that.
struct ScratchKey {
  std::wstring path = kSettingsKey + (L"Test" + std::to_wstring(GetCurrentProcessId()));
  ScratchKey() { RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()); }
  ~ScratchKey() { RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()); }

  // Creating a key that exists just opens it, so a second Set keeps the values already there. The
  // size is in bytes and is stored as given.
  void Set(DWORD type, const void* data, DWORD size,
           const wchar_t* value = kDataFileNameValue) const {
    HKEY key = nullptr;
    REQUIRE(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &key, nullptr) == ERROR_SUCCESS);
    RegSetValueExW(key, value, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
  }
  // The terminator is left out of the size: "films.txt" is stored as 9 × 2 = 18 bytes.
  void SetText(DWORD type, std::wstring_view text) const {
    Set(type, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)));
  }

  // The value as the narrow API shows it, which is how older readers of the key see it.
  std::string ReadNarrow(DWORD& type) const {
    // A value that does not fit in these 512 bytes makes the call fail, and the REQUIRE with it.
    char data[512] = {};
    DWORD size = sizeof data;
    REQUIRE(RegGetValueA(HKEY_CURRENT_USER, std::string(path.begin(), path.end()).c_str(),
                         NarrowValueName().c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, data,
                         &size) == ERROR_SUCCESS);
    return std::string(data, size);
  }
};

// Store and settings are new on each call, so the answer comes from the registry and not from what
// an earlier object remembers.
FileName Loaded(const ScratchKey& key) {
  win::RegistryStore store(key.path);
  Settings settings(store);
  settings.Load();
  return settings.DataFileName();
}

}  // namespace

TEST_CASE("the name read from the registry") {
  // The case runs again from the top for each subcase, so each one starts from a deleted key.
  const ScratchKey key;
  SUBCASE("first run: no key") {
    CHECK(Loaded(key) == u"video.txt");
  }
  SUBCASE("an empty value") {
    key.SetText(REG_SZ, L"");
    CHECK(Loaded(key) == u"video.txt");
  }
  SUBCASE("a numeric value") {
    const DWORD number = 42;
    key.Set(REG_DWORD, &number, sizeof number);
    CHECK(Loaded(key) == u"video.txt");
  }
  SUBCASE("an expandable string is taken literally") {
    key.SetText(REG_EXPAND_SZ, L"%TEMP%\\films.txt");
    CHECK(Loaded(key) == u"%TEMP%\\films.txt");
  }
  SUBCASE("an embedded NUL ends the name") {
    // 5 letters, the NUL and 5 letters make 11. The length must be given, since a view made from
    // the pointer alone would stop at the NUL.
    key.SetText(REG_SZ, std::wstring_view(L"avant\0apr\u00E8s", 11));
    CHECK(Loaded(key) == u"avant");
  }
  SUBCASE("a value of a megabyte") {
    // 512 × 1024 characters of 2 bytes are 1,048,576 bytes.
    const std::wstring huge(512 * 1024, L'x');
    key.SetText(REG_SZ, huge);
    CHECK(Loaded(key).size() == huge.size());
  }
}

TEST_CASE("a saved name is stored as a plain string without terminator and reads back") {
  const ScratchKey key;
  win::RegistryStore store(key.path);
  Settings saving(store);

  SUBCASE("accents") {
    saving.SetDataFileName(u"C:\\Cin\u00E9ma\\\u00E0 voir \u0153uvres.txt");
  }
  SUBCASE("characters outside Windows-1252") {
    // An ANSI write under code page 1252 would lose these characters, and the comparison below
    // would fail.
    saving.SetDataFileName(u"C:\\\u6620\u753B\\\u0444\u0438\u043B\u044C\u043C\u044B.txt");
  }
  saving.Save();
  // A second Settings, so that the comparison shows what went through the registry and not what
  // `saving` holds.
  Settings loading(store);
  loading.Load();
  CHECK(loading.DataFileName() == saving.DataFileName());
}

// A narrow reader sees the name in the ANSI code page, which the system's language decides: the
// bytes below are code page 1252's.
TEST_CASE("a saved name with Windows-1252 accents is byte-compatible for narrow readers" *
          doctest::skip(GetACP() != 1252)) {
  const ScratchKey key;
  win::RegistryStore store(key.path);
  Settings saving(store);
  saving.SetDataFileName(u"C:\\Cin\u00E9ma\\\u00E0 voir \u0153uvres.txt");
  saving.Save();
  DWORD type = 0;
  const std::string narrow = key.ReadNarrow(type);
  CHECK(type == REG_SZ);
  // No terminating NUL: the stored size is the name's length exactly.
  CHECK(narrow == "C:\\Cin\xE9ma\\\xE0 voir \x9Cuvres.txt");
}

TEST_CASE("saving creates the key") {
  const ScratchKey key;
  win::RegistryStore store(key.path);
  Settings settings(store);
  // There is nothing to load yet, so what Save writes is the default name.
  settings.Load();
  settings.Save();
  DWORD type = 0;
  CHECK(key.ReadNarrow(type) == "video.txt");
  CHECK(type == REG_SZ);
}

TEST_CASE("the sounds' switch in the registry, beside the name") {
  const ScratchKey key;
  win::RegistryStore store(key.path);
  const auto soundsOn = [&] {
    Settings settings(store);
    settings.Load();
    return settings.SoundsOn();
  };
  SUBCASE("no value: on") {
    key.SetText(REG_SZ, L"films.txt");
    CHECK(soundsOn());
  }
  SUBCASE("a number 0: off, 1: on") {
    const DWORD zero = 0;
    key.Set(REG_DWORD, &zero, sizeof zero, kSoundsValue);
    CHECK_FALSE(soundsOn());
    const DWORD one = 1;
    key.Set(REG_DWORD, &one, sizeof one, kSoundsValue);
    CHECK(soundsOn());
  }
  SUBCASE("the text 0: on") {
    // The digit and its terminator take 4 bytes, as a DWORD does, so the size alone cannot tell
    // the two apart.
    key.Set(REG_SZ, L"0", 2 * sizeof(wchar_t), kSoundsValue);
    CHECK(soundsOn());
  }
  SUBCASE("switched off and on: a DWORD each time, the name untouched") {
    // Written first so that the last check can show that SaveSounds left the name alone.
    key.SetText(REG_SZ, L"films.txt");
    Settings settings(store);
    settings.Load();
    settings.SetSoundsOn(false);
    settings.SaveSounds();
    DWORD type = 0;
    // 7 is neither 0 nor 1, so the checks cannot pass on a number that was never read.
    DWORD number = 7;
    DWORD size = sizeof number;
    REQUIRE(RegGetValueW(HKEY_CURRENT_USER, key.path.c_str(), kSoundsValue, RRF_RT_ANY, &type,
                         &number, &size) == ERROR_SUCCESS);
    CHECK(type == REG_DWORD);
    CHECK(size == 4);
    CHECK(number == 0);
    CHECK_FALSE(soundsOn());
    settings.SetSoundsOn(true);
    settings.SaveSounds();
    // `size` goes in as the room available and comes out as the bytes read. It still holds 4 here,
    // so it need not be set again.
    REQUIRE(RegGetValueW(HKEY_CURRENT_USER, key.path.c_str(), kSoundsValue, RRF_RT_ANY, &type,
                         &number, &size) == ERROR_SUCCESS);
    CHECK(number == 1);
    CHECK(soundsOn());
    CHECK(Loaded(key) == u"films.txt");
  }
}
