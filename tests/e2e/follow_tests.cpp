// The list follows its data file: saved by an editor, rewritten, replaced or made anew by another
// program while Zapotine runs, it is read again by itself, and nothing else happens. The files
// are changed from this Windows process: the system tells the program only of changes made
// through it.
#include <doctest/doctest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/app.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

namespace {

namespace fs = std::filesystem;

// How soon after the last change the next "Un autre..." draws from the new list.
constexpr Milliseconds kFollowBound = 1000ms;

// Long enough to be typed for seconds: the file changes while one of them is typed.
const Films kLongFilms{{RepeatedTitle("Le Charme discret de la bourgeoisie ", 400),
                        RepeatedTitle("Les Parapluies de Cherbourg ", 400)}};
// All new: a title drawn from them proves the file was read again.
const Films kNewFilms{{"Playtime", "Jour de f\xEAte", "Mon oncle", "Trafic", "Parade"}};

win::KernelHandle CreateForWriting(const fs::path& file, DWORD creation, DWORD share) {
  const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, share, nullptr, creation,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  REQUIRE(handle != INVALID_HANDLE_VALUE);
  return win::KernelHandle(handle);
}

void WriteAll(HANDLE file, std::string_view bytes) {
  DWORD written = 0;
  REQUIRE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  REQUIRE(written == bytes.size());
}

// An editor saving in place: the file emptied and written again, through the same name.
void SaveInPlace(const fs::path& file, std::string_view bytes) {
  const win::KernelHandle handle =
      CreateForWriting(file, TRUNCATE_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE);
  WriteAll(handle.get(), bytes);
}

// Another program rewriting it, a piece at a time, with pauses between.
void RewriteInPieces(const fs::path& file, std::string_view bytes) {
  const win::KernelHandle handle = CreateForWriting(file, CREATE_ALWAYS, FILE_SHARE_READ);
  const std::size_t piece = bytes.size() / 3 + 1;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    WriteAll(handle.get(), bytes.substr(at, piece));
    FlushFileBuffers(handle.get());
    Sleep(120);
  }
}

// A sync client: a new file beside it, renamed over it.
void ReplaceByRename(const fs::path& file, std::string_view bytes) {
  const fs::path replacement = fs::path(file).replace_extension(L".sync-tmp");
  {
    const win::KernelHandle handle = CreateForWriting(replacement, CREATE_NEW, 0);
    WriteAll(handle.get(), bytes);
  }
  REQUIRE(MoveFileExW(replacement.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING));
}

// Deleted, then made anew under the same name a moment later.
void DeleteThenCreate(const fs::path& file, std::string_view bytes) {
  REQUIRE(DeleteFileW(file.c_str()));
  Sleep(150);
  const win::KernelHandle handle = CreateForWriting(file, CREATE_NEW, FILE_SHARE_READ);
  WriteAll(handle.get(), bytes);
}

bool ShowsABox(const App& app) {
  return FindTopWindow(app.pid(), L"#32770", true) != nullptr;
}

// During `period`, the label only ever goes on typing one of `entries`: never cleared, never
// another title; and no box comes up.
bool GoesOnTyping(const App& app, const std::vector<std::wstring>& entries, Milliseconds period) {
  std::size_t shown = 0;
  return HoldsFor(
      [&] {
        const std::wstring text = app.LabelText();
        const bool prefix = std::any_of(entries.begin(), entries.end(),
                                        [&](const auto& entry) { return entry.starts_with(text); });
        const bool growing = text.size() >= shown;
        shown = text.size();
        return prefix && growing && !ShowsABox(app);
      },
      period);
}

// "Un autre..." pressed, the title it types out, once it is done: one of `entries`, or the label
// in brackets. Within a round the title never comes back, so the label's change is the new one.
std::wstring PressForAnother(const App& app, const std::vector<std::wstring>& entries) {
  const std::wstring before = app.LabelText();
  PostClick(app.Button());
  if (!WaitFor([&] { return app.LabelText() != before && app.RevealDone(entries); }, 5s)) {
    return L"<" + app.LabelText() + L">";
  }
  return app.LabelText();
}

bool Holds(const std::vector<std::wstring>& entries, const std::wstring& title) {
  return std::find(entries.begin(), entries.end(), title) != entries.end();
}

// A run whose data file changes while its first title is typed.
struct Followed : Remembered {
  Followed() : Remembered(kLongFilms) {
    REQUIRE(WaitFor([&] { return !app->LabelText().empty(); }));
    // The name is remembered at start-up; a follow must not write it again.
    DeleteAppKey();
  }
};

}  // namespace

TEST_SUITE("the list follows its file") {
  TEST_CASE("saved four ways while a title is typed: read again at once, and nothing else") {
    const std::function<void(const fs::path&, std::string_view)> ways[] = {
        SaveInPlace, RewriteInPieces, ReplaceByRename, DeleteThenCreate};
    const char* names[] = {"an editor saving in place", "another program rewriting it",
                           "a sync client replacing it by a rename", "deleted, then made anew"};
    for (std::size_t way = 0; way < std::size(ways); ++way) {
      const std::string name = names[way];
      CAPTURE(name);
      Followed run;
      ways[way](run.data, kNewFilms.Bytes());
      CHECK(GoesOnTyping(*run.app, run.entries, kFollowBound));
      const std::vector<std::wstring> newEntries = kNewFilms.Wide();
      const std::wstring next = PressForAnother(*run.app, newEntries);
      CHECK(Utf8FromWide(next) != "");
      CHECK(Holds(newEntries, next));
      CHECK_FALSE(ShowsABox(*run.app));
      CHECK_FALSE(ReadStoredDataFileName().has_value());
    }
  }

  TEST_CASE("deleted, then a new file a moment later: the old list until the new file comes") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    REQUIRE(DeleteFileW(run.data.c_str()));
    // Missing, the file changes nothing and shows nothing.
    CHECK(LabelStays(*run.app, run.app->LabelText(), 1200ms));
    CHECK_FALSE(ShowsABox(*run.app));
    const std::wstring fromOld = PressForAnother(*run.app, run.entries);
    CHECK(Holds(run.entries, fromOld));
    CHECK_FALSE(ShowsABox(*run.app));

    const win::KernelHandle handle = CreateForWriting(run.data, CREATE_NEW, FILE_SHARE_READ);
    WriteAll(handle.get(), kNewFilms.Bytes());
    CHECK(LabelStays(*run.app, fromOld, kFollowBound));
    const std::vector<std::wstring> newEntries = kNewFilms.Wide();
    const std::wstring next = PressForAnother(*run.app, newEntries);
    CHECK(Holds(newEntries, next));
    CHECK_FALSE(ShowsABox(*run.app));
  }

  TEST_CASE("held for a moment without sharing: nothing shows, and its new content comes after") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    {
      const win::KernelHandle held = CreateForWriting(run.data, TRUNCATE_EXISTING, 0);
      WriteAll(held.get(), kNewFilms.Bytes());
      FlushFileBuffers(held.get());
      // The program looks while it is held, and cannot read it.
      CHECK(LabelStays(*run.app, run.app->LabelText(), 1000ms));
      CHECK_FALSE(ShowsABox(*run.app));
      const std::wstring fromOld = PressForAnother(*run.app, run.entries);
      CHECK(Holds(run.entries, fromOld));
      CHECK_FALSE(ShowsABox(*run.app));
    }
    // Let go: the file is taken at the program's next look, with no change to tell of it.
    const std::vector<std::wstring> newEntries = kNewFilms.Wide();
    std::vector<std::wstring> either = run.entries;
    either.insert(either.end(), newEntries.begin(), newEntries.end());
    CHECK(WaitFor(
        [&] {
          Sleep(500);
          return Holds(newEntries, PressForAnother(*run.app, either));
        },
        kPatience));
    CHECK_FALSE(ShowsABox(*run.app));
  }

  TEST_CASE("the title in the file that is read again is shown no more this round") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    const std::wstring first = run.app->LabelText();
    // The same five titles and one new, in another order: the new one and the four not shown
    // come next, the one shown does not.
    Films moved = kFrenchFilms;
    std::reverse(moved.entries.begin(), moved.entries.end());
    moved.entries.push_back("Playtime");
    SaveInPlace(run.data, moved.Bytes());
    CHECK(LabelStays(*run.app, first, kFollowBound));
    std::vector<std::wstring> next;
    const std::vector<std::wstring> all = moved.Wide();
    for (int press = 0; press < 5; ++press) {
      next.push_back(PressForAnother(*run.app, all));
    }
    CHECK(std::find(next.begin(), next.end(), first) == next.end());
    CHECK(std::find(next.begin(), next.end(), L"Playtime") != next.end());
    std::sort(next.begin(), next.end());
    CHECK(std::adjacent_find(next.begin(), next.end()) == next.end());
  }
}

}  // namespace zapotine::e2e

namespace zapotine::e2e {

namespace {

// The threads of the Linux process that runs `app` under Wine, as /proc shows them through the
// Z: drive: found by the program's path in its command line, which Wine sets to the Windows one.
std::vector<fs::path> UnixThreadsOf(const fs::path& program) {
  const std::string wanted = Utf8FromWide(WindowsPathOf(program.wstring()));
  std::vector<fs::path> threads;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(L"Z:\\proc", error)) {
    const std::wstring name = entry.path().filename().wstring();
    if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos) {
      continue;
    }
    std::ifstream in(entry.path() / L"cmdline", std::ios::binary);
    const std::string commandLine((std::istreambuf_iterator<char>(in)), {});
    if (commandLine.find(wanted) == std::string::npos) {
      continue;
    }
    for (const auto& task : fs::directory_iterator(entry.path() / L"task", error)) {
      threads.push_back(task.path());
    }
  }
  return threads;
}

// How many times each thread was switched to, so far: each wake-up is one.
std::map<fs::path, std::uint64_t> WakeUps(const std::vector<fs::path>& threads) {
  std::map<fs::path, std::uint64_t> counts;
  for (const fs::path& thread : threads) {
    std::ifstream in(thread / L"status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.starts_with("voluntary_ctxt_switches:") ||
          line.starts_with("nonvoluntary_ctxt_switches:")) {
        counts[thread] += std::stoull(line.substr(line.find(':') + 1));
      }
    }
  }
  return counts;
}

// The wake-ups since `before` of the threads there now: a thread started since counts whole, one
// that ended is not counted.
std::uint64_t WakeUpsSince(const std::map<fs::path, std::uint64_t>& before,
                           const std::vector<fs::path>& threads) {
  std::uint64_t total = 0;
  for (const auto& [thread, count] : WakeUps(threads)) {
    const auto found = before.find(thread);
    total += count - (found == before.end() ? 0 : std::min(found->second, count));
  }
  return total;
}

}  // namespace

TEST_SUITE("the list follows its file") {
  TEST_CASE("watching costs nothing while nothing changes: a finished title, then 10 s asleep") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    // The sounds' last play and the accessibility services' start settle first.
    Sleep(2000);
    // A person's mouse rests elsewhere: the button follows the mouse over it. Put back after, where
    // the next cases expect it.
    const POINT cursor = CursorPosition();
    MoveCursorTo({5, 5});
    Sleep(2000);
    const std::map<fs::path, std::uint64_t> before = WakeUps(UnixThreadsOf(gProgram));
    REQUIRE_FALSE(before.empty());
    Sleep(10000);
    const std::vector<fs::path> threads = UnixThreadsOf(gProgram);
    const std::uint64_t wakeUps = WakeUpsSince(before, threads);
    MESSAGE(threads.size(), " threads woke ", wakeUps, " times in 10 s");
    if (wakeUps != 0) {
      // Which of them, over one more second: Wine names its own threads.
      for (const fs::path& thread : threads) {
        std::ifstream in(thread / L"comm");
        std::string name;
        std::getline(in, name);
        const std::map<fs::path, std::uint64_t> start = WakeUps({thread});
        Sleep(1000);
        MESSAGE(Utf8FromWide(thread.filename().wstring()), " ", name, ": ",
                WakeUpsSince(start, {thread}), " in 1 s");
      }
    }
    CHECK(wakeUps == 0);
    MoveCursorTo(cursor);
  }
}

}  // namespace zapotine::e2e
