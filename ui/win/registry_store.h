// The settings in the current user's registry.
#pragma once

#include <string>

#include "settings/settings.h"

namespace zapotine::win {

class RegistryStore final : public SettingsStore {
 public:
  // `subKey` of HKEY_CURRENT_USER; tests name a key of their own.
  explicit RegistryStore(std::wstring subKey = kSettingsKey) : subKey_(std::move(subKey)) {}

  std::optional<StoredValue> ReadDataFileName() override;
  bool WriteDataFileName(std::span<const std::byte> data) override;

 private:
  std::wstring subKey_;
};

}  // namespace zapotine::win
