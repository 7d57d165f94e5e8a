// The tests' sound server seen from a Windows test program under Wine: stopping and restarting
// it (scripts/sound-rig.sh, a Unix program started through Wine), and recording what it plays
// with the time each recorded sample was played, on the clock of this process.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/sound/listening.h"
#include "ui/win/handles.h"

namespace zapotine::e2e {

// Microseconds on QueryPerformanceCounter, which Wine runs on the Unix monotonic clock.
using Micros = std::int64_t;
Micros NowMicros();

// The Unix path of a Windows path, through Wine; nothing outside Wine.
std::optional<std::string> UnixPathOf(const std::filesystem::path& path);

// scripts/sound-rig.sh, run to its end.
class SoundRig {
 public:
  SoundRig(std::string script, std::filesystem::path workFolder)
      : script_(std::move(script)), workFolder_(std::move(workFolder)) {}

  // Runs `sound-rig.sh arguments` and returns whether it succeeded; what it printed is in
  // Log(). A Unix program started from Wine gives no process to wait for: it leaves its exit
  // status in a file.
  bool Run(const std::string& arguments) const;
  std::string Log() const;

 private:
  std::string script_;
  std::filesystem::path workFolder_;
};

// What the sink plays, recorded into `file` from Start() on, with the time every stretch of it
// reached the file.
class Recorder {
 public:
  static constexpr int kRate = 22050;  // the sink's: scripts/wine-env.sh

  Recorder(const SoundRig& rig, std::filesystem::path file);
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder();

  // Starts recording anew (the file is replaced) and returns once samples flow.
  bool Start();
  void Stop();

  struct Stretch {
    Micros firstSample = 0;  // when its first sample was played
    std::vector<std::int16_t> samples;
  };
  // What was played from `from` to `to`, waiting up to a few seconds for the recorder to get
  // that far; shorter when the recording ended before `to`.
  Stretch Between(Micros from, Micros to) const;

 private:
  static DWORD WINAPI WatchThread(void* self);
  void Watch();
  std::vector<sound::Arrival> ArrivalsBetween(Micros from, Micros to) const;
  std::int64_t SamplesNow() const;

  const SoundRig& rig_;
  std::filesystem::path file_;
  win::KernelHandle watched_;
  win::KernelHandle watcher_;
  std::atomic<bool> stopWatching_{false};
  mutable SRWLOCK lock_ = SRWLOCK_INIT;
  std::vector<sound::Arrival> arrivals_;  // under lock_
};

}  // namespace zapotine::e2e
