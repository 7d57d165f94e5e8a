// Stand-ins for the files, the window and the registry, so the logic runs without any of them.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/loading.h"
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
    requests.push_back(look == RevealStage::Typing ? "red" : "navy");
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

}  // namespace zapotine::testing
