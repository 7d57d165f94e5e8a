/*
 * Checks how the data file's name and the sounds' switch are turned into stored values and back,
 * and what happens when the store holds something unusable or throws. Settings reads both on Load
 * and writes them separately, with Save for the name and SaveSounds for the switch. An unusable
 * name gives video.txt and an unusable switch gives sounds on. Most tests keep the values in a
 * MemoryStore; the last uses a store that throws, to show that choices survive failed saves.
 */
#include <doctest/doctest.h>

#include <stdexcept>

#include "fakes.h"
#include "settings/settings.h"

using namespace zapotine;
using namespace zapotine::testing;

namespace {

// One byte for each value, so multi-byte numbers are spelled low byte first: {1, 0, 0, 0} is 1.
std::vector<std::byte> Bytes(std::initializer_list<unsigned> values) {
  std::vector<std::byte> bytes;
  for (const unsigned v : values) {
    bytes.push_back(static_cast<std::byte>(v));
  }
  return bytes;
}

// Goes through StoredBytesOf, itself under test; the test of stored names below checks that
// function against bytes written out by hand.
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
  // The strings with a NUL inside are given their length, since a view made from the bare literal
  // would stop at the NUL and the case would test nothing. The odd size is three bytes: 'a' and 0
  // make one unit, and the lone 'b' is dropped.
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

// doctest runs the case again from the top for each SUBCASE, so each starts with an empty store,
// and Load comes after the value is set.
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
    // Not empty as data, but cut at its first unit it leaves an empty name, which counts as none.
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

  // A second Settings on the same store, so the name has to come from the stored bytes and not
  // from the memory of the one that saved it.
  Settings loading(store);
  loading.Load();
  CHECK(loading.DataFileName() == u"D:\\Ciné club\\à voir.txt");
}

TEST_CASE("the sounds' switch as stored") {
  struct Case {
    const char* name;
    std::optional<StoredValue> stored;
    bool on;
  };
  // Only a kRegDword of exactly four zero bytes turns the sounds off; a zero of another type or
  // size leaves them on. The bytes {0, 0, 0, 1} make 0x01000000, which shows that all four count
  // and not just the first.
  const Case cases[] = {
      {"no value: on", std::nullopt, true},
      {"1: on", StoredValue{kRegDword, Bytes({1, 0, 0, 0})}, true},
      {"0: off", StoredValue{kRegDword, Bytes({0, 0, 0, 0})}, false},
      {"another number: on", StoredValue{kRegDword, Bytes({2, 0, 0, 0})}, true},
      {"a number in the high byte: on", StoredValue{kRegDword, Bytes({0, 0, 0, 1})}, true},
      {"the text 0: on", StoredValue{kRegSz, Utf16(u"0")}, true},
      {"a binary zero: on", StoredValue{3, Bytes({0, 0, 0, 0})}, true},
      {"a big-endian zero: on", StoredValue{5, Bytes({0, 0, 0, 0})}, true},
      {"a 64-bit zero: on", StoredValue{11, Bytes({0, 0, 0, 0, 0, 0, 0, 0})}, true},
      {"a number of two bytes: on", StoredValue{kRegDword, Bytes({0, 0})}, true},
      {"a number of no bytes: on", StoredValue{kRegDword, {}}, true},
      {"a number of eight zero bytes: on", StoredValue{kRegDword, Bytes({0, 0, 0, 0, 0, 0, 0, 0})},
       true},
  };
  for (const Case& c : cases) {
    CAPTURE(c.name);
    MemoryStore store;
    store.soundsSwitch = c.stored;
    Settings settings(store);
    settings.Load();
    CHECK(settings.SoundsOn() == c.on);
    // The switch is read apart from the name, which keeps its own default.
    CHECK(settings.DataFileName() == u"video.txt");
  }
}

TEST_CASE("the sounds' switch is stored as a number, 1 or 0, and nothing else is written") {
  MemoryStore store;
  store.value = StoredValue{kRegSz, Utf16(u"C:\\films.txt")};
  Settings settings(store);
  settings.Load();
  // Nothing is stored for the switch yet, so it starts on and turning it off below is a real
  // change.
  REQUIRE(settings.SoundsOn());
  settings.SetSoundsOn(false);
  settings.SaveSounds();
  REQUIRE(store.soundsSwitch.has_value());
  CHECK(store.soundsSwitch->type == kRegDword);
  CHECK(store.soundsSwitch->data == Bytes({0, 0, 0, 0}));
  settings.SetSoundsOn(true);
  settings.SaveSounds();
  CHECK(store.soundsSwitch->data == Bytes({1, 0, 0, 0}));
  // One write for each SaveSounds, in order: setting the switch does not write by itself.
  CHECK(store.soundsWrites == std::vector<std::uint32_t>{0, 1});
  // The name was not written again.
  CHECK(store.writes.empty());

  // Off is the value to reload, since on would also be the result if nothing had been read.
  settings.SetSoundsOn(false);
  settings.SaveSounds();
  Settings next(store);
  next.Load();
  CHECK_FALSE(next.SoundsOn());
}

TEST_CASE("settings failures are silent") {
  // A registry that fails every read, and every write until it is mended.
  class ThrowingStore final : public SettingsStore {
   public:
    bool mended = false;
    std::vector<std::byte> written;
    std::vector<std::uint32_t> switches;
    // Reads throw even once `mended` is set, so what is written at the end can only come from the
    // memory of Settings.
    std::optional<StoredValue> ReadDataFileName() override { throw std::runtime_error("registry"); }
    std::optional<StoredValue> ReadSoundsSwitch() override { throw std::runtime_error("registry"); }
    bool WriteSoundsSwitch(std::uint32_t value) override {
      if (!mended) {
        throw std::runtime_error("registry");
      }
      // Reached only when the write succeeds, so failed attempts leave no trace in `switches`.
      switches.push_back(value);
      return true;
    }
    bool WriteDataFileName(std::span<const std::byte> data) override {
      if (!mended) {
        throw std::runtime_error("registry");
      }
      // Copied, because the span does not own its bytes and the test looks at them after the call.
      written.assign(data.begin(), data.end());
      return true;
    }
  };
  ThrowingStore store;
  Settings settings(store);
  CHECK_NOTHROW(settings.Load());
  CHECK(settings.DataFileName() == u"video.txt");
  CHECK(settings.SoundsOn());
  settings.SetDataFileName(u"x.txt");
  CHECK_NOTHROW(settings.Save());
  settings.SetSoundsOn(false);
  CHECK_NOTHROW(settings.SaveSounds());
  // The choice holds for the run.
  CHECK_FALSE(settings.SoundsOn());
  // The failed saves lost nothing: the next ones write the name and the switch.
  store.mended = true;
  // Neither setter is called again: the name and the switch set before the failures must still be
  // held.
  settings.Save();
  settings.SaveSounds();
  CHECK(store.written == Bytes({'x', 0, '.', 0, 't', 0, 'x', 0, 't', 0}));
  CHECK(store.switches == std::vector<std::uint32_t>{0});
}
