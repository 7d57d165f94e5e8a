#include "ui/win/folder_watch.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace zapotine::win {

namespace {

// How long the thread waits, at the end, for the system to give the request it cancels back.
constexpr DWORD kCancelWaitMs = 5000;
constexpr DWORD kChanges =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

bool SameName(const wchar_t* name, std::size_t length, const std::wstring& wanted) {
  return CompareStringOrdinal(name, static_cast<int>(length), wanted.c_str(),
                              static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

// What the thread and its owner share: it lives as long as either needs it.
struct FolderWatch::Shared {
  KernelHandle stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  KernelHandle changed{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  KernelHandle folder;
  std::wstring fileName;
  HWND window = nullptr;
  UINT message = 0;
  // The system writes the changes here while a request is pending: DWORD-aligned.
  std::vector<DWORD> changes = std::vector<DWORD>(16 * 1024);
  OVERLAPPED overlapped{};

  bool AskForChanges() {
    ResetEvent(changed.get());
    overlapped = {};
    overlapped.hEvent = changed.get();
    return ReadDirectoryChangesW(folder.get(), changes.data(),
                                 static_cast<DWORD>(changes.size() * sizeof(DWORD)), FALSE,
                                 kChanges, nullptr, &overlapped, nullptr) != FALSE;
  }

  // Whether the changes the system told of include the file's: when they were too many to be
  // told (none listed), they may.
  bool ConcernTheFile(DWORD size) const {
    if (size == 0) {
      return true;
    }
    const auto* const bytes = reinterpret_cast<const std::byte*>(changes.data());
    for (DWORD offset = 0;;) {
      const auto* const change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(bytes + offset);
      if (SameName(change->FileName, change->FileNameLength / sizeof(wchar_t), fileName)) {
        return true;
      }
      if (change->NextEntryOffset == 0) {
        return false;
      }
      offset += change->NextEntryOffset;
    }
  }
};

FolderWatch::FolderWatch(const std::wstring& folder, const std::wstring& fileName, HWND window,
                         UINT message)
    : folder_(folder), fileName_(fileName), shared_(std::make_shared<Shared>()) {
  const HANDLE handle = CreateFileW(
      folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return;
  }
  shared_->folder.Reset(handle);
  shared_->fileName = fileName;
  shared_->window = window;
  shared_->message = message;
  if (!shared_->stop || !shared_->changed || !shared_->AskForChanges()) {
    return;
  }
  auto forThread = std::make_unique<std::shared_ptr<Shared>>(shared_);
  const HANDLE thread = CreateThread(nullptr, 0, &FolderWatch::Run, forThread.get(), 0, nullptr);
  if (thread == nullptr) {
    CancelIo(shared_->folder.get());
    return;
  }
  forThread.release();
  thread_.Reset(thread);
}

// The thread ends on its own, with its share of what it works with: the window's thread does not
// wait for it (Wine takes seconds to give a cancelled request back, if it ever does).
FolderWatch::~FolderWatch() {
  if (thread_) {
    SetEvent(shared_->stop.get());
  }
}

DWORD WINAPI FolderWatch::Run(void* parameter) {
  // The thread's own reference to the shared state, handed over by the constructor.
  const std::unique_ptr<std::shared_ptr<Shared>> owned(
      static_cast<std::shared_ptr<Shared>*>(parameter));
  Shared& shared = **owned;
  const HANDLE waitFor[] = {shared.stop.get(), shared.changed.get()};
  // Asleep until the folder changes or the watch ends: nothing runs while nothing changes.
  while (WaitForMultipleObjects(2, waitFor, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
    DWORD size = 0;
    if (!GetOverlappedResult(shared.folder.get(), &shared.overlapped, &size, FALSE)) {
      break;
    }
    if (shared.ConcernTheFile(size)) {
      PostMessageW(shared.window, shared.message, 0, 0);
    }
    if (!shared.AskForChanges()) {
      break;
    }
  }
  // The request still pending may write into the buffer until the system gives it back: a
  // request never given back keeps the buffer for the rest of the run.
  CancelIo(shared.folder.get());
  if (WaitForSingleObjectEx(shared.changed.get(), kCancelWaitMs, TRUE) != WAIT_OBJECT_0) {
    static_cast<void>(std::make_unique<std::shared_ptr<Shared>>(*owned).release());
  }
  return 0;
}

}  // namespace zapotine::win
