#include "titles/loading.h"

#include <utility>

namespace zapotine {

std::optional<FileName> DataFileLoader::LoadDataFile(FileName name) {
  std::unique_ptr<DataFile> file = files_.Open(name);
  // There is no way out but a file that opens, or the end of the program: a cancelled dialog
  // tries the same name again.
  while (!file) {
    host_.ShowErrorBox(kErrorCaption, kDataFileNotFound);
    if (host_.ProgramEnding()) {
      return std::nullopt;
    }
    std::optional<FileName> chosen = host_.RunOpenDialog();
    if (host_.ProgramEnding()) {
      return std::nullopt;
    }
    if (chosen) {
      name = *chosen;
      settings_.SetDataFileName(std::move(*chosen));
    }
    file = files_.Open(name);
  }
  // This stores the current data file name, which is not always `name`: the choose command
  // stores the chosen name itself afterwards.
  settings_.SaveSettings();
  ReadTitleList(*file, titles_);
  return name;
}

}  // namespace zapotine
