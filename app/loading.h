// Loading a data file: the one way a file's titles become the list the program picks from, and
// the one place that decides which data file name is remembered, and when.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "app/seen_films.h"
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
  // True once the program was asked to quit, its main window closed while the box or the
  // dialog was up. Both then return at once, whatever they are asked, so the load must give up.
  virtual bool QuitRequested() = 0;
  // The titles are about to be replaced by a file's, however the read ends: even a list cut
  // short by a read error is a new list, whose titles may all come again.
  virtual void ListReplaced() = 0;
};

// Loads data files and remembers their names. Every load insists with the error box and the file
// dialog until some file opens, then stores the remembered name (the one the settings hold,
// which a file chosen in that dialog replaces) and reads the titles. A read error (InOutError)
// leaves the titles read so far in the list and propagates. When the program is asked to quit
// while the box or the dialog is up, the load gives up: nothing is stored or read, the titles
// stay as they were, and the result is nothing. Given `leftovers`, each file is first set right
// after a "Vu !" cut short (SetLeftoversRight): a data file found only under its backup name
// opens, without a word, since nothing was lost.
class DataFileLoader {
 public:
  DataFileLoader(DataFiles& files, Settings& settings, TitleList& titles, LoadHost& host,
                 FileSystem* leftovers = nullptr)
      : files_(files), settings_(settings), titles_(titles), host_(host), leftovers_(leftovers) {}

  // Loads the remembered data file, at start-up and on reload. Returns the name of the file
  // read, for the caller to start a reveal.
  std::optional<FileName> LoadRemembered();

  // Loads a file the user pointed at (the file dialog, a drop, the command line) and, once it
  // is read, remembers the name of the file that opened in place of the old one. The old name
  // is stored again before reading, as every load does.
  std::optional<FileName> LoadChosen(FileName chosen);

  // The size and last write time the file last read had when it was opened.
  std::optional<FileStamp> LoadedStamp() const { return loadedStamp_; }

 private:
  // Opens `name` or whatever the user chooses instead, then stores the remembered name and
  // reads the file.
  std::optional<FileName> OpenStoreAndRead(FileName name);
  std::unique_ptr<DataFile> Open(const FileName& name);

  DataFiles& files_;
  Settings& settings_;
  TitleList& titles_;
  LoadHost& host_;
  FileSystem* leftovers_;
  std::optional<FileStamp> loadedStamp_;
};

}  // namespace zapotine
