// Start-up timer: launches window programs in turn and measures, for each launch, the time from
// process creation to the first text a user can see in a label: a "Static" control holding a
// non-empty text inside a visible top-level window of the program's first thread (message
// boxes aside).
//
//   zapotine_startup_timer [--runs=N] [--warmup=N] [--pause-ms=N] [--timeout-ms=N]
//                          [--look-every-ms=N (1)] [--sounds-off=NAME ...]
//                          NAME=PROGRAM.exe [NAME=PROGRAM.exe ...]
//
// With --sounds-off, each launch of a program so named starts with Zapotine's sounds switched off
// in the registry, and each launch of the others with them on: the same program can be measured
// both ways, in the same turns.
//
// The programs take turns (A B A B ...), so a slow spell of the machine weighs on each alike;
// the warm-up rounds are left out of the figures. Each program runs in its own folder and is
// closed (WM_CLOSE, then ended) once its text has shown. Output, one line each:
//   launch NAME ROUND MS WITHIN "TEXT"   the text came in the last WITHIN ms (since the look
//                                        before, which saw none)
//   summary NAME median MS min MS max MS runs N
// Exit code 0, or 1 when a launch failed (no text within the time-out, the program exited).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/win/handles.h"
#include "ui/win/registry_store.h"
#include "ui/win/text.h"

namespace zapotine::bench {

namespace {

using win::KernelHandle;

struct Program {
  std::wstring name;
  std::wstring path;
  std::wstring folder;
  bool soundsOff = false;
};

struct Options {
  int runs = 15;
  int warmup = 3;
  DWORD pauseMs = 300;
  DWORD timeoutMs = 10000;
  DWORD lookEveryMs = 1;
  std::vector<Program> programs;
  // Whether the sounds' switch is set before each launch.
  bool switchesSounds = false;
};

struct Launch {
  double ms = 0;
  // Since the look before, which saw no text yet: the text came within that time.
  double uncertaintyMs = 0;
  std::wstring text;
};

[[noreturn]] void Fail(const std::wstring& message) {
  throw std::runtime_error(win::Utf8FromWide(message));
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

// The program's windows as the timer learns them. A window's class never changes and a label
// stays in its window, so each is asked once: every look then costs the system a few requests
// only, and the timer can look every millisecond without slowing the program it measures.
class ProgramWindows {
 public:
  explicit ProgramWindows(DWORD threadId) : threadId_(threadId) {}

  // The first text in a label of a visible window, and that window; no text when none shows.
  std::pair<HWND, std::wstring> ShownText() {
    std::vector<HWND> windows;
    // The program's first thread, where a program like these makes its windows: asking for one
    // thread's windows costs far less than going through every window of the desktop.
    EnumThreadWindows(threadId_, &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    for (const HWND window : windows) {
      if (!IsWindowVisible(window) || !IsCandidate(window)) {
        continue;
      }
      for (const HWND label : LabelsOf(window)) {
        std::wstring text = KeptText(label);
        if (!text.empty() && IsWindowVisible(label)) {
          return {window, std::move(text)};
        }
      }
    }
    return {};
  }

 private:
  static BOOL CALLBACK CollectWindow(HWND window, LPARAM windows) {
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
  }

  static BOOL CALLBACK CollectLabel(HWND child, LPARAM labels) {
    if (CompareStringOrdinal(ClassOf(child).c_str(), -1, L"Static", -1, TRUE) == CSTR_EQUAL) {
      reinterpret_cast<std::vector<HWND>*>(labels)->push_back(child);
    }
    return TRUE;
  }

  // A message box's text is no label: a program that starts on an error has not started.
  bool IsCandidate(HWND window) {
    const auto known = candidates_.find(window);
    if (known != candidates_.end()) {
      return known->second;
    }
    return candidates_[window] = ClassOf(window) != L"#32770";
  }

  // Its labels, asked for once it is visible, by when a program has made its controls.
  const std::vector<HWND>& LabelsOf(HWND window) {
    std::vector<HWND>& labels = labels_[window];
    if (labels.empty()) {
      EnumChildWindows(window, &CollectLabel, reinterpret_cast<LPARAM>(&labels));
    }
    return labels;
  }

  // The text the window keeps, read without sending it a message: a busy program cannot delay
  // the reading, and the reading does not disturb it.
  static std::wstring KeptText(HWND window) {
    wchar_t text[256] = {};
    const int length = InternalGetWindowText(window, text, static_cast<int>(std::size(text)));
    return std::wstring(text, static_cast<std::size_t>(std::max(length, 0)));
  }

  DWORD threadId_;
  std::map<HWND, bool> candidates_;
  std::map<HWND, std::vector<HWND>> labels_;
};

// --- Launching ----------------------------------------------------------------------------

void CloseProgram(HANDLE process, DWORD pid, HWND window) {
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process, 5000) == WAIT_OBJECT_0) {
    return;
  }
  std::fprintf(stderr, "startup timer: process %lu did not close, ending it\n", pid);
  TerminateProcess(process, 99);
  WaitForSingleObject(process, 5000);
}

Launch TimeLaunch(const Program& program, const Options& options) {
  if (options.switchesSounds) {
    win::RegistryStore settings;
    if (!settings.WriteSoundsSwitch(program.soundsOff ? 0 : 1)) {
      Fail(L"cannot switch the sounds for " + program.name);
    }
  }
  std::wstring commandLine = L"\"" + program.path + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};

  const Stopwatch clock;
  if (!CreateProcessW(program.path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      program.folder.c_str(), &startup, &info)) {
    Fail(L"cannot start " + program.path + L", error " + std::to_wstring(GetLastError()));
  }
  const KernelHandle process(info.hProcess);
  const KernelHandle thread(info.hThread);

  // No WinEvent tells of this moment under Wine 8.0: a hook for EVENT_OBJECT_SHOW to
  // EVENT_OBJECT_NAMECHANGE out of context got focus changes only, no window shown and no
  // Static control's new text. So the timer looks, every millisecond.
  ProgramWindows windows(info.dwThreadId);
  double lookedBeforeMs = 0;
  for (;;) {
    if (WaitForSingleObject(process.get(), options.lookEveryMs) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process.get(), &code);
      Fail(program.name + L" exited with code " + std::to_wstring(code) +
           L" before showing a text");
    }
    const auto [window, text] = windows.ShownText();
    const double ms = clock.ElapsedMs();
    if (!text.empty()) {
      CloseProgram(process.get(), info.dwProcessId, window);
      return {ms, ms - lookedBeforeMs, text};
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
  std::printf("summary %s median %.1f min %.1f max %.1f runs %zu\n",
              win::Utf8FromWide(program.name).c_str(), Median(times), *least, *most, times.size());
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
  std::vector<std::wstring> soundsOff;
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view argument = argv[i];
    if (const auto runs = ValueOf(argument, L"--runs")) {
      options.runs = static_cast<int>(Number(*runs));
    } else if (const auto warmup = ValueOf(argument, L"--warmup")) {
      options.warmup = static_cast<int>(Number(*warmup));
    } else if (const auto pause = ValueOf(argument, L"--pause-ms")) {
      options.pauseMs = static_cast<DWORD>(Number(*pause));
    } else if (const auto every = ValueOf(argument, L"--look-every-ms")) {
      options.lookEveryMs = static_cast<DWORD>(Number(*every));
    } else if (const auto timeout = ValueOf(argument, L"--timeout-ms")) {
      options.timeoutMs = static_cast<DWORD>(Number(*timeout));
    } else if (const auto name = ValueOf(argument, L"--sounds-off")) {
      soundsOff.emplace_back(*name);
    } else if (argument.starts_with(L"--")) {
      Fail(L"unknown option " + std::wstring(argument));
    } else {
      options.programs.push_back(ProgramOf(argument));
    }
  }
  if (options.programs.empty() || options.runs < 1) {
    Fail(
        L"usage: zapotine_startup_timer [--runs=N] [--warmup=N] [--pause-ms=N] "
        L"[--timeout-ms=N] [--look-every-ms=N] [--sounds-off=NAME ...] NAME=PROGRAM.exe "
        L"[NAME=PROGRAM.exe ...]");
  }
  for (const std::wstring& name : soundsOff) {
    const auto named = std::find_if(options.programs.begin(), options.programs.end(),
                                    [&](const Program& program) { return program.name == name; });
    if (named == options.programs.end()) {
      Fail(L"--sounds-off names no program: " + name);
    }
    named->soundsOff = true;
    options.switchesSounds = true;
  }
  return options;
}

void Run(const Options& options) {
  std::vector<std::vector<double>> times(options.programs.size());
  for (int round = -options.warmup; round < options.runs; ++round) {
    for (std::size_t i = 0; i < options.programs.size(); ++i) {
      const Program& program = options.programs[i];
      const Launch launch = TimeLaunch(program, options);
      std::printf("launch %s %d %.1f %.1f \"%s\"\n", win::Utf8FromWide(program.name).c_str(), round,
                  launch.ms, launch.uncertaintyMs, win::Utf8FromWide(launch.text).c_str());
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
