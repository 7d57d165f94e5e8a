// Loading a data file: the one way a file's titles become the list the program picks from.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "settings/settings.h"
#include "titles/data_file.h"
#include "titles/title_list.h"

namespace zapotine {

// The message shown whenever a data file cannot be opened, whatever the reason.
inline constexpr std::string_view kErrorCaption = "Erreur";
// Two lines: the CR breaks them.
inline constexpr std::string_view kDataFileNotFound =
    "Fichier de données introuvable...\rFaut reconfigurer tout ça, s'pas ?";

// What loading needs from the main window.
class LoadHost {
 public:
  virtual ~LoadHost() = default;
  // A modal message box with the error icon and one "OK" button. UTF-8 texts.
  virtual void ShowErrorBox(std::string_view caption, std::string_view text) = 0;
  // The file-open dialog: the full name confirmed, or nothing when cancelled.
  virtual std::optional<FileName> RunOpenDialog() = 0;
  // True once the program is ending, its main window closed while the box or the dialog was up.
  // Both then return at once, whatever they are asked, so the load must give up.
  virtual bool ProgramEnding() = 0;
};

class DataFileLoader {
 public:
  DataFileLoader(DataFiles& files, Settings& settings, TitleList& titles, LoadHost& host)
      : files_(files), settings_(settings), titles_(titles), host_(host) {}

  // Opens `name`, insisting with the error box and the file dialog until some file opens; then
  // stores the current data file name, reads the titles and returns the name of the file read, for
  // the caller to start a reveal. A read error (InOutError) leaves the titles read so far in the
  // list and propagates. When the program ends while the box or the dialog is up, the load gives
  // up: nothing is stored or read, the titles stay as they were, and the result is nothing.
  std::optional<FileName> LoadDataFile(FileName name);

 private:
  DataFiles& files_;
  Settings& settings_;
  TitleList& titles_;
  LoadHost& host_;
};

}  // namespace zapotine
