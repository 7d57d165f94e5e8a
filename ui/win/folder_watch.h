// Changes of one file, told to a window as they come, by a thread that sleeps in between.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "ui/win/handles.h"

namespace zapotine::win {

class FolderWatch {
 public:
  // Posts `message` to `window` after each change of the file named `fileName` in `folder`
  // (its contents, size or last write time, or a file of that name made, deleted or renamed
  // in or out), until it goes. A folder that gives no notifications (some network shares) is not
  // watched.
  FolderWatch(const std::wstring& folder, const std::wstring& fileName, HWND window, UINT message);
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  // Tells the thread to end, without waiting for it.
  ~FolderWatch();

  const std::wstring& folder() const { return folder_; }
  const std::wstring& fileName() const { return fileName_; }

 private:
  struct Shared;
  static DWORD WINAPI Run(void* shared);

  std::wstring folder_;
  std::wstring fileName_;
  std::shared_ptr<Shared> shared_;
  KernelHandle thread_;
};

}  // namespace zapotine::win
