#include <doctest/doctest.h>

#include <string>

#include "titles/long_names.h"

using namespace zapotine;

namespace {

// Cuts each unit to one byte, so it is faithful for ASCII only. The names in the table are all
// ASCII; the test with other scripts compares UTF-16 directly.
std::string Narrow(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

}  // namespace

TEST_CASE("names in the extended-length form, tidied as the system would") {
  struct Case {
    std::u16string given;
    std::u16string extended;
  };
  // In "C:\a\b\..\..\films.txt" each ".." removes one folder, and further ones at the root are
  // dropped. For a share the root is server and share together. Parts such as "..films" or "x.."
  // merely contain dots and are kept.
  const Case cases[] = {
      // Drive paths.
      {u"C:\\Films\\films.txt", u"\\\\?\\C:\\Films\\films.txt"},
      {u"d:\\films.txt", u"\\\\?\\d:\\films.txt"},
      {u"C:\\", u"\\\\?\\C:\\"},
      {u"C:/Films/films.txt", u"\\\\?\\C:\\Films\\films.txt"},
      {u"C:\\Films\\\\\\films.txt", u"\\\\?\\C:\\Films\\films.txt"},
      {u"C:\\Films\\", u"\\\\?\\C:\\Films\\"},
      // "." and ".." parts, never above the drive.
      {u"C:\\Films\\.\\films.txt", u"\\\\?\\C:\\Films\\films.txt"},
      {u"C:\\Films\\Vieux\\..\\films.txt", u"\\\\?\\C:\\Films\\films.txt"},
      {u"C:\\a\\b\\..\\..\\films.txt", u"\\\\?\\C:\\films.txt"},
      {u"C:\\..\\..\\films.txt", u"\\\\?\\C:\\films.txt"},
      {u"C:\\Films\\..", u"\\\\?\\C:\\"},
      {u"C:\\..films\\x..\\.f", u"\\\\?\\C:\\..films\\x..\\.f"},
      // Shares, never above the share.
      {u"\\\\serveur\\partage\\films.txt", u"\\\\?\\UNC\\serveur\\partage\\films.txt"},
      {u"//serveur/partage/films.txt", u"\\\\?\\UNC\\serveur\\partage\\films.txt"},
      {u"\\\\serveur\\partage\\a\\..\\..\\..\\films.txt",
       u"\\\\?\\UNC\\serveur\\partage\\films.txt"},
      {u"\\\\serveur\\partage\\.\\films.txt", u"\\\\?\\UNC\\serveur\\partage\\films.txt"},
      // Already what the system reads.
      {u"\\\\?\\C:\\Films\\..\\films.txt", u"\\\\?\\C:\\Films\\..\\films.txt"},
      {u"\\\\?\\UNC\\serveur\\partage\\films.txt", u"\\\\?\\UNC\\serveur\\partage\\films.txt"},
      {u"\\\\.\\pipe\\films", u"\\\\.\\pipe\\films"},
      {u"\\\\.\\COM1", u"\\\\.\\COM1"},
      {u"\\??\\C:\\films.txt", u"\\??\\C:\\films.txt"},
      // Relative: left to the current folder.
      {u"films.txt", u"films.txt"},
      {u"..\\films.txt", u"..\\films.txt"},
      {u".\\Films\\films.txt", u".\\Films\\films.txt"},
      {u"C:films.txt", u"C:films.txt"},
      {u"\\Films\\films.txt", u"\\Films\\films.txt"},
      {u"COM1", u"COM1"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    CAPTURE(Narrow(c.given));
    CHECK(Narrow(ExtendedLengthName(c.given)) == Narrow(c.extended));
  }
}

TEST_CASE("a name past the classic limit keeps every letter, whatever its script") {
  std::u16string folder = u"C:\\";
  for (int i = 0; i < 40; ++i) {
    folder += u"Dossier \u00e9\u0424\u6620 ";
    // The modulo keeps this to one digit, so each folder adds 14 units with its backslash.
    folder += static_cast<char16_t>(u'0' + i % 10);
    folder += u'\\';
  }
  const std::u16string name = folder + u"films.txt";
  // 3 + 40 * 14 + 9 = 572 units, well past the limit.
  REQUIRE(name.size() > 260);
  // The name is already tidy, so the prefix is the only difference allowed.
  CHECK(ExtendedLengthName(name) == u"\\\\?\\" + name);
}
