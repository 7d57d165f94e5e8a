// Owners for Windows handles: each closes its handle exactly once, when it goes.
#pragma once

#include <windows.h>

#include <utility>

namespace zapotine::win {

// A null handle is no handle; a function that returns INVALID_HANDLE_VALUE instead is checked
// before its result is owned.
template <typename Handle, auto Close>
class Owned {
 public:
  Owned() = default;
  explicit Owned(Handle handle) : handle_(handle) {}
  Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, Handle{})) {}
  Owned& operator=(Owned&& other) noexcept {
    Reset(std::exchange(other.handle_, Handle{}));
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { Reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != Handle{}; }

  void Reset(Handle handle = Handle{}) {
    if (handle_ != Handle{}) {
      Close(handle_);
    }
    handle_ = handle;
  }

 private:
  Handle handle_ = Handle{};
};

inline void DeleteGdiObject(HGDIOBJ object) {
  DeleteObject(object);
}
inline void CloseKernelHandle(HANDLE handle) {
  CloseHandle(handle);
}
inline void CloseRegistryKey(HKEY key) {
  RegCloseKey(key);
}
inline void DestroyMenuHandle(HMENU menu) {
  DestroyMenu(menu);
}

using FontHandle = Owned<HFONT, DeleteGdiObject>;
using KernelHandle = Owned<HANDLE, CloseKernelHandle>;
using RegistryKey = Owned<HKEY, CloseRegistryKey>;
using MenuHandle = Owned<HMENU, DestroyMenuHandle>;

// A window's device context, released when it goes.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() { ReleaseDC(window_, dc_); }

  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// An object selected into a device context for a scope; the previous one is selected back.
class ScopedSelection {
 public:
  ScopedSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ScopedSelection(const ScopedSelection&) = delete;
  ScopedSelection& operator=(const ScopedSelection&) = delete;
  ~ScopedSelection() { SelectObject(dc_, previous_); }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace zapotine::win
