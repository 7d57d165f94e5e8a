// What assistive technology gets from the program: each title told to screen readers once it is
// whole, and the About box worked from the keyboard.
#include <doctest/doctest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/app.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

namespace {

// A live region's change, as a screen reader hears of it, with the text the window held then.
struct Announcement {
  HWND window;
  LONG object;
  LONG child;
  std::wstring text;
};

std::vector<Announcement> gAnnouncements;

void CALLBACK OnLiveRegionChanged(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                                  DWORD) {
  wchar_t text[4096];
  const int length = window == nullptr ? 0 : InternalGetWindowText(window, text, 4096);
  gAnnouncements.push_back(
      {window, object, child, std::wstring(text, static_cast<std::size_t>(std::max(0, length)))});
}

// Listens to live regions in every process, from outside them, the way a screen reader does. The
// events come as messages to this thread: wait with PumpUntil.
class Listener {
 public:
  Listener()
      : hook_(SetWinEventHook(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED,
                              nullptr, &OnLiveRegionChanged, 0, 0, WINEVENT_OUTOFCONTEXT)) {
    gAnnouncements.clear();
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener() {
    if (hook_ != nullptr) {
      UnhookWinEvent(hook_);
    }
  }

  bool Listening() const { return hook_ != nullptr; }

  // What was heard from `window`.
  static std::vector<Announcement> From(HWND window) {
    std::vector<Announcement> heard;
    for (const Announcement& announcement : gAnnouncements) {
      if (announcement.window == window) {
        heard.push_back(announcement);
      }
    }
    return heard;
  }

 private:
  HWINEVENTHOOK hook_;
};

void Pump() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageW(&message);
  }
}

template <typename Condition>
bool PumpUntil(Condition condition, Milliseconds timeout = kPatience) {
  return WaitFor(
      [&] {
        Pump();
        return condition();
      },
      timeout);
}

// Long enough to press "Un autre..." while it types; none the start of another.
const Films kLongFilms{{RepeatedTitle("Les Parapluies de Cherbourg, ", 150),
                        RepeatedTitle("La Grande Vadrouille ", 160)}};

// Waits for what might still come, then checks that `label` was heard `count` times, each time
// holding a whole entry.
void CheckHeard(const App& app, const std::vector<std::wstring>& entries, std::size_t count) {
  PumpUntil([] { return false; }, 500ms);
  const std::vector<Announcement> heard = Listener::From(app.Label());
  REQUIRE(heard.size() == count);
  for (const Announcement& announcement : heard) {
    CHECK(announcement.object == OBJID_CLIENT);
    CHECK(announcement.child == CHILDID_SELF);
    CHECK(std::find(entries.begin(), entries.end(), announcement.text) != entries.end());
  }
  CHECK(heard.back().text == app.LabelText());
}

}  // namespace

TEST_SUITE("accessibility") {
  TEST_CASE("each title is told to screen readers once it is whole; an abandoned one never") {
    const Listener listener;
    REQUIRE(listener.Listening());
    Remembered run(kLongFilms);
    REQUIRE(PumpUntil([&] { return run.app->RevealDone(run.entries); }));
    CheckHeard(*run.app, run.entries, 1);

    // Pressed again mid-reveal, the title being typed is left unfinished.
    PostClick(run.app->Button());
    REQUIRE(PumpUntil([&] { return run.app->Typing(100) && run.app->LabelText().size() > 20; }));
    const std::size_t typed = run.app->LabelText().size();
    PostClick(run.app->Button());
    REQUIRE(PumpUntil([&] { return run.app->LabelText().size() < typed; }));
    REQUIRE(PumpUntil([&] { return run.app->RevealDone(run.entries); }));
    CheckHeard(*run.app, run.entries, 2);
  }

  TEST_CASE("with animations off, each title comes whole and is still told once") {
    const AnimationsOff off;
    const Listener listener;
    REQUIRE(listener.Listening());
    Remembered run(kFrenchFilms);
    // Every text the label is seen to hold while the titles come: nothing, or a whole entry.
    std::vector<std::wstring> seen;
    const auto look = [&] {
      const std::wstring text = run.app->LabelText();
      if (seen.empty() || seen.back() != text) {
        seen.push_back(text);
      }
    };
    REQUIRE(PumpUntil([&] {
      look();
      return run.app->RevealDone(run.entries);
    }));
    CheckHeard(*run.app, run.entries, 1);

    for (std::size_t presses = 1; presses <= 3; ++presses) {
      PostClick(run.app->Button());
      REQUIRE(PumpUntil([&] {
        look();
        return Listener::From(run.app->Label()).size() > presses;
      }));
      CHECK(run.app->RevealDone(run.entries));
      CheckHeard(*run.app, run.entries, presses + 1);
    }
    for (const std::wstring& text : seen) {
      CAPTURE(Utf8FromWide(text));
      CHECK((text.empty() ||
             std::find(run.entries.begin(), run.entries.end(), text) != run.entries.end()));
    }
  }

  TEST_CASE("the About box from the keyboard: OK has the focus; Escape or Enter closes it") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    const std::wstring shown = run.app->LabelText();
    REQUIRE(run.app->Choose(MenuCommand::About));
    const HWND about = WaitTopWindow(run.app->pid(), L"ZapotineAbout", L"A propos...");
    REQUIRE(about != nullptr);
    const HWND ok = DescendantWithId(about, IDOK);
    REQUIRE(ok != nullptr);
    const DWORD thread = GetWindowThreadProcessId(about, nullptr);
    CHECK(WaitFor([&] {
      GUITHREADINFO info{};
      info.cbSize = sizeof info;
      return GetGUIThreadInfo(thread, &info) && info.hwndFocus == ok;
    }));
    // The keys go where a person's would: to the box, which is in front.
    REQUIRE(WaitFor([&] { return GetForegroundWindow() == about; }));

    SUBCASE("Escape, as in any box") {
      PressKeys({VK_ESCAPE});
    }
    SUBCASE("Enter") {
      PressKeys({VK_RETURN});
    }
    CHECK(WaitFor([&] { return !IsWindowVisible(about); }, 2s));
    CHECK(WaitFor([&] { return IsWindowEnabled(run.app->MainWindow()); }));
    CHECK(LabelStays(*run.app, shown));
    CHECK(run.app->process().Running());
  }
}

}  // namespace zapotine::e2e
