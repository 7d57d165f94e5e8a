// "Vu !" and "Remettre": a watched film leaves the data file for the list of films seen beside it,
// and comes back, in steps that change both files or neither.
//
// The data file is never written in place: its new content goes to a new file in the same folder,
// is flushed to disk and swapped in, so that a failure at any point leaves the old file or the new
// one, never a mix. The list of films seen is appended to and flushed first, and cut back to its
// former length when the data file cannot be replaced.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "titles/data_file.h"
#include "titles/file_name.h"
#include "titles/title_list.h"

namespace zapotine {

// A file step that failed; the message is the system's reason, in UTF-8.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A whole file as read, and what it was on disk.
struct FileContent {
  std::string bytes;
  FileStamp stamp;
  bool readOnly = false;
  // The file's bytes were those the reader already knew (ReadUnlessKnown): `bytes` stays empty.
  bool known = false;
};

// Fills `content.bytes` with the file's first `content.stamp.size` bytes (fewer when it ends
// sooner), through `read`, which fills the front of a buffer and returns how many bytes it holds,
// 0 at the end. When those bytes are `known` (not empty), none are kept and `content.known` is
// set instead: they are compared a piece at a time, in a buffer small enough to stay in the
// processor's caches, so that a large file the program already holds costs no second copy.
void ReadContent(FileContent& content, std::string_view known,
                 const std::function<std::size_t(std::span<char>)>& read);

// A new file being written; closed when destroyed.
class NewFile {
 public:
  virtual ~NewFile() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Writes what the system still holds through to the disk.
  virtual void Flush() = 0;
};

// The steps of writing the user's files. Each throws FileError when it fails.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual FileContent Read(const FileName& name) = 0;
  // The same, but a file whose bytes are `known` is only compared with them (see ReadContent).
  virtual FileContent ReadUnlessKnown(const FileName& name, std::string_view known) = 0;
  virtual bool Exists(const FileName& name) = 0;
  // Appends to the file, made when missing, and flushes it to the disk.
  virtual void AppendAndFlush(const FileName& name, std::string_view bytes) = 0;
  // Cuts the file back to its first `length` bytes.
  virtual void CutBack(const FileName& name, std::uint64_t length) = 0;
  virtual void Delete(const FileName& name) = 0;
  // A file of that name that did not exist.
  virtual std::unique_ptr<NewFile> CreateNew(const FileName& name) = 0;
  // Puts `replacement` in place of `target` in one step, keeping what the system keeps of the
  // target (attributes, security, creation time) where it can. Returns the target's new stamp.
  virtual FileStamp Swap(const FileName& replacement, const FileName& target) = 0;
  // The system's reason for refusing to write a file marked read-only.
  virtual std::string ReadOnlyReason() = 0;
};

// The name of the new file that will replace `target`: beside it, so that the swap stays on one
// disk, and recognisable, so that one left by a write cut short is removed by the next.
FileName ReplacementNameFor(const FileName& target);
// The name the target stands under while a swap replaces it, so that a swap that fails half-way
// never leaves it under no name; removed once the swap is done, or by the next one.
FileName BackupNameFor(const FileName& target);

// Writes the new content of `target`, given as pieces, atomically; a leftover replacement is
// removed first, and none is left when a step fails. Returns the target's new stamp.
FileStamp ReplaceFile(FileSystem& files, const FileName& target,
                      const std::vector<std::string_view>& pieces);

// What a "Vu !" or a "Remettre" did.
struct EditOutcome {
  bool done = false;
  // Why nothing was done, for an error box (UTF-8); empty when done.
  std::string message;
  // The entry taken out (its index in the list before) or put back (its index in the list after).
  std::int32_t entry = -1;
  // Whether the list is the one before less, or plus, that entry, the others in their order; not
  // when it was read afresh from a file that had changed.
  bool listKept = false;
};

// The caption of the box that tells why nothing was done.
inline constexpr std::string_view kEditErrorCaption = "Erreur";
// What every failure to write ends with.
inline constexpr std::string_view kNothingChanged = "Le fichier n'a pas été modifié.";

// Takes watched films out of the data file and puts the last one back.
class SeenFilms {
 public:
  explicit SeenFilms(FileSystem& files) : files_(files) {}

  // A list was loaded from a file of this stamp: the undo is forgotten.
  void ListLoaded(std::optional<FileStamp> stamp) {
    listStamp_ = stamp;
    undo_.reset();
  }

  // Takes the entry `drawn` of `titles` (read from `dataFile`), whose text is `title`, out of the
  // file, and adds it to the list of films seen. On success `titles` is the file's new content.
  EditOutcome MarkSeen(const FileName& dataFile, TitleList& titles, std::int32_t drawn,
                       std::u16string_view title);

  // Puts back the entry the last MarkSeen took out. On success `titles` is the file's new content.
  EditOutcome PutBack(TitleList& titles);

  // The title the last MarkSeen took out, while it can be put back.
  std::optional<std::u16string> TitleToPutBack() const;

  // The data file's size and last write time as the list in memory knows it: as loaded, or as
  // this program last wrote it.
  std::optional<FileStamp> ListStamp() const { return listStamp_; }

 private:
  struct Undo {
    FileName dataFile;
    FileName seenList;
    std::size_t at = 0;
    std::string removed;     // the bytes taken out at `at`
    std::string entryBytes;  // the entry's own bytes, a record of an export
    std::u16string title;
    std::int32_t index = 0;
  };

  FileSystem& files_;
  std::optional<FileStamp> listStamp_;
  std::optional<Undo> undo_;
};

// A data file whose content is pieces of memory, read as a file would be.
class PiecesDataFile final : public DataFile {
 public:
  explicit PiecesDataFile(std::vector<std::string_view> pieces) : pieces_(std::move(pieces)) {}
  std::uint64_t SizeHint() override;
  std::size_t Read(std::span<char> buffer) override;

 private:
  std::vector<std::string_view> pieces_;
  std::size_t piece_ = 0;
  std::size_t offset_ = 0;
};

}  // namespace zapotine
