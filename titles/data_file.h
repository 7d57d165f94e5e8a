// Reading a data file: plain text, one title per line.
//
// The text is UTF-8 or UTF-16 when the file starts with a byte order mark (EF BB BF; FF FE or FE
// FF), UTF-8 when all of its data is UTF-8 and some byte is above 0x7F, and Windows-1252 otherwise.
// The mark is read by FindByteOrderMark (text_encoding.h); without one, the choice is
// Utf8Check::UnmarkedEncoding (utf8_check.h), made once the whole file has gone through the check
// in the reader's single pass.
//
// In every encoding a line ends at a CR; an LF right after that CR belongs to the same line end,
// while any other LF is an ordinary character of the title. Data that hold no CR at all, as other
// systems write them, end each line at an LF instead. The data end at the end of the file or at
// the first Ctrl-Z, and only the data count: a CR after the Ctrl-Z is none. Nothing is trimmed, and
// every line is a title, empty ones included; a line end at the very end of the data opens no
// further title, and a file of no data at all holds one empty title.
//
// A file whose first line is the header of a film site's watchlist export is read as that export
// instead, one title a film row (see watchlist_csv.h), in the same pass and the same buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "titles/failure.h"
#include "titles/file_name.h"
#include "titles/title_list.h"

namespace zapotine {

// A failure to read a data file that did open. The message is a UTF-8 text for the user.
class InOutError : public Failure {
 public:
  using Failure::Failure;
};

// A read that failed on what the file holds, not on the file: more than the memory holds, or more
// lines than a list can count. Reading the same file again fails the same way.
class ListTooLargeError : public InOutError {
 public:
  using InOutError::InOutError;
};

// What a read that ran out of memory says, in UTF-8.
inline constexpr std::string_view kOutOfMemoryMessage =
    "Mémoire insuffisante pour lire tout le fichier de données";

// What tells a file's version on disk without reading it: its size and its last write time (in
// the system's own units), as they were when it was opened or written.
struct FileStamp {
  std::uint64_t size = 0;
  std::uint64_t lastWrite = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// An open data file, read from its start to its end.
class DataFile {
 public:
  virtual ~DataFile() = default;

  // The file's size in bytes when it was opened, 0 when unknown. Only a hint for the size of the
  // buffer the file is read into: the file may still change while it is read.
  virtual std::uint64_t SizeHint() { return 0; }

  // The file's size and last write time when it was opened, nothing when unknown.
  virtual std::optional<FileStamp> Stamp() { return std::nullopt; }

  // Fills the front of `buffer` and returns how many bytes it holds; 0 means the end of the file.
  // Throws InOutError when the file cannot be read.
  virtual std::size_t Read(std::span<char> buffer) = 0;
};

// Reads every title of `file` into `titles`, replacing what it held. When reading fails half-way,
// the titles read so far stay in `titles` and the error is rethrown as InOutError; running out of
// memory is one such failure, and so is a file of more lines than a list can count.
void ReadTitleList(DataFile& file, TitleList& titles);
// The same with a lower limit: a file of more than `maxTitles` lines fails once `maxTitles` are
// read.
void ReadTitleList(DataFile& file, TitleList& titles, std::int32_t maxTitles);

// Opens data files by name.
class DataFiles {
 public:
  virtual ~DataFiles() = default;
  // The open file, or nothing when it cannot be opened for reading (missing, no access, a folder).
  virtual std::unique_ptr<DataFile> Open(const FileName& name) = 0;
};

}  // namespace zapotine
