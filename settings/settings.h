// What is remembered between runs: the name of the data file, and whether the sounds play.
//
// Both live in the current user's registry, under kSettingsKey: the name as the string value
// kDataFileNameValue, the sounds' switch as the number kSoundsValue. Settings problems never
// reach the user: an unreadable value reads as its default (the default name, the sounds on) and
// a failed write leaves the stored value as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "titles/file_name.h"

namespace zapotine {

inline const FileName kDefaultDataFileName = u"video.txt";

// The key of HKEY_CURRENT_USER that holds the settings, and the value that holds the name. The
// build reads both from here for the installer and the scripts (settings-location.sh).
inline constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Talvenor\\Zapotine";
inline constexpr wchar_t kDataFileNameValue[] = L"NomFichier";
// 1 when the sounds play, 0 when they are off.
inline constexpr wchar_t kSoundsValue[] = L"Sons";

// Registry value types this program tells apart.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegDword = 4;

// A registry value as stored: its type and its raw bytes.
struct StoredValue {
  std::uint32_t type = 0;
  std::vector<std::byte> data;
};

// The registry key that holds the value, or a stand-in for it in tests.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The stored value, or nothing when the key or the value is missing or cannot be read.
  virtual std::optional<StoredValue> ReadDataFileName() = 0;
  // Stores `data` as a string value, creating the key when needed; false when that fails.
  virtual bool WriteDataFileName(std::span<const std::byte> data) = 0;
  // The sounds' switch as stored, or nothing when it is missing or cannot be read.
  virtual std::optional<StoredValue> ReadSoundsSwitch() = 0;
  // Stores `value` as a 32-bit number, creating the key when needed; false when that fails.
  virtual bool WriteSoundsSwitch(std::uint32_t value) = 0;
};

// The name a stored value holds: the UTF-16 text of a plain or expandable string (variables are
// not expanded) up to its first NUL and never past its size; empty for any other type.
FileName NameFromStoredValue(const StoredValue& value);

// Whether a stored switch lets the sounds play: only a 32-bit number holding 0 turns them off.
// Anything else (another type, another size, another number) leaves them on, as no value does.
bool SoundsOnFromStoredValue(const StoredValue& value);

// The bytes to store for `name`: its UTF-16LE code units, without a terminating NUL.
std::vector<std::byte> StoredBytesOf(const FileName& name);

class Settings {
 public:
  explicit Settings(SettingsStore& store) : store_(store) {}

  // Reads the stored name, falling back to "video.txt", and the sounds' switch, falling back to
  // on.
  void Load();
  // Stores the current name. Failures are ignored.
  void Save() const;
  // Stores the sounds' switch, and nothing else. Failures are ignored.
  void SaveSounds() const;

  const FileName& DataFileName() const { return dataFileName_; }
  void SetDataFileName(FileName name) { dataFileName_ = std::move(name); }
  bool SoundsOn() const { return soundsOn_; }
  void SetSoundsOn(bool on) { soundsOn_ = on; }

 private:
  SettingsStore& store_;
  FileName dataFileName_;
  bool soundsOn_ = true;
};

}  // namespace zapotine
