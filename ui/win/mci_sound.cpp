#include "ui/win/mci_sound.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <mmsystem.h>

#include "ui/win/system.h"

namespace zapotine::win {

namespace {

class MciWaveDevice final : public SoundDevice {
 public:
  explicit MciWaveDevice(MCIDEVICEID id) : id_(id) {}
  MciWaveDevice(const MciWaveDevice&) = delete;
  MciWaveDevice& operator=(const MciWaveDevice&) = delete;
  ~MciWaveDevice() override { mciSendCommandW(id_, MCI_CLOSE, MCI_WAIT, 0); }

  bool IsPlaying() override { return Status(MCI_STATUS_MODE) == MCI_MODE_PLAY; }
  bool IsAtEnd() override { return Status(MCI_STATUS_POSITION) >= Status(MCI_STATUS_LENGTH); }
  void Rewind() override { mciSendCommandW(id_, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, 0); }
  bool Play() override {
    MCI_PLAY_PARMS play{};
    return mciSendCommandW(id_, MCI_PLAY, 0, reinterpret_cast<DWORD_PTR>(&play)) == 0;
  }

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
  // Opening through the command structure, not a command string, so that no file name can be
  // taken for part of the command.
  MCI_OPEN_PARMSW open{};
  open.lpstrDeviceType = L"waveaudio";
  open.lpstrElementName = path.c_str();
  if (mciSendCommandW(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT,
                      reinterpret_cast<DWORD_PTR>(&open)) != 0) {
    return nullptr;
  }
  auto device = std::make_unique<MciWaveDevice>(open.wDeviceID);
  // Positions in milliseconds, so that the end can be compared with the length.
  MCI_SET_PARMS set{};
  set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
  mciSendCommandW(open.wDeviceID, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT,
                  reinterpret_cast<DWORD_PTR>(&set));
  return device;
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
