// Driving the real zapotine.exe from a second Win32 process: starting it, finding and reading
// its windows, pressing its controls, grabbing its pixels, reading the registry it writes.
// Everything here works across processes, the way a user's tools would see the program.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"
#include "ui/win/handles.h"
#include "ui/win/text.h"

namespace zapotine::e2e {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

constexpr Milliseconds kPollEvery = 20ms;
constexpr Milliseconds kPatience = 10s;

// Polls `condition` until it holds or `timeout` runs out; returns its last answer.
template <typename Condition>
bool WaitFor(Condition condition, Milliseconds timeout = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    Sleep(static_cast<DWORD>(kPollEvery.count()));
  }
}

// True when `condition` holds at every poll during `period`: for things that must not happen.
template <typename Condition>
bool HoldsFor(Condition condition, Milliseconds period) {
  return !WaitFor([&] { return !condition(); }, period);
}

// Texts, converted as the program converts them.
using win::Utf8FromWide;
using win::WideFrom1252;
// "/work/x" (a Unix path, as CMake gives it) becomes "Z:\work\x"; a Windows path is kept.
std::wstring WindowsPathOf(std::wstring_view path);

// A fresh folder under the Windows temp folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& path() const { return path_; }
  // Writes `bytes` as they are (no line end translation) and returns the file's full path.
  std::filesystem::path Write(const std::wstring& name, std::string_view bytes) const;
  std::filesystem::path MakeFolder(const std::wstring& name) const;

 private:
  std::filesystem::path path_;
};

// A program this test started. Whatever is still running when it goes is asked to close, then
// ended.
class Process {
 public:
  // `arguments` follow the program's quoted name on its command line, as they are.
  Process(const std::filesystem::path& exe, const std::filesystem::path& workingFolder,
          std::wstring_view arguments = {});
  Process(Process&&) = default;
  Process& operator=(Process&&) = default;
  ~Process();

  DWORD id() const { return id_; }
  HANDLE handle() const { return handle_.get(); }
  bool Running() const;
  // The exit code once the process has ended within `timeout`.
  std::optional<DWORD> WaitExit(Milliseconds timeout = kPatience) const;
  void End();

 private:
  win::KernelHandle handle_;
  DWORD id_ = 0;
};

// Windows.
std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);  // WM_GETTEXT, with a timeout: a hung program fails a test
// Top-level windows of process `pid` (0: any process) of class `className`, visible only when
// asked; `captionPart` filters on a part of the caption.
std::vector<HWND> TopWindows(DWORD pid, std::wstring_view className, bool visibleOnly,
                             std::wstring_view captionPart = {});
HWND FindTopWindow(DWORD pid, std::wstring_view className, bool visibleOnly,
                   std::wstring_view captionPart = {});
HWND WaitTopWindow(DWORD pid, std::wstring_view className, std::wstring_view captionPart = {},
                   Milliseconds timeout = kPatience);
std::vector<HWND> Descendants(HWND parent);
HWND DescendantWithId(HWND parent, int id);
SIZE ClientSize(HWND window);
RECT WindowRect(HWND window);

// Input.
void PostClick(HWND button);
enum class MouseButton { Left, Right };
// Moves the real cursor onto the middle of `window` and presses and releases `button` there.
void ClickOn(HWND window, MouseButton button);
inline void RightClickOn(HWND window) {
  ClickOn(window, MouseButton::Right);
}
// Moves the real cursor to `at`, in screen coordinates.
void MoveCursorTo(POINT at);
// Moves the real cursor to `at`, in screen coordinates, and presses and releases `button` there.
void PressAt(POINT at, MouseButton button);
POINT CursorPosition();
// Presses `keys` in order and releases them in reverse through the system's input, as fingers
// would: they go to the window with the keyboard focus.
void PressKeys(std::initializer_list<WORD> keys);
void PostKey(HWND window, WPARAM virtualKey);
void PostCommand(HWND dialog, int id);

// Pixels of the screen, as the user sees them.
class Picture {
 public:
  static Picture OfScreen(const RECT& area);
  static Picture OfWindow(HWND window) { return OfScreen(WindowRect(window)); }

  int width() const { return width_; }
  int height() const { return height_; }
  // Whether some pixel lies within `tolerance` of `colour` (a COLORREF) on each channel.
  bool Has(COLORREF colour, int tolerance = 48) const;
  // The smallest rectangle holding every such pixel; empty when there is none.
  RECT Bounds(COLORREF colour, int tolerance = 48) const;
  // Whether both are the same size and every pixel the same.
  bool operator==(const Picture& other) const;
  // A 24-bit BMP file; returns false when it could not be written.
  bool SaveBmp(const std::filesystem::path& file) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<RGBQUAD> pixels_;  // top-down rows
};

// The program's registry key (kSettingsKey of HKEY_CURRENT_USER) and its value.
struct RegistryValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
};
inline constexpr const wchar_t* kAppKey = zapotine::kSettingsKey;

void DeleteAppKey();
void SetStoredDataFileName(DWORD type, const void* data, DWORD size);
void SetStoredDataFileName(const std::wstring& name, bool withTerminator = false);
std::optional<RegistryValue> ReadStoredDataFileName();
// The sounds' switch (kSoundsValue), beside the name.
void SetStoredSoundsSwitch(DWORD type, const void* data, DWORD size);
std::optional<RegistryValue> ReadStoredSoundsSwitch();
// The bytes a REG_SZ stored without its terminating NUL holds.
std::vector<BYTE> StringBytes(const std::wstring& text);

// Keeps the user's own remembered data file and sounds' switch across a test run in the same Wine
// prefix.
class SavedDataFileName {
 public:
  SavedDataFileName() : saved_(ReadStoredDataFileName()), savedSounds_(ReadStoredSoundsSwitch()) {}
  SavedDataFileName(const SavedDataFileName&) = delete;
  SavedDataFileName& operator=(const SavedDataFileName&) = delete;
  ~SavedDataFileName();

 private:
  std::optional<RegistryValue> saved_;
  std::optional<RegistryValue> savedSounds_;
};

// The user's "Animation effects" turned off while it lives, and back as they were after. Programs
// started meanwhile see them off (Wine's programs read the setting once and keep it).
class AnimationsOff {
 public:
  AnimationsOff();
  AnimationsOff(const AnimationsOff&) = delete;
  AnimationsOff& operator=(const AnimationsOff&) = delete;
  ~AnimationsOff();

 private:
  BOOL was_ = TRUE;
};

// The UTF-16 units of `text` as a file holds them, in either byte order, without a mark.
std::string Utf16Bytes(std::wstring_view text, bool bigEndian);

}  // namespace zapotine::e2e
