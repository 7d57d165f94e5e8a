#include "ui/win/open_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "titles/failure.h"
#include "ui/win/system_library.h"

namespace zapotine::win {

namespace {

// Room for the longest path Windows accepts.
constexpr std::size_t kNameCapacity = 32768;

// Lists of films first, plain text or a film site's watchlist export; then anything.
constexpr wchar_t kFilter[] =
    L"Listes de films (*.txt;*.csv)\0*.txt;*.csv\0Tous les fichiers (*.*)\0*.*\0";

}  // namespace

std::optional<std::wstring> OpenDialog::Run(HWND owner, const wchar_t* title) {
  const auto getOpenFileName = SystemFunction<kGetOpenFileName>();
  if (getOpenFileName == nullptr) {
    throw Failure("Impossible de charger comdlg32.dll");
  }
  std::vector<wchar_t> name(kNameCapacity, L'\0');
  std::copy_n(fileName_.begin(), std::min(fileName_.size(), kNameCapacity - 1), name.begin());

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(name.size());
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrTitle = title;
  // The current directory stays where the program started: a relative data file name keeps
  // meaning the same file.
  ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!getOpenFileName(&ofn)) {
    return std::nullopt;
  }
  fileName_ = name.data();
  return fileName_;
}

}  // namespace zapotine::win
