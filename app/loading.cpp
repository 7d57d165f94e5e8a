#include "app/loading.h"

#include <utility>

namespace zapotine {

std::optional<FileName> DataFileLoader::LoadRemembered() {
  return OpenStoreAndRead(settings_.DataFileName());
}

std::optional<FileName> DataFileLoader::LoadChosen(FileName chosen) {
  std::optional<FileName> opened = OpenStoreAndRead(std::move(chosen));
  if (opened) {
    settings_.SetDataFileName(*opened);
    settings_.Save();
  }
  return opened;
}

std::unique_ptr<DataFile> DataFileLoader::Open(const FileName& name) {
  if (leftovers_ != nullptr) {
    try {
      SetLeftoversRight(*leftovers_, name);
    } catch (const FileError&) {
      // What could not be set right stays as it is, lost to nobody: the file opens, or not.
    }
  }
  return files_.Open(name);
}

std::optional<FileName> DataFileLoader::OpenStoreAndRead(FileName name) {
  std::unique_ptr<DataFile> file = Open(name);
  // There is no way out but a file that opens, or the end of the program: a cancelled dialog
  // tries the same name again.
  while (!file) {
    host_.ShowErrorBox(kErrorCaption, kDataFileNotFound);
    if (host_.QuitRequested()) {
      return std::nullopt;
    }
    std::optional<FileName> chosen = host_.RunOpenDialog();
    if (host_.QuitRequested()) {
      return std::nullopt;
    }
    if (chosen) {
      name = *chosen;
      settings_.SetDataFileName(std::move(*chosen));
    }
    file = Open(name);
  }
  // Every load stores the remembered name at this one point, once a file has opened and before a
  // byte of it is read. For a file the user pointed at (LoadChosen) that is still the old name,
  // written again unchanged: the new name replaces it only once the file is read, so a file whose
  // read fails half-way is never the one the next start opens. A name confirmed in the dialog
  // above is already the remembered one, and is stored here.
  settings_.Save();
  loadedStamp_ = file->Stamp();
  host_.ListReplaced();
  ReadTitleList(*file, titles_);
  return name;
}

}  // namespace zapotine
