// End-to-end: data files in every encoding a text editor saves, and titles in every script.
#include <doctest/doctest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/app.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

namespace {

const std::wstring kAmelie = L"Le Fabuleux Destin d\u2019Am\u00E9lie Poulain";
const std::wstring kChihiro = L"\u5343\u3068\u5343\u5C0B\u306E\u795E\u96A0\u3057";

// A program started with `bytes` as the data file it remembers.
struct Started : CleanKey {
  TempFolder folder;
  std::optional<App> app;

  explicit Started(const std::string& bytes) {
    SetStoredDataFileName(folder.Write(L"films.txt", bytes).wstring());
    app.emplace(gProgram, folder.path());
    REQUIRE(app->WaitMainWindow() != nullptr);
  }
};

}  // namespace

TEST_SUITE("encodings and scripts") {
  TEST_CASE("a title shows exactly, whatever the file's encoding, and ends in navy") {
    struct Row {
      const char* encoding;
      std::string bytes;
    };
    const Row kRows[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + Utf8FromWide(kAmelie + L"\r\n")},
        {"UTF-8 without a mark", Utf8FromWide(kAmelie + L"\r\n")},
        {"UTF-16 little endian", "\xFF\xFE" + Utf16Bytes(kAmelie + L"\r\n", false)},
        {"UTF-16 big endian", "\xFE\xFF" + Utf16Bytes(kAmelie + L"\r\n", true)},
        {"Windows-1252, as files always were",
         "Le Fabuleux Destin d\x92"
         "Am\xE9lie Poulain\r\n"},
    };
    for (const Row& row : kRows) {
      SUBCASE(row.encoding) {
        Started run(row.bytes);
        REQUIRE(run.app->WaitRevealDone({kAmelie}));
        CHECK(Utf8FromWide(run.app->LabelText()) == Utf8FromWide(kAmelie));
        CHECK_FALSE(run.app->ShowsProgramError());
      }
    }
  }

  TEST_CASE("a title in another script is drawn in ink, not in empty boxes") {
    // What empty boxes look like: as many characters that no font has (U+0378 is unassigned),
    // once typed out.
    const std::wstring unknown(kChihiro.size(), L'\u0378');
    std::optional<Picture> boxes;
    {
      Started run("\xEF\xBB\xBF" + Utf8FromWide(unknown + L"\r\n"));
      REQUIRE(WaitFor([&] { return run.app->LabelText() == unknown; }));
      REQUIRE(WaitFor([&] { return !run.app->LabelPicture().Has(kRed); }));
      // Past the turn to navy, whatever was drawn.
      Sleep(500);
      boxes = run.app->LabelPicture();
    }
    Started run("\xEF\xBB\xBF" + Utf8FromWide(kChihiro + L"\r\n"));
    REQUIRE(run.app->WaitRevealDone({kChihiro}));
    const Picture title = run.app->LabelPicture();
    CHECK(title.Has(kNavy));
    CHECK_FALSE(title == *boxes);
    SaveArtifact(run.app->MainWindow(), L"script.bmp");
  }

  TEST_CASE("typing never shows half a character") {
    // Each piece is one character to the reader: 👍🏽, é as e and an accent, 🇫🇷, a
    // family joined by zero-width joiners, and a Hebrew letter; 19 UTF-16 units in all.
    const std::wstring piece =
        L"\U0001F44D\U0001F3FD"
        L"e\u0301"
        L"\U0001F1EB\U0001F1F7"
        L"\U0001F468\u200D\U0001F469\u200D\U0001F467"
        L"\u05E9";
    const std::set<std::size_t> kEnds{0, 4, 6, 10, 18};
    std::wstring title;
    for (int i = 0; i < 40; ++i) {
      title += piece;
    }
    Started run("\xFF\xFE" + Utf16Bytes(title + L"\r\n", false));

    std::set<std::size_t> seen;
    std::vector<std::wstring> broken;
    const bool done = WaitFor(
        [&] {
          const std::wstring shown = run.app->LabelText();
          seen.insert(shown.size());
          if (!title.starts_with(shown) || kEnds.count(shown.size() % piece.size()) == 0) {
            broken.push_back(shown);
          }
          return shown == title && run.app->RevealDone({title});
        },
        30s);
    CHECK(done);
    CHECK(broken.empty());
    // The typing was caught on its way, not only at its end.
    CHECK(seen.size() > 3);
  }
}

}  // namespace zapotine::e2e
