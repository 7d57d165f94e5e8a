// The one thing remembered between runs: the name of the data file.
//
// It lives in the current user's registry, under kSettingsKey, as the string value
// kDataFileNameValue. Settings problems never reach the user: an unreadable value reads as the
// default name and a failed write leaves the stored value as it was.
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

// Registry value types this program tells apart.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;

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
};

// The name a stored value holds: the UTF-16 text of a plain or expandable string (variables are
// not expanded) up to its first NUL and never past its size; empty for any other type.
FileName NameFromStoredValue(const StoredValue& value);

// The bytes to store for `name`: its UTF-16LE code units, without a terminating NUL.
std::vector<std::byte> StoredBytesOf(const FileName& name);

class Settings {
 public:
  explicit Settings(SettingsStore& store) : store_(store) {}

  // Reads the stored name, falling back to "video.txt".
  void Load();
  // Stores the current name. Failures are ignored.
  void Save() const;

  const FileName& DataFileName() const { return dataFileName_; }
  void SetDataFileName(FileName name) { dataFileName_ = std::move(name); }

 private:
  SettingsStore& store_;
  FileName dataFileName_;
};

}  // namespace zapotine
