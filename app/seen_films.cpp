#include "app/seen_films.h"

#include <algorithm>
#include <cstring>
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
        break;  // cut short while it was read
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
    if (content.bytes.empty()) {
      content.bytes.assign(known.substr(0, filled));
      return;
    }
  } else {
    content.bytes.resize(size);
  }
  while (filled < size) {
    const std::size_t got = read({content.bytes.data() + filled, size - filled});
    if (got == 0) {
      break;  // cut short while it was read: what is there
    }
    filled += got;
  }
  content.bytes.resize(filled);
}

FileName ReplacementNameFor(const FileName& target) {
  return target + u".zapotine-nouveau";
}

FileName BackupNameFor(const FileName& target) {
  return target + u".zapotine-ancien";
}

FileStamp ReplaceFile(FileSystem& files, const FileName& target,
                      const std::vector<std::string_view>& pieces) {
  const FileName replacement = ReplacementNameFor(target);
  if (files.Exists(replacement)) {
    files.Delete(replacement);  // left by a write cut short
  }
  std::unique_ptr<NewFile> file = files.CreateNew(replacement);
  try {
    for (const std::string_view piece : pieces) {
      if (!piece.empty()) {
        file->Write(piece);
      }
    }
    file->Flush();
    file.reset();
    return files.Swap(replacement, target);
  } catch (const FileError&) {
    file.reset();
    try {
      files.Delete(replacement);
    } catch (const FileError&) {
      // The next write removes it; the failure that matters is the first one.
    }
    throw;
  }
}

EditOutcome SeenFilms::MarkSeen(const FileName& dataFile, TitleList& titles, std::int32_t drawn,
                                std::u16string_view title) {
  const FileName seenList(SeenListName(dataFile));
  FileContent data;
  try {
    // A list of the file's own bytes is what the file still holds when nothing changed it: then
    // those bytes are only compared, and the new file is written from the list's.
    data = titles.DataKind() == ListData::kFileBytes
               ? files_.ReadUnlessKnown(dataFile, titles.DataBytes())
               : files_.Read(dataFile);
  } catch (const FileError& error) {
    return {false, FailureMessage(kCannotRead, dataFile, error)};
  }
  if (data.readOnly) {
    // Some systems would replace it all the same: its owner asked for it to stay as it is.
    return {false, FailureMessage(kCannotWrite, dataFile, FileError(files_.ReadOnlyReason()))};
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
  try {
    files_.AppendAndFlush(seenList, *line);
  } catch (const FileError& error) {
    try {
      seen ? files_.CutBack(seenList, seenBytes.size()) : files_.Delete(seenList);
    } catch (const FileError&) {
    }
    return {false, FailureMessage(kCannotWrite, seenList, error)};
  }
  FileStamp written;
  try {
    written = ReplaceFile(files_, dataFile, pieces);
  } catch (const FileError& error) {
    try {
      seen ? files_.CutBack(seenList, seenBytes.size()) : files_.Delete(seenList);
    } catch (const FileError&) {
    }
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
    data = files_.Read(undo.dataFile);
  } catch (const FileError& error) {
    return {false, FailureMessage(kCannotRead, undo.dataFile, error)};
  }
  if (data.readOnly) {
    return {false, FailureMessage(kCannotWrite, undo.dataFile, FileError(files_.ReadOnlyReason()))};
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
  std::string cutOff;
  try {
    if (files_.Exists(undo.seenList)) {
      const FileContent seen = files_.Read(undo.seenList);
      const std::optional<std::size_t> start = LastLineStartIfTitle(seen.bytes, undo.title);
      if (start) {
        cutOff = seen.bytes.substr(*start);
        files_.CutBack(undo.seenList, *start);
      }
    }
  } catch (const FileError& error) {
    return {false, FailureMessage(kCannotWrite, undo.seenList, error)};
  }
  FileStamp written;
  try {
    written = ReplaceFile(files_, undo.dataFile, pieces);
  } catch (const FileError& error) {
    if (!cutOff.empty()) {
      try {
        files_.AppendAndFlush(undo.seenList, cutOff);
      } catch (const FileError&) {
      }
    }
    return {false, FailureMessage(kCannotWrite, undo.dataFile, error)};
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

std::size_t PiecesDataFile::Read(std::span<char> buffer) {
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
