#include "ui/win/folder_watch.h"

namespace zapotine::win {

namespace {

void CloseChangeNotification(HANDLE handle) {
  FindCloseChangeNotification(handle);
}
using ChangeNotification = Owned<HANDLE, CloseChangeNotification>;

constexpr DWORD kStopWaitMs = 2000;

}  // namespace

// What the thread and its owner share: it lives as long as either needs it.
struct FolderWatch::Shared {
  KernelHandle stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  ChangeNotification change;
  HWND window = nullptr;
  UINT message = 0;
};

FolderWatch::FolderWatch(const std::wstring& folder, HWND window, UINT message)
    : folder_(folder), shared_(std::make_shared<Shared>()) {
  const HANDLE change = FindFirstChangeNotificationW(
      folder.c_str(), FALSE,
      FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
  if (change == INVALID_HANDLE_VALUE || !shared_->stop) {
    return;
  }
  shared_->change.Reset(change);
  shared_->window = window;
  shared_->message = message;
  auto forThread = std::make_unique<std::shared_ptr<Shared>>(shared_);
  const HANDLE thread = CreateThread(nullptr, 0, &FolderWatch::Run, forThread.get(), 0, nullptr);
  if (thread == nullptr) {
    return;
  }
  forThread.release();
  thread_.Reset(thread);
}

FolderWatch::~FolderWatch() {
  if (!thread_) {
    return;
  }
  SetEvent(shared_->stop.get());
  WaitForSingleObject(thread_.get(), kStopWaitMs);
}

DWORD WINAPI FolderWatch::Run(void* parameter) {
  // The thread's own reference to the shared state, handed over by the constructor.
  const std::unique_ptr<std::shared_ptr<Shared>> owned(
      static_cast<std::shared_ptr<Shared>*>(parameter));
  const Shared& shared = **owned;
  const HANDLE waitFor[] = {shared.stop.get(), shared.change.get()};
  // Asleep until the folder changes or the watch ends: nothing runs while nothing changes.
  while (WaitForMultipleObjects(2, waitFor, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
    PostMessageW(shared.window, shared.message, 0, 0);
    if (!FindNextChangeNotification(shared.change.get())) {
      break;
    }
  }
  return 0;
}

}  // namespace zapotine::win
