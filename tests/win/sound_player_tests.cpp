#include <doctest/doctest.h>
#include <windows.h>
// After windows.h, which it builds on.
#include <mmsystem.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/sound_player.h"
#include "ui/sounds.h"
#include "ui/win/handles.h"
#include "ui/win/mci_sound.h"
#include "ui/win/system.h"

using namespace zapotine;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

constexpr milliseconds kLength = 1000ms;

// What happened to the fake devices of one sound, kept after they are gone.
struct DeviceLog {
  std::vector<std::string> requests;
  std::vector<DWORD> threads;  // the thread of each request
  int opened = 0;
  // The system accepts a start and plays nothing.
  bool refuses = false;
  // Once started, a sound claims to play forever.
  bool losesSounds = false;
  // Play() waits for this event first.
  HANDLE gate = nullptr;
  // The next start is heard this late (a sound output waking up), once.
  milliseconds lateBy{0};
  // Lost sounds end at last: their devices answer again.
  bool lostSoundsEnd = false;
  // When each start is heard, from the first sample to the last, whichever the device.
  std::vector<std::pair<milliseconds, milliseconds>> heard;

  void Note(const char* request) {
    requests.emplace_back(request);
    threads.push_back(GetCurrentThreadId());
  }
  std::vector<std::string> Requests(int device) const {
    std::vector<std::string> chosen;
    int current = 0;
    for (const std::string& request : requests) {
      current += request == "open" ? 1 : 0;
      if (current == device && request != "open") {
        chosen.push_back(request);
      }
    }
    return chosen;
  }
};

// A sound of kLength on the test's clock, playing from where it stands, as MCI does: a start
// at its end plays nothing.
class FakeDevice final : public SoundDevice {
 public:
  FakeDevice(DeviceLog& log, const milliseconds& now) : log_(log), now_(now) {
    log_.Note("open");
    ++log_.opened;
  }
  FakeDevice(const FakeDevice&) = delete;
  FakeDevice& operator=(const FakeDevice&) = delete;
  ~FakeDevice() override {
    if (!abandoned_) {
      log_.Note("close");
    }
  }

  bool IsPlaying() override {
    return startedAt_.has_value() &&
           ((lost_ && !log_.lostSoundsEnd) || now_ - *startedAt_ < kLength - from_);
  }
  bool IsAtEnd() override { return Position() >= kLength; }
  void Rewind() override {
    log_.Note("rewind");
    from_ = 0ms;
    startedAt_.reset();
  }
  bool Play() override {
    if (log_.gate != nullptr) {
      WaitForSingleObject(log_.gate, INFINITE);
    }
    log_.Note("play");
    if (log_.refuses || IsAtEnd()) {
      return true;
    }
    from_ = Position();
    startedAt_ = now_ + log_.lateBy;
    log_.lateBy = 0ms;
    log_.heard.emplace_back(*startedAt_, *startedAt_ + kLength - from_);
    lost_ = log_.losesSounds;
    return true;
  }
  milliseconds Length() override { return kLength; }
  void Abandon() override {
    log_.Note("abandon");
    abandoned_ = true;
  }
  // Still before its start, a sound late to begin stands where it will begin.
  milliseconds Position() override {
    if (!startedAt_) {
      return from_;
    }
    return std::clamp(from_ + (now_ - *startedAt_), from_, kLength);
  }

 private:
  DeviceLog& log_;
  const milliseconds& now_;
  milliseconds from_{0};
  std::optional<milliseconds> startedAt_;
  bool lost_ = false;
  bool abandoned_ = false;
};

// A player of fake devices on a clock the test moves.
struct Bench {
  DeviceLog log;
  milliseconds now{0};

  SoundPlayer::Opener Opener() {
    return [this] { return std::make_unique<FakeDevice>(log, now); };
  }
  SoundPlayer::Clock Clock() {
    return [this] { return now; };
  }
};

using Requests = std::vector<std::string>;

}  // namespace

TEST_CASE("a request while the sound plays lets it go on; played to its end, it starts over") {
  Bench bench;
  SoundPlayer player(bench.Opener(), bench.Clock());
  player.Play();
  bench.now = 500ms;
  player.Play();
  CHECK(bench.log.Requests(1) == Requests{"play"});
  bench.now = 1000ms;
  player.Play();
  CHECK(bench.log.Requests(1) == Requests{"play", "rewind", "play"});
  CHECK_FALSE(player.IsSilent());
}

TEST_CASE("a sound that does not start keeps still until the next title, then tries again") {
  Bench bench;
  bench.log.refuses = true;
  SoundPlayer player(bench.Opener(), bench.Clock());
  player.Play();
  CHECK(player.IsSilent());
  // The letters that follow ask nothing of the sound system.
  for (int letter = 0; letter < 5; ++letter) {
    bench.now += 10ms;
    player.Play();
  }
  CHECK(bench.log.Requests(1) == Requests{"play"});

  // The device is back for the next title.
  bench.log.refuses = false;
  player.ClearRefusal();
  CHECK_FALSE(player.IsSilent());
  player.Play();
  CHECK(bench.log.Requests(1) == Requests{"play", "play"});
  bench.now += 500ms;
  player.Play();
  CHECK(bench.log.Requests(1) == Requests{"play", "play"});
}

TEST_CASE("a sound still playing long after its end was lost: it is let go and opened anew") {
  Bench bench;
  bench.log.losesSounds = true;
  SoundPlayer player(bench.Opener(), bench.Clock());
  player.Play();
  // The system may tell late that a sound ended: that is no loss yet.
  bench.now = kLength + SoundPlayer::kLostAfter;
  player.Play();
  CHECK(bench.log.opened == 1);

  bench.log.losesSounds = false;
  bench.now += 1ms;
  player.Play();
  CHECK(bench.log.opened == 2);
  // Not a word to the lost device after that: it would never answer.
  CHECK(bench.log.Requests(1) == Requests{"play"});
  CHECK(bench.log.Requests(2) == Requests{"play"});
  CHECK_FALSE(player.IsSilent());
}

TEST_CASE("a sound output that starts 3 s late plays the sound once, on its one device") {
  Bench bench;
  bench.log.lateBy = 3000ms;
  {
    SoundPlayer player(bench.Opener(), bench.Clock());
    // A letter every 10 ms for 6 s.
    for (; bench.now < 6000ms; bench.now += 10ms) {
      player.Play();
    }
  }
  CHECK(bench.log.opened == 1);
  REQUIRE(bench.log.heard.size() >= 2);
  CHECK(bench.log.heard[0].first == 3000ms);
  // Never two at once: each begins once the one before has ended.
  for (std::size_t k = 1; k < bench.log.heard.size(); ++k) {
    CAPTURE(k);
    CHECK(bench.log.heard[k].first >= bench.log.heard[k - 1].second);
  }
  CHECK(bench.log.Requests(1).back() == "close");
}

TEST_CASE("a lost device is closed once its sound ends, and let go at the end if it never does") {
  for (const bool ends : {true, false}) {
    CAPTURE(ends);
    Bench bench;
    bench.log.losesSounds = true;
    {
      SoundPlayer player(bench.Opener(), bench.Clock());
      player.Play();
      bench.log.losesSounds = false;
      bench.now = kLength + SoundPlayer::kLostAfter;
      player.Play();
      bench.now += 1ms;
      player.Play();
      REQUIRE(bench.log.opened == 2);
      // Not a word to the lost device while it claims to play: it would never answer.
      CHECK(bench.log.requests == Requests{"open", "play", "open", "play"});
      bench.log.lostSoundsEnd = ends;
      bench.now += 2 * kLength;
      player.Play();
      // The end comes once the new device's sound is over.
      bench.now += 2 * kLength;
    }
    // The log of both devices in turn: the first opened, the second opened and played; then the
    // first closed once it answers, or let go at the very end, after the second is closed.
    const Requests expected =
        ends ? Requests{"open", "play", "open", "play", "close", "rewind", "play", "close"}
             : Requests{"open", "play", "open", "play", "rewind", "play", "close", "abandon"};
    CHECK(bench.log.requests == expected);
  }
}

TEST_CASE("a sound that cannot be opened is silent") {
  Bench bench;
  SoundPlayer player([] { return nullptr; }, bench.Clock());
  CHECK(player.IsSilent());
  CHECK_NOTHROW(player.Play());
  player.ClearRefusal();
  CHECK(player.IsSilent());
}

TEST_CASE("when the player goes, a device still playing is let go, a quiet one closed") {
  Bench playing;
  Bench quiet;
  {
    SoundPlayer a(playing.Opener(), playing.Clock());
    SoundPlayer b(quiet.Opener(), quiet.Clock());
    a.Play();
    b.Play();
    quiet.now = 2 * kLength;
  }
  CHECK(playing.log.Requests(1) == Requests{"play", "abandon"});
  CHECK(quiet.log.Requests(1) == Requests{"play", "close"});
}

TEST_CASE("the sounds are opened, played and closed on a thread of their own, once ready") {
  Bench typing;
  Bench closing;
  bool prepared = false;
  {
    Sounds sounds(typing.Opener(), closing.Opener(), typing.Clock(), [&] { prepared = true; });
    // The first letter comes before the sounds are asked to get ready: its sound waits for them.
    sounds.ClearRefusals();
    sounds.PlayTyping();
    sounds.PlayClosing();
    CHECK(typing.log.opened == 0);
    CHECK(closing.log.opened == 0);
    sounds.StartSoundThread();
  }
  CHECK(prepared);
  CHECK(typing.log.Requests(1).front() == "play");
  CHECK(closing.log.Requests(1).front() == "play");
  for (const DeviceLog* log : {&typing.log, &closing.log}) {
    REQUIRE_FALSE(log->threads.empty());
    CHECK(log->threads.front() != GetCurrentThreadId());
    CHECK(std::count(log->threads.begin(), log->threads.end(), log->threads.front()) ==
          static_cast<std::ptrdiff_t>(log->threads.size()));
  }
}

TEST_CASE("a closing sound not begun when a new title starts is dropped, never played late") {
  Bench typing;
  Bench closing;
  {
    Sounds sounds(typing.Opener(), closing.Opener(), typing.Clock(), [] {});
    // Asked for before the sounds are ready, as a tick under a start-up box does.
    sounds.PlayClosing();
    sounds.ClearRefusals();
    sounds.PlayTyping();
    sounds.StartSoundThread();
  }
  CHECK(typing.log.Requests(1).front() == "play");
  CHECK(closing.log.Requests(1) == Requests{"close"});
}

TEST_CASE("switched off, the sounds are never asked for, and their thread starts once on") {
  Bench typing;
  Bench closing;
  bool prepared = false;
  SUBCASE("off from the start: no thread, no device opened, no sound output") {
    {
      Sounds sounds(typing.Opener(), closing.Opener(), typing.Clock(), [&] { prepared = true; });
      sounds.SwitchOn(false);
      sounds.StartSoundThread();
      sounds.ClearRefusals();
      sounds.PlayTyping();
      sounds.PlayClosing();
    }
    CHECK_FALSE(prepared);
    CHECK(typing.log.opened == 0);
    CHECK(closing.log.opened == 0);
  }
  SUBCASE("switched on: the thread starts, and only what is asked for from then on plays") {
    {
      Sounds sounds(typing.Opener(), closing.Opener(), typing.Clock(), [&] { prepared = true; });
      sounds.SwitchOn(false);
      sounds.StartSoundThread();
      sounds.PlayClosing();
      sounds.SwitchOn(true);
      sounds.PlayTyping();
    }
    CHECK(prepared);
    CHECK(typing.log.Requests(1) == Requests{"play", "abandon"});
    CHECK(closing.log.Requests(1) == Requests{"close"});
  }
  SUBCASE("switched on before the window is ready: the thread still waits for it") {
    {
      Sounds sounds(typing.Opener(), closing.Opener(), typing.Clock(), [&] { prepared = true; });
      sounds.SwitchOn(false);
      sounds.SwitchOn(true);
      sounds.PlayTyping();
      CHECK(typing.log.opened == 0);
    }
    CHECK_FALSE(prepared);
  }
  SUBCASE("switched off while on: a sound asked for after that never plays") {
    {
      Sounds sounds(typing.Opener(), closing.Opener(), typing.Clock(), [&] { prepared = true; });
      sounds.StartSoundThread();
      sounds.SwitchOn(false);
      sounds.PlayTyping();
      sounds.PlayClosing();
    }
    CHECK(typing.log.Requests(1) == Requests{"close"});
    CHECK(closing.log.Requests(1) == Requests{"close"});
  }
}

TEST_CASE("requests return at once while the sound system hangs") {
  Bench typing;
  Bench closing;
  const win::KernelHandle gate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  typing.log.gate = gate.get();
  {
    Sounds sounds(typing.Opener(), closing.Opener(), typing.Clock(), [] {});
    sounds.StartSoundThread();
    // The typing sound's start hangs; the ticks that follow must not.
    sounds.PlayTyping();
    struct Ticks {
      Sounds& sounds;
      static DWORD WINAPI Run(void* self) {
        Sounds& s = static_cast<Ticks*>(self)->sounds;
        for (int letter = 0; letter < 100; ++letter) {
          s.PlayTyping();
        }
        s.PlayClosing();
        return 0;
      }
    } ticks{sounds};
    const auto started = std::chrono::steady_clock::now();
    const win::KernelHandle ticker(CreateThread(nullptr, 0, &Ticks::Run, &ticks, 0, nullptr));
    // Long enough for 101 requests at the bound below: the bound decides, not the wait.
    const bool ended = WaitForSingleObject(ticker.get(), 15000) == WAIT_OBJECT_0;
    const auto took =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
    SetEvent(gate.get());
    REQUIRE(ended);
    // A request only hands its work over: a millisecond or less each. 100 ms each would be a
    // whole second of ticks lost on every request, whatever the machine.
    const double perRequest = took.count() / 101;
    MESSAGE("101 requests while the sound system hangs: ", took.count(), " ms, ", perRequest,
            " ms each");
    CHECK(perRequest < 100);
  }
  CHECK(typing.log.Requests(1).front() == "play");
  CHECK(closing.log.Requests(1).front() == "play");
}

TEST_CASE("sound files that cannot be opened give no device") {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("zapotine-sound-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "pas-un-son.wav") << "ceci n'est pas un son";
  CHECK(win::OpenWaveSound(L"") == nullptr);
  CHECK(win::OpenWaveSound((folder / "absent.wav").wstring()) == nullptr);
  CHECK(win::OpenWaveSound((folder / "pas-un-son.wav").wstring()) == nullptr);
  std::filesystem::remove_all(folder);
}

TEST_CASE("a sound file opens as often as asked, with its length") {
  const std::wstring closing = std::filesystem::path(ZAPOTINE_RESOURCES "/caisse.wav").wstring();
  const std::unique_ptr<win::MciWaveSound> first = win::OpenWaveSound(closing);
  const std::unique_ptr<win::MciWaveSound> second = win::OpenWaveSound(closing);
  REQUIRE(first != nullptr);
  REQUIRE(second != nullptr);
  CHECK(first->Length() == 1240ms);
  CHECK_FALSE(first->IsAtEnd());
}

// Whether the system has a sound output to play into: none without a sound server (run under
// scripts/with-wine.sh for one). Asked once, before the tests run.
bool SoundOutputHere() {
  return waveOutGetNumDevs() > 0;
}

TEST_CASE("a sound played to its end plays again from the top" *
          doctest::skip(!SoundOutputHere())) {
  // A tenth of a second of silence, 16-bit mono at 22050 Hz.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("zapotine-short-" + std::to_string(GetCurrentProcessId()) + ".wav");
  {
    const std::uint32_t samples = 2205;
    const std::uint32_t dataSize = samples * 2;
    std::ofstream out(file, std::ios::binary);
    auto put = [&](std::uint32_t value, int size) {
      for (int i = 0; i < size; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
      }
    };
    out << "RIFF";
    put(36 + dataSize, 4);
    out << "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(22050, 4);
    put(44100, 4);
    put(2, 2);
    put(16, 2);
    out << "data";
    put(dataSize, 4);
    out << std::string(dataSize, '\0');
  }
  std::unique_ptr<win::MciWaveSound> device = win::OpenWaveSound(file.wstring());
  REQUIRE(device != nullptr);
  REQUIRE(device->Play());
  CHECK(device->IsPlaying());
  for (int wait = 0; wait < 500 && device->IsPlaying(); ++wait) {
    Sleep(10);
  }
  REQUIRE_FALSE(device->IsPlaying());
  CHECK(device->IsAtEnd());
  device->Rewind();
  CHECK_FALSE(device->IsAtEnd());
  CHECK(device->Play());
  CHECK(device->IsPlaying());
  device.reset();
  std::filesystem::remove(file);
}

TEST_CASE("sounds are looked for in the current directory, then beside the program") {
  const std::filesystem::path programFolder =
      std::filesystem::path(win::ProgramPath()).parent_path();
  const std::filesystem::path here = std::filesystem::current_path();
  const std::filesystem::path elsewhere = std::filesystem::temp_directory_path() /
                                          ("zapotine-cwd-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(elsewhere);
  std::filesystem::current_path(elsewhere);
  std::ofstream(programFolder / "beside.wav") << "x";
  std::ofstream(programFolder / "both.wav") << "x";
  std::ofstream(elsewhere / "both.wav") << "x";

  CHECK(std::filesystem::path(win::FindSoundFile(L"beside.wav")) == programFolder / "beside.wav");
  CHECK(std::filesystem::path(win::FindSoundFile(L"both.wav")) == elsewhere / "both.wav");
  CHECK(win::FindSoundFile(L"nowhere.wav").empty());

  std::filesystem::current_path(here);
  std::filesystem::remove(programFolder / "beside.wav");
  std::filesystem::remove(programFolder / "both.wav");
  std::filesystem::remove_all(elsewhere);
}
