#include "settings/settings.h"

#include <algorithm>
#include <exception>

namespace zapotine {

FileName NameFromStoredValue(const StoredValue& value) {
  if (value.type != kRegSz && value.type != kRegExpandSz) {
    return {};
  }
  FileName name;
  // An odd size leaves half a code unit at the end: it holds no character.
  for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
    const auto unit = static_cast<char16_t>(std::to_integer<unsigned>(value.data[i]) |
                                            std::to_integer<unsigned>(value.data[i + 1]) << 8);
    if (unit == u'\0') {
      break;
    }
    name.push_back(unit);
  }
  return name;
}

bool SoundsOnFromStoredValue(const StoredValue& value) {
  if (value.type != kRegDword || value.data.size() != 4) {
    return true;
  }
  return std::any_of(value.data.begin(), value.data.end(),
                     [](std::byte b) { return b != std::byte{0}; });
}

std::vector<std::byte> StoredBytesOf(const FileName& name) {
  std::vector<std::byte> bytes;
  bytes.reserve(name.size() * 2);
  for (const char16_t unit : name) {
    bytes.push_back(static_cast<std::byte>(unit & 0xFF));
    bytes.push_back(static_cast<std::byte>(unit >> 8));
  }
  return bytes;
}

void Settings::Load() {
  dataFileName_.clear();
  try {
    if (const std::optional<StoredValue> stored = store_.ReadDataFileName()) {
      dataFileName_ = NameFromStoredValue(*stored);
    }
  } catch (const std::exception&) {
    // Whatever went wrong, the default name below takes over.
  }
  if (dataFileName_.empty()) {
    dataFileName_ = kDefaultDataFileName;
  }
  soundsOn_ = true;
  try {
    if (const std::optional<StoredValue> stored = store_.ReadSoundsSwitch()) {
      soundsOn_ = SoundsOnFromStoredValue(*stored);
    }
  } catch (const std::exception&) {
    // The sounds stay on.
  }
}

void Settings::Save() const {
  // A failed write keeps the previous value stored; nothing is said about it.
  try {
    static_cast<void>(store_.WriteDataFileName(StoredBytesOf(dataFileName_)));
  } catch (const std::exception&) {
  }
}

void Settings::SaveSounds() const {
  // As with the name: the switch stays as stored, and the choice holds for this run.
  try {
    static_cast<void>(store_.WriteSoundsSwitch(soundsOn_ ? 1 : 0));
  } catch (const std::exception&) {
  }
}

}  // namespace zapotine
