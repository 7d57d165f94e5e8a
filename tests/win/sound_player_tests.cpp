#include <doctest/doctest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ui/sound_player.h"
#include "ui/win/mci_sound.h"
#include "ui/win/system.h"

using namespace zapotine;

namespace {

// A device that plays for `playTicks` status queries after each start, logging requests.
class FakeDevice final : public SoundDevice {
 public:
  std::vector<std::string>& log;
  int remaining = 0;
  bool atEnd = false;
  bool canPlay = true;
  int playTicks = 3;

  explicit FakeDevice(std::vector<std::string>& requests) : log(requests) {}

  bool IsPlaying() override {
    if (remaining == 0) {
      return false;
    }
    if (--remaining == 0) {
      atEnd = true;
    }
    return true;
  }
  bool IsAtEnd() override { return atEnd; }
  void Rewind() override {
    log.push_back("rewind");
    atEnd = false;
  }
  bool Play() override {
    log.push_back("play");
    if (canPlay) {
      remaining = playTicks;
    }
    return true;
  }
};

}  // namespace

TEST_CASE("a request while the sound plays lets it go on; at its end it starts over") {
  std::vector<std::string> log;
  auto device = std::make_unique<FakeDevice>(log);
  FakeDevice& fake = *device;
  SoundPlayer player(std::move(device));

  player.Play();  // starts; the check right after consumes one status query
  CHECK(log == std::vector<std::string>{"play"});
  player.Play();  // still playing
  CHECK(log.size() == 1);
  player.Play();  // the last query ends it: now at its end
  CHECK(fake.atEnd);
  player.Play();
  CHECK(log == std::vector<std::string>{"play", "rewind", "play"});
  CHECK_FALSE(player.IsSilent());
}

TEST_CASE("a sound that never starts playing falls silent for good") {
  std::vector<std::string> log;
  auto device = std::make_unique<FakeDevice>(log);
  device->canPlay = false;
  SoundPlayer player(std::move(device));
  player.Play();
  CHECK(player.IsSilent());
  player.Play();
  CHECK(log == std::vector<std::string>{"play"});
}

TEST_CASE("a player without a sound is silent") {
  SoundPlayer player;
  CHECK(player.IsSilent());
  CHECK_NOTHROW(player.Play());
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
