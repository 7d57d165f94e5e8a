// Fuzzes the settings value reader with any type, any size and any bytes.
//
// Input: four bytes of registry type (little-endian), one byte choosing what the store does
// (bits 0-1: 0 or 1 returns the value, 2 has no value, 3 throws), then the value's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "settings/settings.h"

namespace zapotine {
namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_settings: %s\n", what);
  std::abort();
}

// The rule, spelt out another way than the product's loop: of the value's bytes taken two by two
// as little-endian UTF-16 (a last odd byte is no unit), the text before the first NUL unit; for a
// type other than REG_SZ (1) or REG_EXPAND_SZ (2), nothing.
FileName ModelName(std::uint32_t type, const std::vector<std::byte>& data) {
  if (type != 1 && type != 2) {
    return {};
  }
  std::u16string units(data.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>((std::to_integer<unsigned>(data[2 * i + 1]) << 8) |
                                     std::to_integer<unsigned>(data[2 * i]));
  }
  return units.substr(0, units.find(u'\0'));
}

class FuzzStore final : public SettingsStore {
 public:
  enum class Mode { kValue, kMissing, kThrows };
  FuzzStore(Mode mode, StoredValue value) : mode_(mode), value_(std::move(value)) {}

  std::optional<StoredValue> ReadDataFileName() override {
    if (mode_ == Mode::kThrows) {
      throw std::runtime_error("registre illisible");
    }
    if (mode_ == Mode::kMissing) {
      return std::nullopt;
    }
    return value_;
  }
  bool WriteDataFileName(std::span<const std::byte> data) override {
    written_.assign(data.begin(), data.end());
    return true;
  }
  // The fuzzed value read as the sounds' switch too.
  std::optional<StoredValue> ReadSoundsSwitch() override { return ReadDataFileName(); }
  bool WriteSoundsSwitch(std::uint32_t) override { return true; }
  const std::vector<std::byte>& Written() const { return written_; }

 private:
  Mode mode_;
  StoredValue value_;
  std::vector<std::byte> written_;
};

void Check(const std::uint8_t* bytes, std::size_t size) {
  if (size < 5) {
    return;
  }
  const std::uint32_t type = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                             std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
  const unsigned mode = bytes[4] & 3u;
  // Exactly sized, so that AddressSanitizer catches a read past the value's end.
  const auto* first = reinterpret_cast<const std::byte*>(bytes + 5);
  const StoredValue value{type, std::vector<std::byte>(first, first + (size - 5))};

  const FileName expected = ModelName(type, value.data);
  if (NameFromStoredValue(value) != expected) {
    Fail("NameFromStoredValue differs from the model");
  }

  const FuzzStore::Mode storeMode = mode == 3   ? FuzzStore::Mode::kThrows
                                    : mode == 2 ? FuzzStore::Mode::kMissing
                                                : FuzzStore::Mode::kValue;
  FuzzStore store(storeMode, value);
  Settings settings(store);
  settings.Load();
  const FileName loaded =
      storeMode == FuzzStore::Mode::kValue && !expected.empty() ? expected : kDefaultDataFileName;
  if (settings.DataFileName() != loaded) {
    Fail("Settings::Load did not give the stored name or the default");
  }

  // Only a stored 32-bit zero turns the sounds off.
  const bool off = storeMode == FuzzStore::Mode::kValue && type == kRegDword &&
                   value.data.size() == 4 &&
                   std::all_of(value.data.begin(), value.data.end(),
                               [](std::byte b) { return b == std::byte{0}; });
  if (settings.SoundsOn() == off) {
    Fail("Settings::Load did not read the sounds' switch as stored");
  }

  // What is saved is the name, every unit of it, in the model's reading.
  settings.Save();
  if (store.Written().size() != loaded.size() * 2 || ModelName(kRegSz, store.Written()) != loaded) {
    Fail("the saved bytes are not the name as the model reads it");
  }
}

}  // namespace
}  // namespace zapotine

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zapotine::Check(data, size);
  return 0;
}
