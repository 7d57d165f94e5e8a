#include "ui/win/mci_sound.h"

#include <atomic>
#include <chrono>
#include <string>

#include "ui/win/text.h"

namespace zapotine::win {

MciWaveSound::MciWaveSound(MCIDEVICEID id)
    : id_(id), length_(static_cast<std::chrono::milliseconds::rep>(Status(MCI_STATUS_LENGTH))) {}

MciWaveSound::~MciWaveSound() {
  if (!abandoned_) {
    MCI_GENERIC_PARMS close{};
    mciSendCommandW(id_, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&close));
  }
}

bool MciWaveSound::IsPlaying() {
  return Status(MCI_STATUS_MODE) == MCI_MODE_PLAY;
}

bool MciWaveSound::IsAtEnd() {
  return Position() >= length_;
}

std::chrono::milliseconds MciWaveSound::Position() {
  return std::chrono::milliseconds(
      static_cast<std::chrono::milliseconds::rep>(Status(MCI_STATUS_POSITION)));
}

// Every command gets its parameter block, even when no field of it is used: without one, Wine
// refuses the command and the sound stays at its end.
void MciWaveSound::Rewind() {
  MCI_SEEK_PARMS seek{};
  mciSendCommandW(id_, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek));
}

bool MciWaveSound::Play() {
  MCI_PLAY_PARMS play{};
  return mciSendCommandW(id_, MCI_PLAY, 0, reinterpret_cast<DWORD_PTR>(&play)) == 0;
}

DWORD_PTR MciWaveSound::Status(DWORD item) const {
  MCI_STATUS_PARMS status{};
  status.dwItem = item;
  if (mciSendCommandW(id_, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT,
                      reinterpret_cast<DWORD_PTR>(&status)) != 0) {
    return 0;
  }
  return status.dwReturn;
}

std::unique_ptr<MciWaveSound> OpenWaveSound(const std::wstring& path) {
  if (path.empty()) {
    return nullptr;
  }
  // A name of its own for each device: the same file is opened again when a device is lost,
  // and MCI refuses a second device under the same name (by default the file's).
  static std::atomic<unsigned> opened{0};
  const std::wstring alias = L"zapotine-sound-" + WideDecimal(++opened);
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
  return std::make_unique<MciWaveSound>(open.wDeviceID);
}

void PrepareWaveOutput() {
  waveOutGetNumDevs();
}

}  // namespace zapotine::win
