// Random use: the real zapotine.exe driven by a long, seeded sequence of what a person can do with
// it, and checked after every step: the program lives and answers, shows no window it should not,
// remembers the right file, and once settled its label holds a whole title of the file last
// loaded, in navy.
//   e2e_random_use --zapotine=PATH [--artifacts=FOLDER] [--actions=N] [--seed=N]
// ZAPOTINE_RANDOM_ACTIONS and ZAPOTINE_RANDOM_SEED give the same when the options do not; the
// seed defaults to the clock. The seed is printed first: the same seed and at least as many
// actions repeat the same actions (the program's own picks and the timing may differ).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tests/e2e/app.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/random_use.h"
#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

void RandomUse::Start() {
  DeleteAppKey();
  Loaded(shelf_.Write());
  SetStoredDataFileName(data_.wstring());
  const auto started = std::chrono::steady_clock::now();
  app_.emplace(gProgram, shelf_.folder());
  if (app_->WaitMainWindow() == nullptr) {
    Fail("the main window never came");
  }
  std::printf("   0 start (%s), window after %lld ms\n", shelf_.lastEncoding().c_str(),
              static_cast<long long>(std::chrono::duration_cast<Milliseconds>(
                                         std::chrono::steady_clock::now() - started)
                                         .count()));
  CheckAlive();
  WaitAlone();
  CheckSettled();
}

void RandomUse::Step(int number) {
  // A person acts on the window once it is back to itself: the last step's checks waited for
  // that already, unless something came up since.
  if (!Alone()) {
    WaitAlone();
  }
  int total = 0;
  for (const Action& action : kActions) {
    total += action.weight;
  }
  int roll = dice_.Roll(total);
  const Action* chosen = &kActions.front();
  for (const Action& action : kActions) {
    if (roll < action.weight) {
      chosen = &action;
      break;
    }
    roll -= action.weight;
  }
  // Or in the middle of a reveal, when the last step did not wait for its end.
  const bool settleAfter = dice_.Chance(60);
  std::printf("%4d %s", number, chosen->name);
  const bool wasSettled = Settled();
  const std::wstring shown = app_->LabelText();
  const bool seenAction =
      chosen->run == &RandomUse::MarkSeenByMenu || chosen->run == &RandomUse::MarkSeenByDelete ||
      chosen->run == &RandomUse::PutBackByMenu || chosen->run == &RandomUse::PutBackByCtrlZ;

  const auto started = std::chrono::steady_clock::now();
  drew_ = false;
  unchanged_ = false;
  (this->*chosen->run)();
  const bool keepsLabel = chosen->keepsLabel || unchanged_;
  if (!keepsLabel && !seenAction) {
    seenOnScreen_.reset();  // a new title, or a load
  }

  CheckAlive();
  WaitAlone();
  CheckRemembered();
  CheckTitlesKept();
  FitChoice();
  if (keepsLabel && wasSettled &&
      !HoldsFor([&] { return app_->LabelText() == shown && Settled(); }, 200ms)) {
    Fail("the label changed: it showed \"" + Utf8FromWide(shown) + "\", now \"" +
         Utf8FromWide(app_->LabelText()) + "\"");
  }
  if (settleAfter) {
    CheckSettled();
    CheckKeptByChoice();
  }
  FitTogether();
  const auto took =
      std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() - started);
  std::printf(" %s, %lld ms\n", settleAfter ? "settled" : "not waited for",
              static_cast<long long>(took.count()));
  std::fflush(stdout);
}

namespace {

std::optional<std::uint64_t> NumberOption(std::string_view argument, std::string_view name) {
  if (!argument.starts_with(name)) {
    return std::nullopt;
  }
  return std::stoull(std::string(argument.substr(name.size())));
}

std::optional<std::uint64_t> NumberFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    return std::nullopt;
  }
  return std::stoull(value);
}

}  // namespace

}  // namespace zapotine::e2e

int main(int argc, char** argv) {
  using namespace zapotine::e2e;
  std::optional<std::uint64_t> actions = NumberFromEnvironment("ZAPOTINE_RANDOM_ACTIONS");
  std::optional<std::uint64_t> seed = NumberFromEnvironment("ZAPOTINE_RANDOM_SEED");
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("--zapotine=")) {
      const std::string path(argument.substr(11));
      gProgram = WindowsPathOf(std::wstring(path.begin(), path.end()));
    } else if (argument.starts_with("--artifacts=")) {
      const std::string path(argument.substr(12));
      gArtifacts = WindowsPathOf(std::wstring(path.begin(), path.end()));
    } else if (const auto count = NumberOption(argument, "--actions=")) {
      actions = count;
    } else if (const auto number = NumberOption(argument, "--seed=")) {
      seed = number;
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (gProgram.empty() || !std::filesystem::exists(gProgram)) {
    std::fprintf(stderr,
                 "usage: e2e_random_use --zapotine=PATH [--artifacts=FOLDER] [--actions=N] "
                 "[--seed=N]\n");
    return 2;
  }
  if (!seed) {
    seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) %
           1000000000u;
  }
  const int count = static_cast<int>(actions.value_or(300));
  std::printf("random use: seed %llu, %d actions\n", static_cast<unsigned long long>(*seed), count);
  std::fflush(stdout);

  // The user's own remembered data file comes back after the run.
  const SavedDataFileName keep;
  int step = 0;
  const auto started = std::chrono::steady_clock::now();
  try {
    RandomUse run(*seed);
    run.Start();
    for (step = 1; step <= count; ++step) {
      run.Step(step);
    }
    run.Finish();
  } catch (const std::exception& error) {
    std::printf("\nFAILED at action %d: %s\n", step, error.what());
    std::printf("repeat with: scripts/random-use.sh %d %llu\n", std::max(step, 1),
                static_cast<unsigned long long>(*seed));
    if (!gArtifacts.empty()) {
      const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      Picture::OfScreen(screen).SaveBmp(gArtifacts / L"random-use-failure.bmp");
    }
    std::fflush(stdout);
    DeleteAppKey();
    return 1;
  }
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("random use: %d actions passed in %.0f s (seed %llu)\n", count, seconds,
              static_cast<unsigned long long>(*seed));
  DeleteAppKey();
  return 0;
}
