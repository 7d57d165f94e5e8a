#include "ui/followed_data_file.h"

#include <string>

#include "ui/win/text.h"
#include "ui/win/win32_data_files.h"

namespace zapotine {

namespace {

// The folder of a full name: "C:\films" for "C:\films\liste.txt", "C:\" for "C:\liste.txt".
std::wstring FolderOf(const FileName& fullName) {
  std::wstring folder(win::WideView(fullName));
  const std::size_t separator = folder.find_last_of(L"\\/");
  if (separator == std::wstring::npos) {
    return {};
  }
  folder.resize(separator);
  if (folder.empty() || folder.back() == L':') {
    folder += L'\\';
  }
  return folder;
}

}  // namespace

void FollowedDataFile::Follow(const FileName& fullName, const FileStamp& read, HWND window,
                              UINT message) {
  name_ = fullName;
  read_ = read;
  ownWrite_.reset();
  const std::wstring folder = FolderOf(fullName);
  if (watch_ && watch_->folder() == folder) {
    return;
  }
  // The old folder's watch ends before the new one starts.
  watch_.reset();
  if (!folder.empty()) {
    watch_.emplace(folder, window, message);
  }
}

void FollowedDataFile::NoteOwnWrite() {
  ownWrite_ = win::StampOf(name_);
}

bool FollowedDataFile::ChangedByOthers() const {
  return !name_.empty() && ShouldReadAgain(win::StampOf(name_), read_, ownWrite_);
}

}  // namespace zapotine
