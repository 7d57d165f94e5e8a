// Reading a data file: plain Windows-1252 text, one title per line.
//
// A line ends at a CR; an LF right after that CR belongs to the same line end, while any other LF
// is an ordinary character of the title. The data end at the end of the file or at the first
// Ctrl-Z. Nothing is trimmed, and every line is a title, empty ones included; a line end at the
// very end of the data opens no further title, and a file of no bytes at all holds one empty title.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "titles/file_name.h"
#include "titles/title_list.h"

namespace zapotine {

// A failure to read a data file that did open. The message is a Windows-1252 text for the user.
class InOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a read that ran out of memory says, in UTF-8.
inline constexpr std::string_view kOutOfMemoryMessage =
    "Mémoire insuffisante pour lire tout le fichier de données";

// An open data file, read from its start to its end.
class DataFile {
 public:
  virtual ~DataFile() = default;

  // Fills the front of `buffer` and returns how many bytes it holds; 0 means the end of the file.
  // Throws InOutError when the file cannot be read.
  virtual std::size_t Read(std::span<char> buffer) = 0;
};

// Reads every title of `file` into `titles`, replacing what it held. When reading fails half-way,
// the titles read so far stay in `titles` and the error is rethrown as InOutError; running out of
// memory is one such failure.
void ReadTitleList(DataFile& file, TitleList& titles);

// Opens data files by name.
class DataFiles {
 public:
  virtual ~DataFiles() = default;
  // The open file, or nothing when it cannot be opened for reading (missing, no access, a folder).
  virtual std::unique_ptr<DataFile> Open(const FileName& name) = 0;
};

}  // namespace zapotine
