/*
 * Pins down where the words shown for a Windows error code come from: the system's French, then
 * the program's own French, then whatever text the system has, and last the bare number. The first
 * three tests pass win::SystemMessage a made-up lookup built from a short list of texts, so their
 * results don't depend on the machine. The last two let it ask the running Windows, and ask
 * FormatMessageW themselves to learn what that machine can say. One table of codes serves both the
 * made-up and the real system, and everything is compared as UTF-8.
 */
#include <doctest/doctest.h>
#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/win/system.h"
#include "ui/win/text.h"

using namespace zapotine;

namespace {

// MAKELANGID puts the sublanguage above the low ten bits: this is 0x000C, and the French of France
// below is 0x040C. The two are separate keys, so a text under one isn't found under the other.
constexpr auto kFrench = static_cast<unsigned short>(MAKELANGID(LANG_FRENCH, SUBLANG_NEUTRAL));
constexpr auto kFrenchOfFrance =
    static_cast<unsigned short>(MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH));
// With language 0, FormatMessageW chooses the language itself, so the text may come in any
// language.
constexpr unsigned short kSystemsChoice = 0;

// A system that knows the texts given, each for one error in one language, line end included as
// FormatMessageW gives it, and no other.
struct KnownText {
  unsigned long errorCode;
  unsigned short language;
  std::wstring text;
};

// A code and language listed twice keep the later text; an empty list gives a system that knows
// nothing.
win::SystemText SystemKnowing(const std::vector<KnownText>& known) {
  std::map<std::pair<unsigned long, unsigned short>, std::wstring> texts;
  for (const KnownText& one : known) {
    texts[{one.errorCode, one.language}] = one.text;
  }
  // The map is captured by value because the lookup outlives this call. An empty string stands for
  // "no text in that language".
  return [texts](unsigned long errorCode, unsigned short language) {
    const auto found = texts.find({errorCode, language});
    return found == texts.end() ? std::wstring() : found->second;
  };
}

// This system's text for `errorCode` in `language` only, without its line end; empty when it has
// none there.
std::wstring SystemTextHere(unsigned long errorCode, unsigned short language) {
  wchar_t buffer[512] = {};
  // Without IGNORE_INSERTS, a text holding %1 would need arguments, and none are passed. The
  // length returned leaves out the terminating null and is 0 on failure, also when 512 characters
  // are too few, so `text` is then empty.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, errorCode, language, buffer, 512, nullptr);
  std::wstring text(buffer, length);
  // The emptiness test comes first because back() needs a character: a text of line ends only is
  // stripped down to nothing.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  return text;
}

std::string Shown(const std::wstring& message) {
  return win::Utf8FromWide(message);
}

// The failures a person meets with files, with the words of an English system for them.
struct Reason {
  unsigned long errorCode;
  // Carries its line end, as the system would give it, while the French below is the exact result
  // expected, without one.
  const wchar_t* english;
  std::string french;
};
// ERROR_PIPE_NOT_CONNECTED must stay out of this table, since other tests rely on the program
// having no words for it. Each French text must end with a full stop, which the test on the real
// system checks.
const Reason kReasons[] = {
    {ERROR_FILE_NOT_FOUND, L"File not found.\r\n", "Le fichier est introuvable."},
    {ERROR_PATH_NOT_FOUND, L"Path not found.\r\n", "Le dossier est introuvable."},
    {ERROR_ACCESS_DENIED, L"Access denied.\r\n", "Accès refusé."},
    {ERROR_NOT_ENOUGH_MEMORY, L"Not enough memory.\r\n", "Mémoire insuffisante."},
    {ERROR_WRITE_PROTECT, L"Write protected.\r\n", "Le disque est protégé en écriture."},
    {ERROR_NOT_READY, L"Not ready.\r\n", "Le lecteur n'est pas prêt."},
    {ERROR_SHARING_VIOLATION, L"Sharing violation.\r\n",
     "Le fichier est utilisé par un autre programme."},
    {ERROR_LOCK_VIOLATION, L"Lock violation.\r\n",
     "Une partie du fichier est verrouillée par un autre programme."},
    {ERROR_HANDLE_DISK_FULL, L"Disk full.\r\n", "Le disque est plein."},
    {ERROR_DISK_FULL, L"Disk full.\r\n", "Le disque est plein."},
    {ERROR_BAD_NETPATH, L"Bad network path.\r\n", "Le chemin réseau est introuvable."},
    {ERROR_NETNAME_DELETED, L"Network name deleted.\r\n",
     "Le partage réseau n'est plus disponible."},
    {ERROR_BAD_NET_NAME, L"Bad network name.\r\n", "Le partage réseau est introuvable."},
    {ERROR_DELETE_PENDING, L"The file is pending deletion.\r\n",
     "Le fichier est en cours de suppression."},
    {ERROR_TOO_MANY_LINKS, L"Too many links.\r\n", "Le fichier a trop de liens."},
    {ERROR_USER_MAPPED_FILE, L"File has a user-mapped section.\r\n",
     "Le fichier est ouvert dans un autre programme."},
};

}  // namespace

TEST_SUITE("why something failed, in French") {
  TEST_CASE("a system with no French texts: the failures a person meets in the program's French") {
    for (const Reason& reason : kReasons) {
      INFO(reason.errorCode);
      // The English is filed under language 0 alone, so both French lookups come back empty and
      // the program's French has to win over a text that does exist.
      const win::SystemText english =
          SystemKnowing({{reason.errorCode, kSystemsChoice, reason.english}});
      CHECK(Shown(win::SystemMessage(reason.errorCode, english)) == reason.french);
    }
  }

  TEST_CASE("the system's own French comes before the program's") {
    struct Case {
      const char* name;
      std::vector<KnownText> known;
      unsigned long errorCode;
      std::string shown;
    };
    // Each case removes something from the one before or changes it: with all three texts present,
    // plain French wins; without it, the French of France does. In the last, "\r\n" is empty once
    // trimmed, so the program's words are used and not a blank message.
    const Case cases[] = {
        {"French as such",
         {{ERROR_ACCESS_DENIED, kFrench, L"Accès refusé par le système.\r\n"},
          {ERROR_ACCESS_DENIED, kFrenchOfFrance, L"Accès refusé en France.\r\n"},
          {ERROR_ACCESS_DENIED, kSystemsChoice, L"Access denied.\r\n"}},
         ERROR_ACCESS_DENIED,
         "Accès refusé par le système."},
        {"only the French of France, as a French Windows has it",
         {{ERROR_SHARING_VIOLATION, kFrenchOfFrance, L"Violation de partage.\r\n"},
          {ERROR_SHARING_VIOLATION, kSystemsChoice, L"Sharing violation.\r\n"}},
         ERROR_SHARING_VIOLATION,
         "Violation de partage."},
        {"a failure the program has no words for",
         {{ERROR_PIPE_NOT_CONNECTED, kFrenchOfFrance, L"Canal de communication non connecté.\r\n"},
          {ERROR_PIPE_NOT_CONNECTED, kSystemsChoice, L"Pipe not connected.\r\n"}},
         ERROR_PIPE_NOT_CONNECTED,
         "Canal de communication non connecté."},
        {"a French text of line ends only is none",
         {{ERROR_DISK_FULL, kFrench, L"\r\n"},
          {ERROR_DISK_FULL, kSystemsChoice, L"Disk full.\r\n"}},
         ERROR_DISK_FULL,
         "Le disque est plein."},
    };
    for (const Case& c : cases) {
      INFO(c.name);
      CHECK(Shown(win::SystemMessage(c.errorCode, SystemKnowing(c.known))) == c.shown);
    }
  }

  TEST_CASE("a failure the program has no words for keeps the system's own text") {
    // Language 0 is the only source left here, and its line end must still be trimmed. With no
    // text at all, the code is shown in decimal.
    CHECK(Shown(win::SystemMessage(ERROR_PIPE_NOT_CONNECTED,
                                   SystemKnowing({{ERROR_PIPE_NOT_CONNECTED, kSystemsChoice,
                                                   L"Pipe not connected.\r\n"}}))) ==
          "Pipe not connected.");
    // Nothing anywhere: its number, as the system would give it.
    CHECK(Shown(win::SystemMessage(ERROR_PIPE_NOT_CONNECTED, SystemKnowing({}))) ==
          "Erreur système 233");
  }

  TEST_CASE("this system: the failures a person meets are never told in English") {
    for (const Reason& reason : kReasons) {
      INFO(reason.errorCode);
      const std::wstring shown = win::SystemMessage(reason.errorCode);
      const std::wstring english =
          SystemTextHere(reason.errorCode,
                         static_cast<unsigned short>(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)));
      // Must hold for the next check to mean anything: on a system without English texts `english`
      // is empty, and an empty message would equal it.
      CHECK_FALSE(shown.empty());
      CHECK(Shown(shown) != Shown(english));
      CHECK(shown.ends_with(L'.'));
      CHECK(shown.find(L'\r') == std::wstring::npos);
      // The exact words can be checked only where Windows has no French of its own; elsewhere its
      // wording comes first and may differ from the table.
      if (SystemTextHere(reason.errorCode, kFrench).empty() &&
          SystemTextHere(reason.errorCode, kFrenchOfFrance).empty()) {
        CHECK(Shown(shown) == reason.french);
      }
    }
  }

  TEST_CASE("this system: a failure the program has no words for keeps the system's own text") {
    // Asks in the order SystemMessage is expected to follow, so `own` is the text it should show
    // on this machine, whatever its language.
    std::wstring own = SystemTextHere(ERROR_PIPE_NOT_CONNECTED, kFrench);
    if (own.empty()) {
      own = SystemTextHere(ERROR_PIPE_NOT_CONNECTED, kFrenchOfFrance);
    }
    if (own.empty()) {
      own = SystemTextHere(ERROR_PIPE_NOT_CONNECTED, kSystemsChoice);
    }
    // Stops the test here if the system has no text, since there would be nothing to compare with.
    REQUIRE_FALSE(own.empty());
    CHECK(Shown(win::SystemMessage(ERROR_PIPE_NOT_CONNECTED)) == Shown(own));
    // A code of an application's own (bit 29): no system has words for it.
    CHECK(Shown(win::SystemMessage(0x20001234)) == "Erreur système 536875572");
  }
}
