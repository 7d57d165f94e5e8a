/*
 * Has a shell script run the sound server for a Windows process under Wine, and turns the 16-bit
 * recording it makes into samples placed on this process's clock. Recorder::Start lets the script
 * begin a recording, then a watcher thread polls the file's size and logs every growth with its
 * time. Between waits for that log to pass the wanted end, works out from it when the first sample
 * was played, and reads the matching range of the file. The log is shared under a slim
 * reader/writer lock, and an atomic flag tells the watcher to end.
 */
#include "tests/e2e/sound_rig.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

namespace {

// Wine's own export: the Unix path of a Windows one, allocated on the process heap.
using UnixFileNameFunction = char* (*)(const wchar_t*);

// Readers may hold the lock together, but not beside a writer; leaving the scope by any return
// releases it.
class SharedLock {
 public:
  explicit SharedLock(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockShared(&lock_); }
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;
  ~SharedLock() { ReleaseSRWLockShared(&lock_); }

 private:
  SRWLOCK& lock_;
};

class ExclusiveLock {
 public:
  explicit ExclusiveLock(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;
  ~ExclusiveLock() { ReleaseSRWLockExclusive(&lock_); }

 private:
  SRWLOCK& lock_;
};

// Full sharing lets the recording program go on writing, or replace the file, while it is open
// here. CreateFileW fails with INVALID_HANDLE_VALUE, which becomes null so that the owner tests as
// empty.
win::KernelHandle OpenShared(const std::filesystem::path& file) {
  const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return win::KernelHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

std::int64_t FileSize(HANDLE file) {
  LARGE_INTEGER size{};
  return file != nullptr && GetFileSizeEx(file, &size) ? size.QuadPart : 0;
}

constexpr Micros kSecond = 1'000'000;

}  // namespace

Micros NowMicros() {
  LARGE_INTEGER counter{};
  LARGE_INTEGER frequency{};
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  // Seconds and remainder are scaled apart, since the whole counter times a million could overflow
  // 64 bits after long uptime. At 10,000,000 ticks a second, 25,000,000 ticks give 2,000,000 +
  // 500,000 microseconds.
  return counter.QuadPart / frequency.QuadPart * kSecond +
         counter.QuadPart % frequency.QuadPart * kSecond / frequency.QuadPart;
}

std::optional<std::string> UnixPathOf(const std::filesystem::path& path) {
  const auto function = reinterpret_cast<UnixFileNameFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (function == nullptr) {
    return std::nullopt;
  }
  char* unix = function(path.c_str());
  if (unix == nullptr) {
    return std::nullopt;
  }
  std::string result(unix);
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

bool SoundRig::Run(const std::string& arguments) const {
  const std::filesystem::path status = workFolder_ / L"rig-status";
  // A status left by an earlier run would end the wait below at once, with the old result.
  std::filesystem::remove(status);
  const std::optional<std::string> log = UnixPathOf(workFolder_ / L"rig.log");
  const std::optional<std::string> statusPath = UnixPathOf(status);
  if (!log || !statusPath) {
    return false;
  }
  // The status file appears whole or not at all.
  const std::string script = "exec >>'" + *log + "' 2>&1 </dev/null; '" + script_ + "' " +
                             arguments + "; echo $? >'" + *statusPath + ".part' && mv '" +
                             *statusPath + ".part' '" + *statusPath + "'";
  // The script is one double-quoted Windows argument with single-quoted paths inside, so the paths
  // may contain neither kind of quote. CreateProcessW may write to the command line, hence a
  // mutable string.
  std::wstring commandLine = L"Z:\\bin\\sh -c \"" + WideFrom1252(script) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return false;
  }
  // Wine starts a Unix program without a process object to hold on to.
  win::KernelHandle process(info.hProcess);
  win::KernelHandle thread(info.hThread);
  if (!WaitFor([&] { return std::filesystem::exists(status); }, std::chrono::seconds(60))) {
    return false;
  }
  std::ifstream in(status);
  // A status file that cannot be opened or is empty leaves -1, which counts as failure.
  int code = -1;
  in >> code;
  return code == 0;
}

// Run appends to this file, so the text includes earlier runs; a missing file gives an empty
// string.
std::string SoundRig::Log() const {
  std::ifstream in(workFolder_ / L"rig.log", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Recorder::Recorder(const SoundRig& rig, std::filesystem::path file)
    : rig_(rig), file_(std::move(file)) {}

// The watcher uses this object's members, so it must end before they are destroyed.
Recorder::~Recorder() {
  Stop();
}

bool Recorder::Start() {
  Stop();
  const std::optional<std::string> unixFile = UnixPathOf(file_);
  if (!unixFile || !rig_.Run("record '" + *unixFile + "'")) {
    return false;
  }
  // Only an existing file can be opened, so this must follow the script's record command.
  watched_ = OpenShared(file_);
  if (!watched_) {
    return false;
  }
  {
    const ExclusiveLock lock(lock_);
    arrivals_.clear();
  }
  // Stop leaves the flag set; a new watcher would see it and return at once.
  stopWatching_.store(false);
  watcher_.Reset(CreateThread(nullptr, 0, &Recorder::WatchThread, this, 0, nullptr));
  return static_cast<bool>(watcher_);
}

void Recorder::Stop() {
  if (watcher_) {
    stopWatching_.store(true);
    // The watcher queries watched_ on each turn, so it must be finished before that handle is
    // closed.
    WaitForSingleObject(watcher_.get(), INFINITE);
    watcher_.Reset();
    rig_.Run("stop-recording");
  }
  watched_.Reset();
}

DWORD WINAPI Recorder::WatchThread(void* self) {
  static_cast<Recorder*>(self)->Watch();
  return 0;
}

// Notes when the file grows, as closely as a millisecond's sleep allows.
void Recorder::Watch() {
  // No file size is -1, so the first turn logs an entry even for an empty file.
  std::int64_t known = -1;
  while (!stopWatching_.load()) {
    const std::int64_t size = FileSize(watched_.get());
    const Micros now = NowMicros();
    if (size != known) {
      known = size;
      const ExclusiveLock lock(lock_);
      // A running total, two bytes to a sample: a size of 4410 is logged as 2205 samples, a tenth
      // of a second at kRate.
      arrivals_.push_back({now, size / 2});
    }
    Sleep(1);
  }
}

// Both ends count. When no entry lies between them the whole log is returned, so the result is
// empty only if nothing was logged.
std::vector<sound::Arrival> Recorder::ArrivalsBetween(Micros from, Micros to) const {
  const SharedLock lock(lock_);
  std::vector<sound::Arrival> chosen;
  std::copy_if(arrivals_.begin(), arrivals_.end(), std::back_inserter(chosen),
               [&](const sound::Arrival& a) { return a.micros >= from && a.micros <= to; });
  return chosen.empty() ? arrivals_ : chosen;
}

std::int64_t Recorder::SamplesNow() const {
  const SharedLock lock(lock_);
  return arrivals_.empty() ? 0 : arrivals_.back().samples;
}

Recorder::Stretch Recorder::Between(Micros from, Micros to) const {
  // Samples reach the file some tens of milliseconds after they play; a recording that stopped
  // growing for a second has ended.
  Micros lastGrowth = NowMicros();
  std::int64_t known = SamplesNow();
  for (;;) {
    const Micros now = NowMicros();
    {
      // The inner block releases the lock before SamplesNow takes it again: an SRW lock must not
      // be acquired recursively.
      const SharedLock lock(lock_);
      if (!arrivals_.empty() && arrivals_.back().micros > to + kSecond / 10) {
        break;
      }
    }
    if (SamplesNow() != known) {
      known = SamplesNow();
      lastGrowth = now;
    }
    if (now - lastGrowth > kSecond || now > to + 5 * kSecond) {
      break;
    }
    Sleep(10);
  }

  const std::vector<sound::Arrival> arrivals = ArrivalsBetween(from - 2 * kSecond, to + kSecond);
  Stretch stretch;
  if (arrivals.empty()) {
    return stretch;
  }
  const Micros firstSample = sound::FirstSampleMicros(arrivals, kRate);
  // The start is rounded up and the end down, to keep only samples within the range. With
  // firstSample 0, from 100 and to 1000, begin is 3 and end is 22, so samples 3 to 21 are read.
  const std::int64_t begin =
      std::max<std::int64_t>(0, ((from - firstSample) * kRate + kSecond - 1) / kSecond);
  const std::int64_t end = std::min(SamplesNow(), (to - firstSample) * kRate / kSecond);
  stretch.firstSample = firstSample + begin * kSecond / kRate;
  if (end <= begin) {
    return stretch;
  }
  const win::KernelHandle file = OpenShared(file_);
  LARGE_INTEGER offset{};
  offset.QuadPart = begin * 2;
  stretch.samples.resize(static_cast<std::size_t>(end - begin));
  DWORD read = 0;
  if (!file || !SetFilePointerEx(file.get(), offset, nullptr, FILE_BEGIN) ||
      !ReadFile(file.get(), stretch.samples.data(), static_cast<DWORD>(stretch.samples.size() * 2),
                &read, nullptr)) {
    throw std::runtime_error("cannot read the recording");
  }
  // ReadFile may deliver less than asked at the end of the file; the unread tail is dropped.
  stretch.samples.resize(read / 2);
  return stretch;
}

}  // namespace zapotine::e2e
