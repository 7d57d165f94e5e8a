// The data file the list was read from, watched while the program runs, so that a version saved
// by someone else is read again.
#pragma once

#include <windows.h>

#include <optional>

#include "app/following.h"
#include "titles/file_name.h"
#include "ui/win/folder_watch.h"

namespace zapotine {

class FollowedDataFile {
 public:
  // From now on the list is `fullName` as it was at `read`. Changes in its folder are told to
  // `window` with `message`: a change there may be this file's.
  void Follow(const FileName& fullName, const FileStamp& read, HWND window, UINT message);
  // The program itself wrote the file, as `written` (the stamp the swap's own handle told), its
  // list already in memory: that version is not read again. Nothing when the swap could not tell:
  // the file is then read again, which costs a read, never a change lost. Never the stamp read
  // again by name: a save by someone else right after the swap would be taken for this one.
  void NoteOwnWrite(const std::optional<FileStamp>& written) { ownWrite_ = written; }
  // The list is now the file as it was at `read`.
  void Read(const FileStamp& read) { read_ = read; }

  // Whether the file as it is now is a version someone else made, to be read.
  bool ChangedByOthers() const;
  const FileName& name() const { return name_; }

 private:
  FileName name_;
  FileStamp read_;
  std::optional<FileStamp> ownWrite_;
  std::optional<win::FolderWatch> watch_;
};

}  // namespace zapotine
