// Start-up timer: launches window programs in turn and measures, for each launch, the time from
// process creation to the first text a user can see in a label: a "Static" control holding a
// non-empty text inside a visible top-level window of that process (message boxes aside).
//
//   zapotine_startup_timer [--runs=N] [--warmup=N] [--pause-ms=N] [--timeout-ms=N] [--poll]
//                          NAME=PROGRAM.exe [NAME=PROGRAM.exe ...]
//
// The programs take turns (A B A B ...), so a slow spell of the machine weighs on each alike;
// the warm-up rounds are left out of the figures. Each program runs in its own folder and is
// closed (WM_CLOSE, then ended) once its text has shown. Output, one line each:
//   launch NAME ROUND MS HOW WITHIN "TEXT"   HOW: "event", "watch" or "look" (see Found below);
//                                            the text came in the last WITHIN ms
//   summary NAME median MS min MS max MS runs N
// Exit code 0, or 1 when a launch failed (no text within the time-out, the program exited).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ui/win/handles.h"

namespace zapotine::bench {

namespace {

using win::FileHandle;

struct Program {
  std::wstring name;
  std::wstring path;
  std::wstring folder;
};

struct Options {
  int runs = 15;
  int warmup = 3;
  DWORD pauseMs = 300;
  DWORD timeoutMs = 10000;
  // Look at every window of the program every millisecond, instead of waiting for the system to
  // tell that a window was shown and then watching its labels only.
  bool poll = false;
  std::vector<Program> programs;
};

// How a text was found, which tells how late the figure can be: right after an event that
// woke the timer, or while watching the labels every millisecond (both within about 1 ms); or
// in a look made while no label was known yet, up to 20 ms late.
enum class Found { AfterEvent, Watching, Looking };

const char* NameOf(Found how) {
  switch (how) {
    case Found::AfterEvent:
      return "event";
    case Found::Watching:
      return "watch";
    case Found::Looking:
      return "look";
  }
  return "?";
}

struct Launch {
  double ms = 0;
  // Since the look before, which saw no text yet: the text came within that time.
  double uncertaintyMs = 0;
  Found how = Found::Looking;
  std::wstring text;
};

std::string Utf8(std::wstring_view text) {
  if (text.empty()) {
    return {};
  }
  const int size = static_cast<int>(text.size());
  std::string bytes(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), size,
                                                                 nullptr, 0, nullptr, nullptr)),
                    '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), static_cast<int>(bytes.size()),
                      nullptr, nullptr);
  return bytes;
}

[[noreturn]] void Fail(const std::wstring& message) {
  throw std::runtime_error(Utf8(message));
}

class Stopwatch {
 public:
  Stopwatch() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    frequency_ = static_cast<double>(frequency.QuadPart);
    QueryPerformanceCounter(&start_);
  }
  double ElapsedMs() const {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start_.QuadPart) * 1000.0 / frequency_;
  }

 private:
  double frequency_ = 1;
  LARGE_INTEGER start_{};
};

// --- Finding the text ---------------------------------------------------------------------

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return name;
}

// A look at the program's windows: its shown top-level window and the labels inside.
struct Sighting {
  DWORD pid = 0;
  HWND window = nullptr;
  std::vector<HWND> labels;
};

BOOL CALLBACK CollectLabel(HWND child, LPARAM context) {
  // IsWindowVisible also asks about every parent up to the top-level window.
  if (IsWindowVisible(child) &&
      CompareStringOrdinal(ClassOf(child).c_str(), -1, L"Static", -1, TRUE) == CSTR_EQUAL) {
    reinterpret_cast<Sighting*>(context)->labels.push_back(child);
  }
  return TRUE;
}

BOOL CALLBACK CollectShownWindow(HWND window, LPARAM context) {
  auto& sighting = *reinterpret_cast<Sighting*>(context);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // A message box's text is no label: a program that starts on an error has not started.
  if (pid != sighting.pid || !IsWindowVisible(window) || ClassOf(window) == L"#32770") {
    return TRUE;
  }
  if (sighting.window == nullptr) {
    sighting.window = window;
  }
  EnumChildWindows(window, &CollectLabel, context);
  return TRUE;
}

Sighting LookAt(DWORD pid) {
  Sighting sighting;
  sighting.pid = pid;
  EnumWindows(&CollectShownWindow, reinterpret_cast<LPARAM>(&sighting));
  return sighting;
}

// The first text among `labels`, read from what each window keeps, without sending it a
// message: a busy program cannot delay the reading, and the reading does not disturb it.
std::wstring FirstText(const std::vector<HWND>& labels) {
  for (const HWND label : labels) {
    wchar_t text[256] = {};
    const int length = InternalGetWindowText(label, text, static_cast<int>(std::size(text)));
    if (length > 0) {
      return std::wstring(text, static_cast<std::size_t>(length));
    }
  }
  return {};
}

// An out-of-context WinEvent callback carries no context of its own; it runs on this thread,
// inside the message pump below, and only raises this flag.
bool windowChanged = false;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
  windowChanged = true;
}

void UnhookEvents(HWINEVENTHOOK hook) {
  UnhookWinEvent(hook);
}
using EventHook = win::Owned<HWINEVENTHOOK, UnhookEvents>;

// Dispatches what is queued (the WinEvent callbacks come this way); true when one arrived.
bool PumpMessages() {
  windowChanged = false;
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageW(&message);
  }
  return windowChanged;
}

// --- Launching ----------------------------------------------------------------------------

void CloseProgram(HANDLE process, DWORD pid, HWND window) {
  if (window != nullptr) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process, 5000) == WAIT_OBJECT_0) {
      return;
    }
  }
  std::fprintf(stderr, "startup timer: process %lu did not close, ending it\n", pid);
  TerminateProcess(process, 99);
  WaitForSingleObject(process, 5000);
}

// How often the timer looks while it knows no label (a window shown raises an event that wakes
// it at once), and once it watches the labels of the shown window for their first text.
constexpr DWORD kLookForWindowMs = 20;
constexpr DWORD kWatchLabelsMs = 1;

Launch TimeLaunch(const Program& program, const Options& options) {
  std::wstring commandLine = L"\"" + program.path + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};

  const Stopwatch clock;
  // Suspended, so the hook is in place before the program's first window exists.
  if (!CreateProcessW(program.path.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                      CREATE_SUSPENDED, nullptr, program.folder.c_str(), &startup, &info)) {
    Fail(L"cannot start " + program.path + L", error " + std::to_wstring(GetLastError()));
  }
  const FileHandle process(info.hProcess);
  const FileHandle thread(info.hThread);
  // EVENT_OBJECT_SHOW to EVENT_OBJECT_NAMECHANGE: a window shown, a text set (where the
  // system reports it: Wine does not for a Static control), and the few events between them,
  // of that process only.
  const EventHook hook(options.poll ? nullptr
                                    : SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_NAMECHANGE,
                                                      nullptr, &OnWinEvent, info.dwProcessId, 0,
                                                      WINEVENT_OUTOFCONTEXT));
  if (!options.poll && !hook) {
    TerminateProcess(process.get(), 98);
    Fail(L"SetWinEventHook failed, error " + std::to_wstring(GetLastError()));
  }
  ResumeThread(thread.get());

  Sighting seen;
  double lookedBeforeMs = 0;
  const HANDLE waitFor[] = {process.get()};
  for (;;) {
    const bool watching = options.poll || !seen.labels.empty();
    const DWORD woke =
        MsgWaitForMultipleObjects(1, waitFor, FALSE, watching ? kWatchLabelsMs : kLookForWindowMs,
                                  QS_ALLINPUT | QS_ALLPOSTMESSAGE);
    if (woke == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process.get(), &code);
      Fail(program.name + L" exited with code " + std::to_wstring(code) +
           L" before showing a text");
    }
    const bool changed = PumpMessages();
    // The whole look costs the system more: only when something changed, or nothing is known.
    const bool lookAgain = options.poll || changed || seen.labels.empty();
    if (lookAgain) {
      seen = LookAt(info.dwProcessId);
    }
    const std::wstring text = FirstText(seen.labels);
    const double ms = clock.ElapsedMs();
    if (!text.empty()) {
      CloseProgram(process.get(), info.dwProcessId, seen.window);
      const Found how = changed ? Found::AfterEvent : watching ? Found::Watching : Found::Looking;
      return {ms, ms - lookedBeforeMs, how, text};
    }
    lookedBeforeMs = ms;
    if (ms > options.timeoutMs) {
      TerminateProcess(process.get(), 97);
      Fail(program.name + L" showed no text within " + std::to_wstring(options.timeoutMs) + L" ms");
    }
  }
}

// --- Figures ------------------------------------------------------------------------------

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PrintSummary(const Program& program, const std::vector<double>& times) {
  const auto [least, most] = std::minmax_element(times.begin(), times.end());
  std::printf("summary %s median %.1f min %.1f max %.1f runs %zu\n", Utf8(program.name).c_str(),
              Median(times), *least, *most, times.size());
}

// --- Command line -------------------------------------------------------------------------

std::optional<std::wstring_view> ValueOf(std::wstring_view argument, std::wstring_view option) {
  if (!argument.starts_with(option) || argument.size() == option.size() ||
      argument[option.size()] != L'=') {
    return std::nullopt;
  }
  return argument.substr(option.size() + 1);
}

unsigned long Number(std::wstring_view text) {
  const std::wstring copy(text);
  wchar_t* end = nullptr;
  const unsigned long value = std::wcstoul(copy.c_str(), &end, 10);
  if (copy.empty() || *end != L'\0') {
    Fail(L"not a number: " + copy);
  }
  return value;
}

// NAME=PROGRAM.exe: the program runs in its own folder, where it finds its files.
Program ProgramOf(std::wstring_view argument) {
  const std::size_t equals = argument.find(L'=');
  if (equals == 0 || equals == std::wstring_view::npos || equals + 1 == argument.size()) {
    Fail(L"expected NAME=PROGRAM.exe, got " + std::wstring(argument));
  }
  Program program{std::wstring(argument.substr(0, equals)), {}, {}};
  const std::wstring given(argument.substr(equals + 1));
  const DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  program.path.resize(size);
  wchar_t* filePart = nullptr;
  const DWORD length = GetFullPathNameW(given.c_str(), size, program.path.data(), &filePart);
  if (length == 0 || length >= size || filePart == nullptr) {
    Fail(L"bad program path " + given);
  }
  program.folder.assign(program.path.data(), filePart);
  program.path.resize(length);
  return program;
}

Options ParseOptions(int argc, wchar_t** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view argument = argv[i];
    if (const auto runs = ValueOf(argument, L"--runs")) {
      options.runs = static_cast<int>(Number(*runs));
    } else if (const auto warmup = ValueOf(argument, L"--warmup")) {
      options.warmup = static_cast<int>(Number(*warmup));
    } else if (const auto pause = ValueOf(argument, L"--pause-ms")) {
      options.pauseMs = static_cast<DWORD>(Number(*pause));
    } else if (const auto timeout = ValueOf(argument, L"--timeout-ms")) {
      options.timeoutMs = static_cast<DWORD>(Number(*timeout));
    } else if (argument == L"--poll") {
      options.poll = true;
    } else if (argument.starts_with(L"--")) {
      Fail(L"unknown option " + std::wstring(argument));
    } else {
      options.programs.push_back(ProgramOf(argument));
    }
  }
  if (options.programs.empty() || options.runs < 1) {
    Fail(
        L"usage: zapotine_startup_timer [--runs=N] [--warmup=N] [--pause-ms=N] "
        L"[--timeout-ms=N] [--poll] NAME=PROGRAM.exe [NAME=PROGRAM.exe ...]");
  }
  return options;
}

void Run(const Options& options) {
  std::vector<std::vector<double>> times(options.programs.size());
  for (int round = -options.warmup; round < options.runs; ++round) {
    for (std::size_t i = 0; i < options.programs.size(); ++i) {
      const Program& program = options.programs[i];
      const Launch launch = TimeLaunch(program, options);
      std::printf("launch %s %d %.1f %s %.1f \"%s\"\n", Utf8(program.name).c_str(), round,
                  launch.ms, NameOf(launch.how), launch.uncertaintyMs, Utf8(launch.text).c_str());
      std::fflush(stdout);
      if (round >= 0) {
        times[i].push_back(launch.ms);
      }
      // Lets the system finish with the closed program before the next one starts.
      Sleep(options.pauseMs);
    }
  }
  for (std::size_t i = 0; i < options.programs.size(); ++i) {
    PrintSummary(options.programs[i], times[i]);
  }
}

}  // namespace

}  // namespace zapotine::bench

int wmain(int argc, wchar_t** argv) {
  try {
    zapotine::bench::Run(zapotine::bench::ParseOptions(argc, argv));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "startup timer: %s\n", error.what());
    return 1;
  }
}
