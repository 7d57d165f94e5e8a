// Stand-ins for the files, the window and the registry, so the logic runs without any of them.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/loading.h"
#include "app/seen_films.h"
#include "settings/settings.h"
#include "titles/data_file.h"
#include "titles/pick.h"
#include "titles/reveal.h"
#include "titles/stdio_data_files.h"

namespace zapotine::testing {

// File content served in slices of `sliceSize` bytes, so that line ends can fall across reads.
// With `failAfter`, reading fails once that many bytes were served.
class MemoryDataFile final : public DataFile {
 public:
  explicit MemoryDataFile(std::string content, std::size_t sliceSize = 1 << 20,
                          std::optional<std::size_t> failAfter = std::nullopt)
      : content_(std::move(content)), sliceSize_(sliceSize), failAfter_(failAfter) {}

  std::uint64_t SizeHint() override { return hintsSize ? content_.size() : 0; }

  std::size_t Read(std::span<char> buffer) override {
    if (failAfter_ && served_ >= *failAfter_) {
      throw InOutError("Erreur d'entrée/sortie");
    }
    std::size_t count = std::min({buffer.size(), sliceSize_, content_.size() - served_});
    if (failAfter_) {
      count = std::min(count, *failAfter_ - served_);
    }
    std::memcpy(buffer.data(), content_.data() + served_, count);
    served_ += count;
    return count;
  }

  std::size_t served() const { return served_; }

  // Whether the file tells its size before it is read, as files on disk do.
  bool hintsSize = true;

 private:
  std::string content_;
  std::size_t sliceSize_;
  std::optional<std::size_t> failAfter_;
  std::size_t served_ = 0;
};

// Each title's bytes as the file holds them.
inline std::vector<std::string> TitlesOf(const TitleList& titles) {
  std::vector<std::string> result;
  for (std::int32_t i = 0; i < titles.TitleCount(); ++i) {
    result.emplace_back(titles.TitleBytes(i));
  }
  return result;
}

// Each title's text, decoded.
inline std::vector<std::u16string> TextsOf(const TitleList& titles) {
  std::vector<std::u16string> texts;
  for (std::int32_t i = 0; i < titles.TitleCount(); ++i) {
    texts.push_back(titles.TitleText(i));
  }
  return texts;
}

// The titles of `content`, read `sliceSize` bytes at a time, its size told beforehand or not.
inline TitleList ListOf(const std::string& content, std::size_t sliceSize = 1 << 20,
                        bool hintsSize = true) {
  MemoryDataFile file(content, sliceSize);
  file.hintsSize = hintsSize;
  TitleList titles;
  ReadTitleList(file, titles);
  return titles;
}

class FixedClock final : public UtcClock {
 public:
  TimeOfDay time;
  TimeOfDay Now() override { return time; }
};

// Records every request the reveal makes of the window, one line each, texts in UTF-8; the looks
// by the colours they have without high contrast, an announcement with the text it announces.
class RecordingView final : public RevealView {
 public:
  std::vector<std::string> requests;
  std::string labelText;
  RevealStage labelStage = RevealStage::Typing;
  bool ticking = false;
  bool animations = true;

  void SetLabelText(std::u16string_view text) override {
    labelText = Utf8FromFileName(FileName(text));
    requests.push_back("text '" + labelText + "'");
  }
  void ShowStage(RevealStage look) override {
    labelStage = look;
    requests.push_back(look == RevealStage::Typing     ? "red"
                       : look == RevealStage::Finished ? "navy"
                                                       : "grey");
  }
  void StartTicking() override {
    ticking = true;
    requests.push_back("ticking");
  }
  void StopTicking() override {
    ticking = false;
    requests.push_back("stopped");
  }
  void PlayTypingSound() override { requests.push_back("typing"); }
  void PlayClosingSound() override { requests.push_back("closing"); }
  void AnnounceTitle() override { requests.push_back("announce '" + labelText + "'"); }
  bool AnimationsOn() override { return animations; }
};

// The registry key as a map entry, with its writes recorded.
class MemoryStore final : public SettingsStore {
 public:
  std::optional<StoredValue> value;
  std::vector<FileName> writes;
  std::optional<StoredValue> soundsSwitch;
  std::vector<std::uint32_t> soundsWrites;
  bool failWrites = false;

  std::optional<StoredValue> ReadDataFileName() override { return value; }
  bool WriteDataFileName(std::span<const std::byte> data) override {
    if (failWrites) {
      return false;
    }
    value = StoredValue{kRegSz, {data.begin(), data.end()}};
    writes.push_back(NameFromStoredValue(*value));
    return true;
  }
  std::optional<StoredValue> ReadSoundsSwitch() override { return soundsSwitch; }
  bool WriteSoundsSwitch(std::uint32_t number) override {
    if (failWrites) {
      return false;
    }
    soundsSwitch = StoredValue{kRegDword, {}};
    for (int shift = 0; shift < 32; shift += 8) {
      soundsSwitch->data.push_back(static_cast<std::byte>(number >> shift & 0xFF));
    }
    soundsWrites.push_back(number);
    return true;
  }
};

// Files by name: content, or missing when absent from the map.
class MemoryDataFiles final : public DataFiles {
 public:
  std::map<FileName, std::string> files;
  std::map<FileName, std::size_t> failAfter;
  std::vector<FileName> opened;

  std::unique_ptr<DataFile> Open(const FileName& name) override {
    opened.push_back(name);
    const auto found = files.find(name);
    if (found == files.end()) {
      return nullptr;
    }
    const auto failing = failAfter.find(name);
    return std::make_unique<MemoryDataFile>(
        found->second, 1 << 20,
        failing == failAfter.end() ? std::nullopt : std::optional(failing->second));
  }
};

// A program stopped dead (killed, the power gone) before a file step: nothing after it runs.
struct Stopped {};

// Files in memory, written through the steps a write to disk takes. `failAtSteps` makes the steps
// of those numbers (counted from 0 across every step that changes something) fail, after doing half
// of its work where a real one could (half an append, half a write), as a full disk would;
// `stopAtStep` stops the program (Stopped) before that step starts.
class MemoryFileSystem final : public FileSystem {
 public:
  struct File {
    std::string bytes;
    std::uint64_t lastWrite = 0;
    bool readOnly = false;
    std::uint32_t names = 1;
    // A new file: whether all it holds was flushed to the disk.
    bool flushed = true;
  };
  std::map<FileName, File> files;
  // Symbolic links: the name and where it leads.
  std::map<FileName, FileName> links;
  // Files another program has open to write them.
  std::set<FileName> openElsewhere;
  std::set<int> failAtSteps;
  std::optional<int> stopAtStep;
  // The system swaps but cannot tell the new stamp.
  bool swapStampUnknown = false;
  // The system cannot swap in one call (some shares): Swap fails before it changes anything.
  bool noSwap = false;
  int steps = 0;
  // What each changing step was, in order.
  std::vector<std::string> log;
  // Whether a new file was swapped in before all it holds was flushed.
  bool swappedUnflushed = false;
  // How many holds each file has now.
  std::map<FileName, int> holds;
  // Called before each changing step, with its name: what another program does meanwhile.
  std::function<void(const std::string&)> beforeStep;

  FileContent Read(const FileName& name) override {
    const File& file = Existing(name);
    FileContent content;
    content.bytes = file.bytes;
    content.stamp = {file.bytes.size(), file.lastWrite};
    content.readOnly = file.readOnly;
    return content;
  }
  // A few bytes a read, as a system may serve them, so that the comparison goes piece by piece.
  FileContent ReadToReplace(const FileName& name, std::string_view known) override {
    const auto link = links.find(name);
    const FileName itself = link == links.end() ? name : link->second;
    if (openElsewhere.count(itself) != 0) {
      throw FileError(std::string(kOpenElsewhere));
    }
    const File& file = Existing(itself);
    FileContent content;
    content.stamp = {file.bytes.size(), file.lastWrite};
    content.readOnly = file.readOnly;
    content.names = file.names;
    content.file = itself;
    std::size_t served = 0;
    ReadContent(content, known, [&](std::span<char> buffer) {
      const std::size_t count =
          std::min({buffer.size(), file.bytes.size() - served, kReadPiece, servedAtMost - served});
      file.bytes.copy(buffer.data(), count, served);
      served += count;
      return count;
    });
    content.hold = std::make_unique<MemoryHold>(*this, itself);
    return content;
  }
  static constexpr std::size_t kReadPiece = 5;
  // Where a read ends, as if the file were cut while it is read.
  std::size_t servedAtMost = SIZE_MAX;

  bool Exists(const FileName& name) override { return files.count(name) != 0; }
  void AppendAndFlush(const FileName& name, std::string_view bytes) override {
    if (Step("append")) {
      File& file = files[name];
      file.bytes.append(bytes.substr(0, bytes.size() / 2));
      Touch(file);
      throw FileError("Espace insuffisant sur le disque.");
    }
    File& file = files[name];
    file.bytes.append(bytes);
    Touch(file);
  }
  void CutBack(const FileName& name, std::uint64_t length) override {
    File& file = Existing(name);
    Fail("cut back");
    file.bytes.resize(static_cast<std::size_t>(length));
    Touch(file);
  }
  void Delete(const FileName& name) override {
    Existing(name);
    Fail("delete");
    files.erase(name);
  }
  void Rename(const FileName& from, const FileName& to) override {
    Existing(from);
    if (Exists(to)) {
      throw FileError("Le fichier existe.");
    }
    Fail("rename");
    MoveFile(from, to);
  }
  std::unique_ptr<NewFile> CreateNew(const FileName& name) override {
    if (Exists(name)) {
      throw FileError("Le fichier existe.");
    }
    Fail("new file");
    files[name] = {};
    files[name].flushed = true;
    return std::make_unique<MemoryNewFile>(*this, name);
  }
  // As ReplaceFileW: the target set aside under the backup name, then the replacement moved in;
  // a failure between leaves both so.
  std::optional<FileStamp> Swap(const FileName& replacement, const FileName& target,
                                const FileName& backup) override {
    Existing(replacement);
    Existing(target);
    if (noSwap) {
      throw FileError("Fonction incorrecte.");
    }
    Fail("set aside");
    files.erase(backup);  // ReplaceFileW overwrites it
    const bool readOnly = files[target].readOnly;
    MoveFile(target, backup);
    Fail("move in");
    swappedUnflushed = swappedUnflushed || !files[replacement].flushed;
    File moved = files[replacement];
    moved.readOnly = readOnly;
    Touch(moved);
    files[target] = moved;
    files.erase(replacement);
    if (swapStampUnknown) {
      return std::nullopt;
    }
    return FileStamp{moved.bytes.size(), moved.lastWrite};
  }
  std::string ReadOnlyReason() override { return "Accès refusé."; }

  // Another program writes the file: false when it cannot, the file held.
  bool WriteFromElsewhere(const FileName& name, std::string bytes) {
    if (holds[name] > 0) {
      return false;
    }
    files[name].bytes = std::move(bytes);
    Touch(files[name]);
    return true;
  }

 private:
  class MemoryHold final : public FileHold {
   public:
    MemoryHold(MemoryFileSystem& system, FileName name) : system_(system), name_(std::move(name)) {
      ++system_.holds[name_];
    }
    ~MemoryHold() override { --system_.holds[name_]; }

   private:
    MemoryFileSystem& system_;
    FileName name_;
  };

  class MemoryNewFile final : public NewFile {
   public:
    MemoryNewFile(MemoryFileSystem& system, FileName name) : system_(system), name_(name) {}
    void Write(std::string_view bytes) override {
      File& file = system_.files.at(name_);
      file.flushed = false;
      if (system_.Step("write")) {
        file.bytes.append(bytes.substr(0, bytes.size() / 2));
        throw FileError("Espace insuffisant sur le disque.");
      }
      file.bytes.append(bytes);
    }
    void Flush() override {
      system_.Fail("flush");
      system_.files.at(name_).flushed = true;
    }

   private:
    MemoryFileSystem& system_;
    FileName name_;
  };

  File& Existing(const FileName& name) {
    const auto found = files.find(name);
    if (found == files.end()) {
      throw FileError("Le fichier spécifié est introuvable.");
    }
    return found->second;
  }
  void MoveFile(const FileName& from, const FileName& to) {
    files[to] = files[from];
    files.erase(from);
  }
  // Counts a changing step; true when it is the one that fails.
  bool Step(const char* what) {
    if (beforeStep) {
      beforeStep(what);
    }
    if (stopAtStep && steps == *stopAtStep) {
      throw Stopped{};
    }
    log.emplace_back(what);
    return failAtSteps.count(steps++) != 0;
  }
  void Fail(const char* what) {
    if (Step(what)) {
      throw FileError(std::string("Échec : ") + what);
    }
  }
  void Touch(File& file) { file.lastWrite = ++clock_; }

  std::uint64_t clock_ = 1000;
};

}  // namespace zapotine::testing
