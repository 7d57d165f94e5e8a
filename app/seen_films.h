// "Vu !" and "Remettre": a watched film leaves the data file for the list of films seen beside it,
// and comes back, in steps that change both files or neither.
//
// The data file is never written in place: its new content goes to a new file in the same folder,
// is flushed to disk and swapped in, so that a failure at any point leaves the old file or the new
// one, never a mix. "Vu !" appends to the list of films seen first, and cuts it back to its former
// length when the data file cannot be replaced; "Remettre" replaces the data file first, then cuts
// the list of films seen: stopped between, either leaves the title in both files, never in none.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "titles/data_file.h"
#include "titles/failure.h"
#include "titles/file_name.h"
#include "titles/title_list.h"

namespace zapotine {

// A file step that failed; the message is the system's reason, in UTF-8.
class FileError : public Failure {
 public:
  using Failure::Failure;
};

// Holds a file so that no other program writes it (or opens it to write) until it is destroyed.
class FileHold {
 public:
  virtual ~FileHold() = default;
};

// A whole file as read, and what it was on disk.
struct FileContent {
  std::string bytes;
  FileStamp stamp;
  bool readOnly = false;
  // The file's bytes were those the reader already knew (ReadToReplace): `bytes` stays empty.
  bool known = false;
  // The file itself, where a symbolic link leads (ReadToReplace): the file to replace.
  FileName file;
  // How many names (hard links) the file has (ReadToReplace).
  std::uint32_t names = 1;
  // Held from the read on (ReadToReplace): nobody else writes it before it is replaced.
  std::unique_ptr<FileHold> hold;
};

// The reason given when the file was shorter than its size said: another program cut it.
inline constexpr std::string_view kReadCutShort = "Le fichier a raccourci pendant sa lecture.";
// The reason given when another program has the file open to write it.
inline constexpr std::string_view kOpenElsewhere =
    "Le fichier est ouvert dans un autre programme, qui peut l'écrire.";

// Fills `content.bytes` with the file's `content.stamp.size` bytes through `read`, which fills the
// front of a buffer and returns how many bytes it holds, 0 at the end; a file that ends sooner
// throws FileError (kReadCutShort). When those bytes are `known` (not empty), none are kept and
// `content.known` is set instead: they are compared a piece at a time, in a buffer small enough to
// stay in the processor's caches, so that a large file the program already holds costs no second
// copy.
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
  // The data file, about to be replaced: read, held (`hold`) and followed to the file itself
  // (`file`, `names`). When another program has it open to write, the read fails (kOpenElsewhere).
  // A file whose bytes are `known` is only compared with them (see ReadContent).
  virtual FileContent ReadToReplace(const FileName& name, std::string_view known) = 0;
  virtual bool Exists(const FileName& name) = 0;
  // Appends to the file, made when missing, and flushes it to the disk.
  virtual void AppendAndFlush(const FileName& name, std::string_view bytes) = 0;
  // Cuts the file back to its first `length` bytes.
  virtual void CutBack(const FileName& name, std::uint64_t length) = 0;
  virtual void Delete(const FileName& name) = 0;
  // Gives `from` the name `to`, which no file has.
  virtual void Rename(const FileName& from, const FileName& to) = 0;
  // A file of that name that did not exist.
  virtual std::unique_ptr<NewFile> CreateNew(const FileName& name) = 0;
  // Puts `replacement` in place of `target`, which stands under `backup` meanwhile, keeping what
  // the system keeps of the target (attributes, security, creation time) where it can. It may
  // fail half-way, the target under `backup` and the replacement under its own name. On success,
  // the target's new stamp as the replacement's own handle tells it, when it can.
  virtual std::optional<FileStamp> Swap(const FileName& replacement, const FileName& target,
                                        const FileName& backup) = 0;
  // The system's reason for refusing to write a file marked read-only.
  virtual std::string ReadOnlyReason() = 0;
};

// The name of the new file that will replace `target`: beside it, so that the swap stays on one
// disk, and recognisable, so that one left by a write cut short is removed by the next.
FileName ReplacementNameFor(const FileName& target);
// The name the target stands under while a swap replaces it, so that a swap that fails half-way
// never leaves it under no name. Removed only by the swap that set it aside, once it succeeded.
FileName BackupNameFor(const FileName& target);
// Where an old version found under the backup name beside the file is kept, for a person to
// see and open: "films (ancienne version).txt", then "films (ancienne version 2).txt"...
FileName KeptOldVersionName(FileSystem& files, const FileName& target);

// What a swap cut short left beside `target` (a crash, a put-back that failed), made right: an
// old version without its file goes back under its name; one beside the file is kept under
// KeptOldVersionName; a new file that was never swapped in goes (its titles are in the old file
// and in the list of films seen). Nothing is ever lost: a step that fails leaves that file be.
void SetLeftoversRight(FileSystem& files, const FileName& target);

// The data file was swapped in half-way only, and could not be put back under its name: it is
// under BackupNameFor(target), where the next load finds it.
class LeftUnderBackupName : public FileError {
 public:
  using FileError::FileError;
};

// Writes the new content of `target`, given as pieces, atomically, the target held by `hold`
// until it is replaced; leftovers are set right first, and none is left when a step fails.
// Returns the target's new stamp, when the system tells it. Throws FileError when nothing
// changed, LeftUnderBackupName when the old file is left under its backup name.
std::optional<FileStamp> ReplaceFile(FileSystem& files, const FileName& target,
                                     const std::vector<std::string_view>& pieces,
                                     std::unique_ptr<FileHold> hold);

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
