#include "app/seen_films.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "titles/file_edits.h"
#include "titles/text_encoding.h"

namespace zapotine {

namespace {

std::string Utf8Of(std::u16string_view text) {
  return *EncodeTitle(text, TextEncoding::Utf8);
}

// "« films.txt »" for a message.
std::string Quoted(std::u16string_view text) {
  return "« " + Utf8Of(text) + " »";
}

// A title in a message: long ones are cut, a line holds it.
std::string QuotedTitle(std::u16string_view title) {
  return Quoted(OneLineTitle(title));
}

// Strips the end of the system's text, since FailureMessage adds its own full stop and line break:
// "Accès refusé.\r\n" becomes "Accès refusé". The bytes removed are ASCII, so no UTF-8 character
// is cut.
std::string Reason(const FileError& error) {
  std::string reason = error.what();
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason;
}

// "Impossible d'écrire « films.txt » : Accès refusé.", then what it left.
std::string FailureMessage(std::string_view doing, const FileName& file, const FileError& error) {
  return std::string(doing) + " " + Quoted(file) + " :\r" + Reason(error) + ".\r" +
         std::string(kNothingChanged);
}

constexpr std::string_view kCannotRead = "Impossible de lire";
constexpr std::string_view kCannotWrite = "Impossible d'écrire";

FileName NumberText(int number) {
  const std::string digits = std::to_string(number);
  return FileName(digits.begin(), digits.end());
}

// Rebuilds `titles` from the new content, which it now is.
void ReadBack(const std::vector<std::string_view>& pieces, TitleList& titles) {
  PiecesDataFile file(pieces);
  ReadTitleList(file, titles);
}

}  // namespace

void ReadContent(FileContent& content, std::string_view known,
                 const std::function<std::size_t(std::span<char>)>& read) {
  const auto size = static_cast<std::size_t>(content.stamp.size);
  std::size_t filled = 0;
  if (!known.empty() && known.size() == size) {
    // 256 KiB: in the second-level cache, where the bytes read are compared as they arrive.
    std::string piece(std::size_t{1} << 18, '\0');
    while (filled < size) {
      const std::size_t got = read({piece.data(), std::min(piece.size(), size - filled)});
      if (got == 0) {
        throw FileError(std::string(kReadCutShort));
      }
      if (known.substr(filled, got) != std::string_view(piece.data(), got)) {
        // Another file now: kept whole, from the part that was still the same.
        content.bytes.resize(size);
        known.copy(content.bytes.data(), filled);
        std::memcpy(content.bytes.data() + filled, piece.data(), got);
        filled += got;
        break;
      }
      filled += got;
    }
    if (filled == size && content.bytes.empty()) {
      content.known = true;
      return;
    }
  } else {
    content.bytes.resize(size);
  }
  while (filled < size) {
    const std::size_t got = read({content.bytes.data() + filled, size - filled});
    if (got == 0) {
      // Cut while it was read: a part of a file is not the file.
      throw FileError(std::string(kReadCutShort));
    }
    filled += got;
  }
}

FileName ReplacementNameFor(const FileName& target) {
  return target + u".zapotine-nouveau";
}

FileName BackupNameFor(const FileName& target) {
  return target + u".zapotine-ancien";
}

FileName KeptOldVersionName(FileSystem& files, const FileName& target) {
  const std::size_t folderEnd = target.find_last_of(u"\\/") + 1;  // 0 when there is no folder
  std::size_t dot = target.rfind(u'.');
  if (dot == FileName::npos || dot <= folderEnd) {
    dot = target.size();  // no extension ("films", ".films")
  }
  const FileName stem = target.substr(0, dot);
  const FileName extension = target.substr(dot);
  for (int number = 1;; ++number) {
    const FileName kept = stem + u" (ancienne version" +
                          (number == 1 ? FileName() : u" " + NumberText(number)) + u")" + extension;
    if (!files.Exists(kept)) {
      return kept;
    }
  }
}

void SetLeftoversRight(FileSystem& files, const FileName& target) {
  const FileName backup = BackupNameFor(target);
  if (files.Exists(backup)) {
    files.Rename(backup, files.Exists(target) ? KeptOldVersionName(files, target) : target);
  }
  const FileName replacement = ReplacementNameFor(target);
  if (files.Exists(replacement) && files.Exists(target)) {
    files.Delete(replacement);
  }
}

namespace {

void DeleteQuietly(FileSystem& files, const FileName& name) {
  try {
    files.Delete(name);
  } catch (const FileError&) {
    // The next write removes it; the failure that matters is the first one.
  }
}

// Writes the new file, flushed and closed; removed again when a step fails.
void WriteReplacement(FileSystem& files, const FileName& replacement,
                      const std::vector<std::string_view>& pieces) {
  std::unique_ptr<NewFile> file = files.CreateNew(replacement);
  try {
    for (const std::string_view piece : pieces) {
      if (!piece.empty()) {
        file->Write(piece);
      }
    }
    file->Flush();
  } catch (const FileError&) {
    file.reset();
    DeleteQuietly(files, replacement);
    throw;
  }
}

}  // namespace

std::optional<FileStamp> ReplaceFile(FileSystem& files, const FileName& target,
                                     const std::vector<std::string_view>& pieces,
                                     std::unique_ptr<FileHold> hold) {
  SetLeftoversRight(files, target);
  const FileName replacement = ReplacementNameFor(target);
  const FileName backup = BackupNameFor(target);
  WriteReplacement(files, replacement, pieces);
  std::optional<FileStamp> stamp;
  try {
    stamp = files.Swap(replacement, target, backup);
  } catch (const FileError& error) {
    // Where the system cannot swap in one call (some shares and file systems), or stopped
    // half-way with the target under the backup name, two renames finish the work.
    if (files.Exists(target)) {
      try {
        files.Rename(target, backup);
      } catch (const FileError&) {
        DeleteQuietly(files, replacement);
        throw error;
      }
    }
    try {
      files.Rename(replacement, target);
    } catch (const FileError&) {
      try {
        files.Rename(backup, target);
      } catch (const FileError&) {
        DeleteQuietly(files, replacement);  // its titles are in the old version
        throw LeftUnderBackupName(error.what());
      }
      DeleteQuietly(files, replacement);
      throw error;
    }
  }
  // Done: from here on nothing may undo it, or say it failed.
  hold.reset();
  DeleteQuietly(files, backup);  // when it stays, the next write keeps it as an old version
  return stamp;
}

namespace {

std::string NothingChangedBecause(std::string_view why) {
  return std::string(why) + "\r" + std::string(kNothingChanged);
}

// Why a data file is not to be replaced, or nothing.
std::optional<std::string> RefusalToReplace(FileSystem& files, const FileName& name,
                                            const FileContent& data) {
  if (data.readOnly) {
    // Some systems would replace it all the same: its owner asked for it to stay as it is.
    return FailureMessage(kCannotWrite, name, FileError(files.ReadOnlyReason()));
  }
  if (data.names > 1) {
    // A new file would take one of its names only: the others would keep the old list.
    return NothingChangedBecause(Quoted(name) +
                                 " a plusieurs noms (des liens physiques) : un nouveau fichier "
                                 "n'en prendrait qu'un, les autres garderaient l'ancienne liste.");
  }
  return std::nullopt;
}

// The box for a swap that stopped half-way and could not put the old file back.
std::string LeftAsideMessage(const FileName& target, const FileName& shown,
                             const LeftUnderBackupName& error) {
  return std::string(kCannotWrite) + " " + Quoted(shown) + " :\r" + Reason(error) +
         ".\rSon ancienne version est restée sous le nom " + Quoted(BackupNameFor(target)) +
         " : Zapotine la remettra à sa place au prochain chargement.";
}

FileName FileItself(const FileContent& data, const FileName& name) {
  return data.file.empty() ? name : data.file;
}

}  // namespace

EditOutcome SeenFilms::MarkSeen(const FileName& dataFile, TitleList& titles, std::int32_t drawn,
                                std::u16string_view title) {
  const FileName seenList(SeenListName(dataFile));
  FileContent data;
  try {
    // A list of the file's own bytes is what the file still holds when nothing changed it: then
    // those bytes are only compared, and the new file is written from the list's.
    data = files_.ReadToReplace(dataFile, titles.DataKind() == ListData::kFileBytes
                                              ? titles.DataBytes()
                                              : std::string_view());
  } catch (const FileError& error) {
    return {false, FailureMessage(kCannotRead, dataFile, error)};
  }
  if (std::optional<std::string> refusal = RefusalToReplace(files_, dataFile, data)) {
    return {false, std::move(*refusal)};
  }
  std::string_view bytes = data.known ? titles.DataBytes() : std::string_view(data.bytes);
  const std::optional<FoundEntry> found =
      FindEntryToTake(bytes, {&titles, listStamp_ && *listStamp_ == data.stamp, drawn, title});
  if (!found) {
    return {false,
            QuotedTitle(title) + " n'est plus dans le fichier de données : rien n'a été retiré."};
  }

  if (found->readsOtherwise) {
    return {false, "Sans " + QuotedTitle(title) + ", " + Quoted(dataFile) +
                       " ne se lirait plus de la même façon : rien n'a été retiré."};
  }

  std::optional<FileContent> seen;
  try {
    if (files_.Exists(seenList)) {
      seen = files_.Read(seenList);
    }
  } catch (const FileError& error) {
    return {false, FailureMessage(kCannotRead, seenList, error)};
  }
  if (seen && seen->readOnly) {
    return {false, FailureMessage(kCannotWrite, seenList, FileError(files_.ReadOnlyReason()))};
  }
  const std::string_view seenBytes = seen ? std::string_view(seen->bytes) : std::string_view();
  const FileLayout seenLayout = LayoutOf(seenBytes);
  if (seenLayout.dataEnd != seenBytes.size()) {
    return {false, Quoted(seenList) +
                       " contient un Ctrl-Z, après lequel aucun titre ne serait lu.\r" +
                       std::string(kNothingChanged)};
  }
  const std::optional<std::string> line = LineToAdd(seenBytes, seenLayout, found->title);
  if (!line) {
    return {false, "Le codage de " + Quoted(seenList) + " ne peut pas écrire " +
                       QuotedTitle(found->title) + ".\r" + std::string(kNothingChanged)};
  }

  const bool editInPlace = found->cutInList && titles.TitleCount() > 2;
  if (data.known && !editInPlace) {
    // The list is read anew from the new content: its bytes must outlive it.
    data.bytes.assign(bytes);
    bytes = data.bytes;
  }
  const std::vector<std::string_view> pieces = {bytes.substr(0, found->cut.start),
                                                bytes.substr(found->cut.end)};
  const auto cutSeenListBack = [&] {
    try {
      seen ? files_.CutBack(seenList, seenBytes.size()) : files_.Delete(seenList);
    } catch (const FileError&) {
      // The title is then in both files: a duplicate, never a loss.
    }
  };
  // The list of films seen first: a crash before the swap leaves the title in both files.
  try {
    files_.AppendAndFlush(seenList, *line);
  } catch (const FileError& error) {
    cutSeenListBack();
    return {false, FailureMessage(kCannotWrite, seenList, error)};
  }
  const FileName target = FileItself(data, dataFile);
  std::optional<FileStamp> written;
  try {
    written = ReplaceFile(files_, target, pieces, std::move(data.hold));
  } catch (const LeftUnderBackupName& error) {
    cutSeenListBack();  // the title is in the old version
    return {false, LeftAsideMessage(target, dataFile, error)};
  } catch (const FileError& error) {
    cutSeenListBack();
    return {false, FailureMessage(kCannotWrite, dataFile, error)};
  }

  listStamp_ = written;
  undo_ = Undo{dataFile,
               seenList,
               found->cut.start,
               std::string(bytes.substr(found->cut.start, found->cut.end - found->cut.start)),
               found->entryBytes,
               found->title,
               found->index};
  if (editInPlace) {
    // The list's data are the old file's bytes: the same cut in them gives the new file's list.
    titles.TakeOut(found->index, found->cut.start, found->cut.end);
  } else {
    ReadBack(pieces, titles);
  }
  return {true, {}, found->index, found->drawnStill};
}

EditOutcome SeenFilms::PutBack(TitleList& titles) {
  if (!undo_) {
    return {};
  }
  const Undo& undo = *undo_;
  FileContent data;
  try {
    data = files_.ReadToReplace(undo.dataFile, {});
  } catch (const FileError& error) {
    return {false, FailureMessage(kCannotRead, undo.dataFile, error)};
  }
  if (std::optional<std::string> refusal = RefusalToReplace(files_, undo.dataFile, data)) {
    return {false, std::move(*refusal)};
  }
  const std::string_view bytes = data.bytes;
  const FileLayout layout = LayoutOf(bytes);
  // As "Vu !" left it, the entry goes back where it was; otherwise it comes last.
  const bool asLeft = listStamp_ && *listStamp_ == data.stamp && undo.at <= layout.dataEnd &&
                      HoldsTitles(bytes, layout, titles);
  std::vector<std::string_view> pieces;
  std::string added;
  if (asLeft) {
    pieces = {bytes.substr(0, undo.at), undo.removed, bytes.substr(undo.at)};
  } else {
    const std::optional<std::string> line = LineToAdd(bytes, layout, undo.title, undo.entryBytes);
    if (!line) {
      return {false, "Le codage de " + Quoted(undo.dataFile) + " ne peut pas écrire " +
                         QuotedTitle(undo.title) + ".\r" + std::string(kNothingChanged)};
    }
    added = *line;
    pieces = {bytes.substr(0, layout.dataEnd), added, bytes.substr(layout.dataEnd)};
  }

  // The list of films seen loses its last line only when that line is still this title.
  std::optional<std::size_t> cutAt;
  try {
    if (files_.Exists(undo.seenList)) {
      const FileContent seen = files_.Read(undo.seenList);
      if (seen.readOnly) {
        return {false,
                FailureMessage(kCannotWrite, undo.seenList, FileError(files_.ReadOnlyReason()))};
      }
      cutAt = LastLineStartIfTitle(seen.bytes, undo.title);
    }
  } catch (const FileError& error) {
    return {false, FailureMessage(kCannotRead, undo.seenList, error)};
  }
  // The data file first: a crash before the list of films seen is cut leaves the title in both.
  const FileName target = FileItself(data, undo.dataFile);
  std::optional<FileStamp> written;
  try {
    written = ReplaceFile(files_, target, pieces, std::move(data.hold));
  } catch (const LeftUnderBackupName& error) {
    return {false, LeftAsideMessage(target, undo.dataFile, error)};
  } catch (const FileError& error) {
    return {false, FailureMessage(kCannotWrite, undo.dataFile, error)};
  }
  if (cutAt) {
    try {
      files_.CutBack(undo.seenList, *cutAt);
    } catch (const FileError&) {
      // The title is back in the data file, and still in the list of films seen: a duplicate.
    }
  }
  listStamp_ = written;
  ReadBack(pieces, titles);
  const std::int32_t index = asLeft ? undo.index : titles.TitleCount() - 1;
  undo_.reset();
  return {true, {}, index, asLeft};
}

std::optional<std::u16string> SeenFilms::TitleToPutBack() const {
  if (!undo_) {
    return std::nullopt;
  }
  return undo_->title;
}

std::uint64_t PiecesDataFile::SizeHint() {
  std::uint64_t size = 0;
  for (const std::string_view piece : pieces_) {
    size += piece.size();
  }
  return size;
}

// Gives bytes from one piece per call, so a short count is not the end: pieces of 3 and 4 bytes
// with a buffer of 10 give 3, 4, then 0.
std::size_t PiecesDataFile::Read(std::span<char> buffer) {
  // Steps over finished and empty pieces: an empty first piece, left by a cut at byte 0, would
  // otherwise give 0 and pass for the end of the file.
  while (piece_ < pieces_.size() && offset_ == pieces_[piece_].size()) {
    ++piece_;
    offset_ = 0;
  }
  if (piece_ == pieces_.size()) {
    return 0;
  }
  const std::size_t count = std::min(buffer.size(), pieces_[piece_].size() - offset_);
  std::memcpy(buffer.data(), pieces_[piece_].data() + offset_, count);
  offset_ += count;
  return count;
}

}  // namespace zapotine
