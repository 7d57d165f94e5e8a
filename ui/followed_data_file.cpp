#include "ui/followed_data_file.h"

#include <string>

#include "ui/win/text.h"
#include "ui/win/win32_data_files.h"

namespace zapotine {

namespace {

struct Place {
  std::wstring folder;
  std::wstring name;
};

// The folder and name of a full name: "C:\films" and "liste.txt" for "C:\films\liste.txt",
// "C:\" for "C:\liste.txt".
Place PlaceOf(const FileName& fullName) {
  const std::wstring_view full = win::WideView(fullName);
  const std::size_t separator = full.find_last_of(L"\\/");
  if (separator == std::wstring_view::npos) {
    return {};
  }
  Place place{std::wstring(full.substr(0, separator)), std::wstring(full.substr(separator + 1))};
  if (place.folder.empty() || place.folder.back() == L':') {
    place.folder += L'\\';
  }
  return place;
}

}  // namespace

void FollowedDataFile::Follow(const FileName& fullName, const FileStamp& read, HWND window,
                              UINT message) {
  name_ = fullName;
  read_ = read;
  ownWrite_.reset();
  const Place place = PlaceOf(fullName);
  if (watch_ && watch_->folder() == place.folder && watch_->fileName() == place.name) {
    return;
  }
  // The old file's watch ends before the new one starts.
  watch_.reset();
  if (!place.name.empty()) {
    watch_.emplace(place.folder, place.name, window, message);
  }
}

bool FollowedDataFile::ChangedByOthers() const {
  return !name_.empty() && ShouldReadAgain(win::StampOf(name_), read_, ownWrite_);
}

}  // namespace zapotine
