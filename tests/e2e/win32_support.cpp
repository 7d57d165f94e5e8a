/*
 * Starts a program as a separate process, finds its windows, drives them with posted messages or
 * real input, and checks the results through text, screen pixels and registry values. Window
 * lookups go from a process id to a top-level window and then to its descendants, with handles
 * usable across processes. Folders, processes, registry values and the animation setting are tied
 * to objects whose destructors clean up or restore, so their scopes set the order of teardown.
 * Input and screen captures act on the one shared desktop, so whatever covers a window also
 * affects what is clicked or seen.
 */
#include "tests/e2e/win32_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace zapotine::e2e {

namespace {

// For DCs made by CreateCompatibleDC, which are destroyed; the screen DC below is only borrowed
// and is released instead.
void DeleteDeviceContext(HDC dc) {
  DeleteDC(dc);
}
using MemoryDc = win::Owned<HDC, DeleteDeviceContext>;
using Bitmap = win::Owned<HBITMAP, win::DeleteGdiObject>;

// GetDC's DC goes back through ReleaseDC, which needs its window too.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  // A copy would release the same DC twice.
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  ~ScreenDc() { ReleaseDC(nullptr, dc_); }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// Applies to each message separately, so TextOf, which sends two, can wait about four seconds.
constexpr UINT kMessageTimeoutMs = 2000;

}  // namespace

std::wstring WindowsPathOf(std::wstring_view path) {
  // Wine maps drive Z: onto the Unix root.
  std::wstring windows = path.starts_with(L'/') ? L"Z:" + std::wstring(path) : std::wstring(path);
  // Runs on Windows paths too: "C:/a" becomes "C:\a". A relative path gets no drive.
  std::replace(windows.begin(), windows.end(), L'/', L'\\');
  return windows;
}

// The process id keeps simultaneous test runs apart, and the counter keeps folders within one run
// apart.
TempFolder::TempFolder() {
  static unsigned counter = 0;
  const std::wstring name =
      L"zapotine-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
  path_ = std::filesystem::temp_directory_path() / name;
  // Process ids get reused, so a folder left by an ended run may carry this very name; it must go
  // for the folder to start empty.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The overload with an error code does not throw, as a destructor must not. A file still held
  // open may stay behind.
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::Write(const std::wstring& name, std::string_view bytes) const {
  const std::filesystem::path file = path_ / name;
  // `name` may contain subfolders, such as "a\b.txt"; they are made on the way.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open or write leaves the stream in a failed state, so this one test after the flush
  // covers all three steps.
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + Utf8FromWide(file.wstring()));
  }
  return file;
}

std::filesystem::path TempFolder::MakeFolder(const std::wstring& name) const {
  const std::filesystem::path folder = path_ / name;
  std::filesystem::create_directories(folder);
  return folder;
}

Process::Process(const std::filesystem::path& exe, const std::filesystem::path& workingFolder,
                 std::wstring_view arguments) {
  // The quotes keep a path with spaces together as the program's first argument. CreateProcessW
  // may write into the command line, so it gets this local, mutable string.
  std::wstring commandLine = L"\"" + exe.wstring() + L"\"";
  if (!arguments.empty()) {
    commandLine += L' ';
    commandLine += arguments;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // No handle inheritance: the program must not hold the test runner's pipes.
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      workingFolder.c_str(), &startup, &info)) {
    throw std::runtime_error("cannot start " + Utf8FromWide(exe.wstring()) + ", error " +
                             std::to_string(GetLastError()));
  }
  // Only the process handle is needed later; closing the thread handle does not stop the thread.
  CloseHandle(info.hThread);
  handle_.Reset(info.hProcess);
  // Windows does not reuse the id while the process handle is open, so window searches by this id
  // cannot hit a later process.
  id_ = info.dwProcessId;
}

Process::~Process() {
  End();
}

// A zero timeout only asks for the state and does not wait. Without a handle the answer is false.
bool Process::Running() const {
  return handle_ && WaitForSingleObject(handle_.get(), 0) == WAIT_TIMEOUT;
}

// An empty result means either that the time ran out or that there is no process. The exit code is
// read only after the handle is signalled, so STILL_ACTIVE is not mistaken for the state of a
// running program.
std::optional<DWORD> Process::WaitExit(Milliseconds timeout) const {
  if (!handle_ ||
      WaitForSingleObject(handle_.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(handle_.get(), &code);
  return code;
}

// Can be called before the destructor does: the second call finds nothing running and returns. At
// worst it waits 3 s for a close and 5 s for the forced end.
void Process::End() {
  if (!Running()) {
    return;
  }
  // The polite way first; a program stuck in a modal loop of its own is ended.
  if (const HWND main = FindTopWindow(id_, L"ZapotineMain", false); main && IsWindowEnabled(main)) {
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitExit(3s)) {
      return;
    }
  }
  TerminateProcess(handle_.get(), 99);
  // TerminateProcess returns before the process is gone; waiting lets its files and windows be
  // released first. WaitExit then reports 99.
  WaitExit(5s);
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  // On failure the zero-filled buffer gives an empty string, which matches no real class name.
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return name;
}

// Sends the messages itself because GetWindowText does not fetch the text of a control in another
// process.
std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                           &length)) {
    throw std::runtime_error("no answer to WM_GETTEXTLENGTH");
  }
  // One unit more than the length, because WM_GETTEXT counts the terminating NUL in the buffer
  // size.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, kMessageTimeoutMs, &copied)) {
    throw std::runtime_error("no answer to WM_GETTEXT");
  }
  // The text can change between the two messages. If 5 units were announced and 3 copied, the
  // result has 3; it never exceeds the announced length.
  text.resize(std::min<std::size_t>(copied, length));
  return text;
}

namespace {

// The views point at the caller's strings, which is enough because EnumWindows finishes before
// TopWindows returns.
struct TopWindowQuery {
  DWORD pid;
  std::wstring_view className;
  bool visibleOnly;
  std::wstring_view captionPart;
  std::vector<HWND> found;
};

// Returns TRUE for rejected windows as well, since FALSE would stop the enumeration.
BOOL CALLBACK CollectTopWindow(HWND window, LPARAM context) {
  auto& query = *reinterpret_cast<TopWindowQuery*>(context);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if ((query.pid != 0 && pid != query.pid) || (query.visibleOnly && !IsWindowVisible(window)) ||
      ClassOf(window) != query.className) {
    return TRUE;
  }
  wchar_t caption[512] = {};
  // For another process's window this reads the stored caption without sending a message, so a
  // hung program does not block it. Captions are cut at 511 characters.
  GetWindowTextW(window, caption, static_cast<int>(std::size(caption)));
  // An empty `captionPart` is found at position 0, so it lets every caption through.
  if (std::wstring_view(caption).find(query.captionPart) != std::wstring_view::npos) {
    query.found.push_back(window);
  }
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM context) {
  reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
  return TRUE;
}

}  // namespace

std::vector<HWND> TopWindows(DWORD pid, std::wstring_view className, bool visibleOnly,
                             std::wstring_view captionPart) {
  TopWindowQuery query{pid, className, visibleOnly, captionPart, {}};
  EnumWindows(&CollectTopWindow, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

HWND FindTopWindow(DWORD pid, std::wstring_view className, bool visibleOnly,
                   std::wstring_view captionPart) {
  const std::vector<HWND> found = TopWindows(pid, className, visibleOnly, captionPart);
  return found.empty() ? nullptr : found.front();
}

HWND WaitTopWindow(DWORD pid, std::wstring_view className, std::wstring_view captionPart,
                   Milliseconds timeout) {
  HWND window = nullptr;
  // The condition stores each answer in `window`, so after a timeout it holds the null of the last
  // poll. Only visible windows count.
  WaitFor([&] { return (window = FindTopWindow(pid, className, true, captionPart)) != nullptr; },
          timeout);
  return window;
}

std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> children;
  // EnumChildWindows also descends into children of children.
  EnumChildWindows(parent, &CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

// Reaches controls nested at any depth, where GetDlgItem sees direct children only. With duplicate
// ids the first one enumerated wins.
HWND DescendantWithId(HWND parent, int id) {
  for (const HWND child : Descendants(parent)) {
    // Ids travel as 16 bits in dialog templates: 0xFFFF and -1 are the same control.
    if ((GetDlgCtrlID(child) & 0xFFFF) == (id & 0xFFFF)) {
      return child;
    }
  }
  return nullptr;
}

// The result stays 0 by 0 when the window no longer exists.
SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right - client.left, client.bottom - client.top};
}

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// Posted, not sent: a click that opens a modal dialog would otherwise hold the caller until that
// dialog closes.
void PostClick(HWND button) {
  PostMessageW(button, BM_CLICK, 0, 0);
}

namespace {

// A mouse event at `at`: absolute coordinates run from 0 to 65535 across the primary screen.
INPUT MouseInput(POINT at, DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Dividing by the width minus one puts the last pixel at 65535. On a screen 1920 wide, x = 1919
  // gives 65535 and x = 960 gives 32785. MulDiv rounds and keeps the product in 64 bits.
  input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
  return input;
}

}  // namespace

// The click goes to whatever lies on top at that point, so the window's middle must be uncovered.
void ClickOn(HWND window, MouseButton button) {
  const RECT rect = WindowRect(window);
  const POINT middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  const bool left = button == MouseButton::Left;
  INPUT inputs[] = {
      MouseInput(middle, MOUSEEVENTF_MOVE),
      MouseInput(middle, left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN),
      MouseInput(middle, left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP),
  };
  // One call for all three events keeps other input from slipping in between them.
  SendInput(static_cast<UINT>(std::size(inputs)), inputs, sizeof(INPUT));
}

void PressAt(POINT at, MouseButton button) {
  const bool left = button == MouseButton::Left;
  INPUT inputs[] = {
      MouseInput(at, MOUSEEVENTF_MOVE),
      MouseInput(at, left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN),
      MouseInput(at, left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP),
  };
  SendInput(static_cast<UINT>(std::size(inputs)), inputs, sizeof(INPUT));
}

void MoveCursorTo(POINT at) {
  INPUT move = MouseInput(at, MOUSEEVENTF_MOVE);
  SendInput(1, &move, sizeof move);
}

POINT CursorPosition() {
  POINT at{};
  GetCursorPos(&at);
  return at;
}

void PressKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (const WORD key : keys) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    inputs.push_back(input);
  }
  // Releasing in reverse keeps modifiers held around the key: Ctrl, S gives Ctrl down, S down, S
  // up, Ctrl up.
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *key;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Needs no keyboard focus, but leaves the key state alone, so modifiers cannot be simulated this
// way; PressKeys does that.
void PostKey(HWND window, WPARAM virtualKey) {
  PostMessageW(window, WM_KEYDOWN, virtualKey, 1);
  // Repeat count 1, the key was down, and is being released.
  constexpr auto kKeyUpFlags = static_cast<LPARAM>(static_cast<LONG>(0xC0000001u));
  PostMessageW(window, WM_KEYUP, virtualKey, kKeyUpFlags);
}

// Speaks to the dialog directly, without the button taking part as it does in PostClick.
void PostCommand(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

Picture Picture::OfScreen(const RECT& area) {
  Picture picture;
  // A reversed rectangle counts as empty and gives a picture without pixels.
  picture.width_ = std::max(0L, area.right - area.left);
  picture.height_ = std::max(0L, area.bottom - area.top);
  if (picture.width_ == 0 || picture.height_ == 0) {
    return picture;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width_;
  info.bmiHeader.biHeight = -picture.height_;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const ScreenDc screen;
  const MemoryDc memory(CreateCompatibleDC(screen.get()));
  void* bits = nullptr;
  const Bitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!memory || !bitmap || bits == nullptr) {
    throw std::runtime_error("cannot make a bitmap for a screen capture");
  }
  const HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
  // CAPTUREBLT includes layered windows lying over the area.
  BitBlt(memory.get(), 0, 0, picture.width_, picture.height_, screen.get(), area.left, area.top,
         SRCCOPY | CAPTUREBLT);
  // GDI may batch its drawing; the pixels behind `bits` are read directly, so the copy must be
  // finished first.
  GdiFlush();
  const auto* first = static_cast<const RGBQUAD*>(bits);
  // Rows of 32-bit pixels need no padding, so the whole image is one run of width times height
  // entries.
  picture.pixels_.assign(first, first + static_cast<std::size_t>(picture.width_) *
                                            static_cast<std::size_t>(picture.height_));
  // `bitmap` is destroyed before `memory`, and a bitmap still selected into a DC cannot be
  // deleted.
  SelectObject(memory.get(), previous);
  return picture;
}

namespace {

bool Near(const RGBQUAD& pixel, COLORREF colour, int tolerance) {
  // The limit is inclusive: with tolerance 48, a channel of 200 accepts 152 to 248.
  const auto within = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
  return within(pixel.rgbRed, GetRValue(colour)) && within(pixel.rgbGreen, GetGValue(colour)) &&
         within(pixel.rgbBlue, GetBValue(colour));
}

}  // namespace

bool Picture::Has(COLORREF colour, int tolerance) const {
  return std::any_of(pixels_.begin(), pixels_.end(),
                     [&](const RGBQUAD& pixel) { return Near(pixel, colour, tolerance); });
}

RECT Picture::Bounds(COLORREF colour, int tolerance) const {
  // Starts inside out, so the first match sets all four sides, and with no match right stays below
  // left. Right and bottom are exclusive: a lone pixel at (3, 5) gives 3, 5, 4, 6. Coordinates are
  // relative to the picture, not the screen.
  RECT bounds{width_, height_, 0, 0};
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                             static_cast<std::size_t>(x);
      if (Near(pixels_[at], colour, tolerance)) {
        bounds.left = std::min(bounds.left, static_cast<LONG>(x));
        bounds.top = std::min(bounds.top, static_cast<LONG>(y));
        bounds.right = std::max(bounds.right, static_cast<LONG>(x + 1));
        bounds.bottom = std::max(bounds.bottom, static_cast<LONG>(y + 1));
      }
    }
  }
  return bounds.right > bounds.left ? bounds : RECT{};
}

// Leaves out rgbReserved, which carries no colour.
bool Picture::operator==(const Picture& other) const {
  return width_ == other.width_ && height_ == other.height_ &&
         std::equal(pixels_.begin(), pixels_.end(), other.pixels_.begin(), other.pixels_.end(),
                    [](const RGBQUAD& a, const RGBQUAD& b) {
                      return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen &&
                             a.rgbBlue == b.rgbBlue;
                    });
}

bool Picture::SaveBmp(const std::filesystem::path& file) const {
  // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, rounded up to 16.
  const int rowBytes = (width_ * 3 + 3) & ~3;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width_;
  header.biHeight = height_;  // bottom-up, the form every reader takes
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(rowBytes) * static_cast<DWORD>(height_);
  BITMAPFILEHEADER fileHeader{};
  fileHeader.bfType = 0x4D42;  // "BM"
  fileHeader.bfOffBits = sizeof fileHeader + sizeof header;
  fileHeader.bfSize = fileHeader.bfOffBits + header.biSizeImage;

  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&fileHeader), sizeof fileHeader);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  // Reused for each row; the loop never touches the padding at its end, which stays zero.
  std::vector<char> row(static_cast<std::size_t>(rowBytes), 0);
  // The last row goes first, as the positive height in the header requires.
  for (int y = height_ - 1; y >= 0; --y) {
    for (int x = 0; x < width_; ++x) {
      const auto column = static_cast<std::size_t>(x);
      const RGBQUAD& pixel =
          pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + column];
      row[column * 3] = static_cast<char>(pixel.rgbBlue);
      row[column * 3 + 1] = static_cast<char>(pixel.rgbGreen);
      row[column * 3 + 2] = static_cast<char>(pixel.rgbRed);
    }
    out.write(row.data(), rowBytes);
  }
  return static_cast<bool>(out.flush());
}

void DeleteAppKey() {
  // The result is ignored, so a key that does not exist is fine.
  RegDeleteTreeW(HKEY_CURRENT_USER, kAppKey);
}

namespace {

void SetStoredValue(const wchar_t* name, DWORD type, const void* data, DWORD size) {
  HKEY created = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kAppKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, &created, nullptr) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot create the program's registry key");
  }
  const win::RegistryKey key(created);
  // RegSetValueEx adds a terminator to a string whose next character in memory is NUL, as
  // Windows does: a non-NUL character after the data stores exactly `size` bytes.
  const auto* first = static_cast<const BYTE*>(data);
  std::vector<BYTE> bytes(first, first + size);
  bytes.resize(bytes.size() + sizeof(wchar_t), 0xFF);
  // Passes the original `size`, so the two 0xFF bytes are seen by the call but not stored.
  if (RegSetValueExW(key.get(), name, 0, type, bytes.data(), size) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot set " + Utf8FromWide(name));
  }
}

// A missing key, a missing value and a failed read all give an empty result.
std::optional<RegistryValue> ReadStoredValue(const wchar_t* name) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  const win::RegistryKey key(opened);
  RegistryValue value;
  DWORD size = 0;
  // Without a buffer the call reports only the type and size. If the value grows before the second
  // call, that call fails and the result is empty.
  if (RegQueryValueExW(key.get(), name, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.bytes.resize(size);
  if (RegQueryValueExW(key.get(), name, nullptr, &value.type, value.bytes.data(), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.bytes.resize(size);
  return value;
}

}  // namespace

void SetStoredDataFileName(DWORD type, const void* data, DWORD size) {
  SetStoredValue(kDataFileNameValue, type, data, size);
}

void SetStoredDataFileName(const std::wstring& name, bool withTerminator) {
  // "ab" is stored as 4 bytes, or as 6 with the terminator that c_str() provides.
  const std::size_t units = name.size() + (withTerminator ? 1 : 0);
  SetStoredDataFileName(REG_SZ, name.c_str(), static_cast<DWORD>(units * sizeof(wchar_t)));
}

std::optional<RegistryValue> ReadStoredDataFileName() {
  return ReadStoredValue(kDataFileNameValue);
}

void SetStoredSoundsSwitch(DWORD type, const void* data, DWORD size) {
  SetStoredValue(kSoundsValue, type, data, size);
}

std::optional<RegistryValue> ReadStoredSoundsSwitch() {
  return ReadStoredValue(kSoundsValue);
}

std::vector<BYTE> StringBytes(const std::wstring& text) {
  const auto* first = reinterpret_cast<const BYTE*>(text.data());
  return {first, first + text.size() * sizeof(wchar_t)};
}

SavedDataFileName::~SavedDataFileName() {
  // Clearing the key first removes what the tests stored, so a value that was absent at the start
  // is absent again.
  DeleteAppKey();
  if (saved_) {
    SetStoredDataFileName(saved_->type, saved_->bytes.data(),
                          static_cast<DWORD>(saved_->bytes.size()));
  }
  if (savedSounds_) {
    SetStoredSoundsSwitch(savedSounds_->type, savedSounds_->bytes.data(),
                          static_cast<DWORD>(savedSounds_->bytes.size()));
  }
}

namespace {

bool SetAnimations(BOOL on) {
  // This setting takes its value in the pointer argument itself, not through an address. Without
  // SPIF_UPDATEINIFILE the change is not written to the user's profile.
  return SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0,
                               reinterpret_cast<PVOID>(static_cast<INT_PTR>(on)),
                               SPIF_SENDCHANGE) != FALSE;
}

}  // namespace

AnimationsOff::AnimationsOff() {
  // Must come before the change, or the old state would be lost. If the read fails, `was_` keeps
  // its default of TRUE.
  SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &was_, 0);
  if (!SetAnimations(FALSE)) {
    // The destructor does not run after a throw here, and nothing was changed that would need
    // restoring.
    throw std::runtime_error("the animation setting cannot be changed");
  }
}

AnimationsOff::~AnimationsOff() {
  SetAnimations(was_);
}

std::string Utf16Bytes(std::wstring_view text, bool bigEndian) {
  std::string bytes;
  for (const wchar_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>((unit >> 8) & 0xFF);
    // "A" (0x0041) gives 41 00, or 00 41 when big-endian. Surrogate pairs keep their order; only
    // the bytes within each unit swap.
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

}  // namespace zapotine::e2e
