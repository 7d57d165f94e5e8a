// The settings in the current user's registry.
#pragma once

#include <cstdint>
#include <string>

#include "settings/settings.h"

namespace zapotine::win {

class RegistryStore final : public SettingsStore {
 public:
  // `subKey` of HKEY_CURRENT_USER; tests name a key of their own.
  explicit RegistryStore(std::wstring subKey = kSettingsKey) : subKey_(std::move(subKey)) {}

  std::optional<StoredValue> ReadDataFileName() override;
  bool WriteDataFileName(std::span<const std::byte> data) override;
  std::optional<StoredValue> ReadSoundsSwitch() override;
  bool WriteSoundsSwitch(std::uint32_t value) override;

 private:
  std::optional<StoredValue> Read(const wchar_t* valueName) const;
  // Stores the first `size` bytes of `data`: the bytes after them are there for the system to
  // look at.
  bool Write(const wchar_t* valueName, std::uint32_t type, std::span<const std::byte> data,
             std::uint32_t size) const;

  std::wstring subKey_;
};

}  // namespace zapotine::win
