#include "ui/win/mci_sound.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <mmsystem.h>

#include <atomic>
#include <chrono>
#include <string>

#include "ui/win/system.h"

namespace zapotine::win {

namespace {

class MciWaveDevice final : public SoundDevice {
 public:
  explicit MciWaveDevice(MCIDEVICEID id)
      : id_(id), length_(static_cast<std::chrono::milliseconds::rep>(Status(MCI_STATUS_LENGTH))) {}
  MciWaveDevice(const MciWaveDevice&) = delete;
  MciWaveDevice& operator=(const MciWaveDevice&) = delete;
  ~MciWaveDevice() override {
    if (!abandoned_) {
      MCI_GENERIC_PARMS close{};
      mciSendCommandW(id_, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&close));
    }
  }

  bool IsPlaying() override { return Status(MCI_STATUS_MODE) == MCI_MODE_PLAY; }
  bool IsAtEnd() override { return Position() >= length_; }
  std::chrono::milliseconds Position() override {
    return std::chrono::milliseconds(
        static_cast<std::chrono::milliseconds::rep>(Status(MCI_STATUS_POSITION)));
  }
  // Every command gets its parameter block, even when no field of it is used: without one, Wine
  // refuses the command and the sound stays at its end.
  void Rewind() override {
    MCI_SEEK_PARMS seek{};
    mciSendCommandW(id_, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT,
                    reinterpret_cast<DWORD_PTR>(&seek));
  }
  bool Play() override {
    MCI_PLAY_PARMS play{};
    return mciSendCommandW(id_, MCI_PLAY, 0, reinterpret_cast<DWORD_PTR>(&play)) == 0;
  }
  std::chrono::milliseconds Length() override { return length_; }
  void Abandon() override { abandoned_ = true; }

 private:
  DWORD_PTR Status(DWORD item) const {
    MCI_STATUS_PARMS status{};
    status.dwItem = item;
    if (mciSendCommandW(id_, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT,
                        reinterpret_cast<DWORD_PTR>(&status)) != 0) {
      return 0;
    }
    return status.dwReturn;
  }

  MCIDEVICEID id_;
  std::chrono::milliseconds length_;
  bool abandoned_ = false;
};

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring ProgramFolder() {
  const std::wstring path = ProgramPath();
  return path.substr(0, path.find_last_of(L"\\/"));
}

}  // namespace

std::unique_ptr<SoundDevice> OpenWaveSound(const std::wstring& path) {
  if (path.empty()) {
    return nullptr;
  }
  // A name of its own for each device: the same file is opened again when a device is lost,
  // and MCI refuses a second device under the same name (by default the file's).
  static std::atomic<unsigned> opened{0};
  const std::wstring alias = L"zapotine-sound-" + std::to_wstring(++opened);
  // Opening through the command structure, not a command string, so that no file name can be
  // taken for part of the command.
  MCI_OPEN_PARMSW open{};
  open.lpstrDeviceType = L"waveaudio";
  open.lpstrElementName = path.c_str();
  open.lpstrAlias = alias.c_str();
  if (mciSendCommandW(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS | MCI_WAIT,
                      reinterpret_cast<DWORD_PTR>(&open)) != 0) {
    return nullptr;
  }
  // Positions in milliseconds, so that the end can be compared with the length.
  MCI_SET_PARMS set{};
  set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
  mciSendCommandW(open.wDeviceID, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT,
                  reinterpret_cast<DWORD_PTR>(&set));
  return std::make_unique<MciWaveDevice>(open.wDeviceID);
}

void PrepareWaveOutput() {
  waveOutGetNumDevs();
}

std::wstring FindSoundFile(const std::wstring& fileName) {
  if (IsFile(fileName)) {
    return FullPathName(fileName);
  }
  const std::wstring besideProgram = ProgramFolder() + L"\\" + fileName;
  if (IsFile(besideProgram)) {
    return besideProgram;
  }
  return {};
}

}  // namespace zapotine::win
