// End-to-end sound tests: the real zapotine.exe plays into the tests' own sound server, whose
// output is recorded. The recording is compared, sample for sample, with the program's two wave
// files, and what it holds is set against what the window showed, on one clock.
//   e2e_sound --zapotine=PATH --rig=UNIX_PATH_OF_SOUND_RIG_SH [--artifacts=FOLDER] [doctest
//   options]
// scripts/with-wine.sh starts the sound server (ZAPOTINE_SOUND_DIR); without one the run is
// skipped (exit code 77). The cases are in the sound_*_cases.cpp files beside this one, run in
// the order of the files' names (start-up first, the settings last), then of their lines.
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/sound_fixture.h"
#include "tests/e2e/sound_rig.h"
#include "tests/e2e/win32_support.h"
#include "tests/sound/wave_file.h"
#include "tests/test_run.h"

namespace {

bool TakeOption(std::string_view argument, std::string_view name, std::string& value) {
  if (!argument.starts_with(name)) {
    return false;
  }
  value = argument.substr(name.size());
  return true;
}

std::filesystem::path WindowsPath(const std::string& unix) {
  return zapotine::e2e::WindowsPathOf(std::wstring(unix.begin(), unix.end()));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zapotine::e2e;
  std::string program;
  std::string rig;
  std::string artifacts;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (!TakeOption(argv[i], "--zapotine=", program) && !TakeOption(argv[i], "--rig=", rig) &&
        !TakeOption(argv[i], "--artifacts=", artifacts)) {
      rest.push_back(argv[i]);
    }
  }
  gProgram = WindowsPath(program);
  if (program.empty() || rig.empty() || !std::filesystem::exists(gProgram)) {
    std::cerr << "usage: e2e_sound --zapotine=PATH --rig=UNIX_PATH_OF_SOUND_RIG_SH "
                 "[--artifacts=FOLDER]\n";
    return 2;
  }
  const char* soundFolder = std::getenv("ZAPOTINE_SOUND_DIR");
  if (soundFolder == nullptr || *soundFolder == '\0') {
    std::cout << "No sound server: run under scripts/with-wine.sh to hear the program.\n";
    return 77;
  }

  const TempFolder scratch;
  const std::filesystem::path work = artifacts.empty() ? scratch.path() : WindowsPath(artifacts);
  std::filesystem::create_directories(work);
  gReport.open(work / L"sounds.txt", std::ios::trunc);
  // The stretches heard in this run only (sound_fixture.cpp).
  gArtifacts = work;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(work)) {
    if (entry.path().filename().wstring().starts_with(L"heard-")) {
      std::filesystem::remove(entry.path());
    }
  }
  const std::filesystem::path folder = gProgram.parent_path();
  for (const wchar_t* name : {L"Dactylo.wav", L"caisse.wav"}) {
    zapotine::sound::WaveSamples wave = zapotine::sound::ReadWave(folder / name);
    if (wave.rate != Recorder::kRate) {
      std::cerr << "The sounds must have the sound server's rate, " << Recorder::kRate << " Hz\n";
      return 1;
    }
    gSounds.push_back(std::move(wave.samples));
  }
  gRig.emplace(rig, work);
  gRecorder.emplace(*gRig, work / L"recording.raw");
  if (!gRecorder->Start()) {
    std::cerr << "The recorder did not start:\n" << gRig->Log();
    return 1;
  }

  const SavedDataFileName keep;
  doctest::Context context(static_cast<int>(rest.size()), rest.data());
  const int status = zapotine::testing::RunTestCases(context);
  gRecorder.reset();
  if (status != 0 || gInconclusive.empty()) {
    return status;
  }
  // Nothing wrong was heard, but some timings could not be judged: the run says so as a whole,
  // as one that could not run here.
  std::cout << "Inconclusive, the test held up on this machine:\n";
  for (const std::string& name : gInconclusive) {
    std::cout << "  " << name << "\n";
  }
  return 77;
}
