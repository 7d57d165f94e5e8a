#include "ui/win/registry_store.h"

#include <windows.h>

#include <vector>

#include "ui/win/handles.h"

namespace zapotine::win {

namespace {

// A value may change between asking its size and reading it; a few tries settle it.
constexpr int kReadTries = 4;

}  // namespace

std::optional<StoredValue> RegistryStore::ReadDataFileName() {
  return Read(kDataFileNameValue);
}

std::optional<StoredValue> RegistryStore::ReadSoundsSwitch() {
  return Read(kSoundsValue);
}

std::optional<StoredValue> RegistryStore::Read(const wchar_t* valueName) const {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey_.c_str(), 0, KEY_QUERY_VALUE, &opened) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  const RegistryKey key(opened);
  for (int attempt = 0; attempt < kReadTries; ++attempt) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.get(), valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    StoredValue value{type, std::vector<std::byte>(size)};
    const LONG status = RegQueryValueExW(key.get(), valueName, nullptr, &type,
                                         reinterpret_cast<BYTE*>(value.data.data()), &size);
    if (status == ERROR_MORE_DATA) {
      continue;
    }
    if (status != ERROR_SUCCESS) {
      return std::nullopt;
    }
    // Only the bytes the registry returned belong to the value, whatever the buffer held.
    value.type = type;
    value.data.resize(std::min<std::size_t>(size, value.data.size()));
    return value;
  }
  return std::nullopt;
}

bool RegistryStore::WriteDataFileName(std::span<const std::byte> data) {
  // Stored without a terminating NUL: the size is exactly the name's. RegSetValueEx (on Windows
  // as under Wine) adds a NUL the size leaves out when the character right after the data in
  // memory is NUL, so the data go out followed by a character that is not.
  std::vector<std::byte> bytes(data.begin(), data.end());
  bytes.resize(bytes.size() + sizeof(wchar_t), std::byte{0xFF});
  return Write(kDataFileNameValue, REG_SZ, bytes, static_cast<DWORD>(data.size()));
}

bool RegistryStore::WriteSoundsSwitch(std::uint32_t value) {
  const DWORD number = value;
  return Write(kSoundsValue, REG_DWORD, std::as_bytes(std::span(&number, 1)), sizeof number);
}

bool RegistryStore::Write(const wchar_t* valueName, std::uint32_t type,
                          std::span<const std::byte> data, std::uint32_t size) const {
  HKEY created = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, subKey_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, &created, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const RegistryKey key(created);
  return RegSetValueExW(key.get(), valueName, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                        size) == ERROR_SUCCESS;
}

}  // namespace zapotine::win
