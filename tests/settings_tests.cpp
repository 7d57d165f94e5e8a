#include <doctest/doctest.h>

#include <stdexcept>

#include "fakes.h"
#include "settings/settings.h"

using namespace zapotine;
using namespace zapotine::testing;

namespace {

std::vector<std::byte> Bytes(std::initializer_list<unsigned> values) {
  std::vector<std::byte> bytes;
  for (const unsigned v : values) {
    bytes.push_back(static_cast<std::byte>(v));
  }
  return bytes;
}

std::vector<std::byte> Utf16(std::u16string_view text) {
  return StoredBytesOf(FileName(text));
}

}  // namespace

TEST_CASE("the name a stored value holds") {
  struct Case {
    const char* name;
    StoredValue value;
    FileName expected;
  };
  const Case cases[] = {
      {"a plain string", {kRegSz, Utf16(u"C:\\films.txt")}, u"C:\\films.txt"},
      {"an expandable string is taken literally",
       {kRegExpandSz, Utf16(u"%USERPROFILE%\\f.txt")},
       u"%USERPROFILE%\\f.txt"},
      {"cut at the first NUL", {kRegSz, Utf16(std::u16string_view(u"ab\0cd", 5))}, u"ab"},
      {"a terminating NUL is not part of the name",
       {kRegSz, Utf16(std::u16string_view(u"ab\0", 3))},
       u"ab"},
      {"an odd size drops the half unit", {kRegSz, Bytes({'a', 0, 'b'})}, u"a"},
      {"empty data", {kRegSz, {}}, u""},
      {"a number is no name", {4, Bytes({1, 0, 0, 0})}, u""},
      {"binary data is no name", {3, Utf16(u"films.txt")}, u""},
      {"a multi-string is no name", {7, Utf16(u"a")}, u""},
      {"accents and beyond Windows-1252",
       {kRegSz, Utf16(u"C:\\Vidéos\\片.txt")},
       u"C:\\Vidéos\\片.txt"},
  };
  for (const Case& c : cases) {
    CAPTURE(c.name);
    CHECK(NameFromStoredValue(c.value) == c.expected);
  }
}

TEST_CASE("names are stored as UTF-16LE without a terminating NUL") {
  CHECK(StoredBytesOf(u"a\u00E9") == Bytes({'a', 0, 0xE9, 0}));
  CHECK(StoredBytesOf(u"").empty());
}

TEST_CASE("loading falls back to video.txt when nothing usable is stored") {
  MemoryStore store;
  Settings settings(store);
  SUBCASE("no key or value") {}
  SUBCASE("an empty value") {
    store.value = StoredValue{kRegSz, {}};
  }
  SUBCASE("a numeric value") {
    store.value = StoredValue{4, Bytes({7, 0, 0, 0})};
  }
  SUBCASE("a value starting with NUL") {
    store.value = StoredValue{kRegSz, Bytes({0, 0, 'a', 0})};
  }
  settings.Load();
  CHECK(settings.DataFileName() == u"video.txt");
}

TEST_CASE("a saved name reads back as it was") {
  MemoryStore store;
  Settings saving(store);
  saving.SetDataFileName(u"D:\\Ciné club\\à voir.txt");
  saving.Save();
  REQUIRE(store.value.has_value());
  CHECK(store.value->type == kRegSz);
  // 23 characters, two bytes each.
  CHECK(store.value->data.size() == 46);

  Settings loading(store);
  loading.Load();
  CHECK(loading.DataFileName() == u"D:\\Ciné club\\à voir.txt");
}

TEST_CASE("settings failures are silent") {
  // A registry that fails every read, and every write until it is mended.
  class ThrowingStore final : public SettingsStore {
   public:
    bool mended = false;
    std::vector<std::byte> written;
    std::optional<StoredValue> ReadDataFileName() override { throw std::runtime_error("registry"); }
    bool WriteDataFileName(std::span<const std::byte> data) override {
      if (!mended) {
        throw std::runtime_error("registry");
      }
      written.assign(data.begin(), data.end());
      return true;
    }
  };
  ThrowingStore store;
  Settings settings(store);
  CHECK_NOTHROW(settings.Load());
  CHECK(settings.DataFileName() == u"video.txt");
  settings.SetDataFileName(u"x.txt");
  CHECK_NOTHROW(settings.Save());
  // The failed save lost nothing: the next one writes the name.
  store.mended = true;
  settings.Save();
  CHECK(store.written == Bytes({'x', 0, '.', 0, 't', 0, 'x', 0, 't', 0}));
}
