#include "ui/win/system.h"

#include <windows.h>

#include <memory>
#include <string_view>

#include "ui/win/text.h"

namespace zapotine::win {

namespace {

// Calls `get(buffer, size)`, which returns the length it wrote or the size it needs, with a
// buffer that grows until the whole text fits. Windows writes a FileName's units as they are.
template <typename Text = std::wstring, typename Get>
Text GrowingText(Get get) {
  Text text(MAX_PATH, {});
  for (;;) {
    const DWORD length =
        get(reinterpret_cast<wchar_t*>(text.data()), static_cast<DWORD>(text.size()));
    if (length == 0) {
      return {};
    }
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    // Doubling matters when the call reports only the size it was given: 260 then becomes 520. A
    // call that reports a need of 2000 gets 2000 at once.
    text.resize(std::max<std::size_t>(length, text.size() * 2));
  }
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The failures a person meets with files, in the program's own French, for a system that has
// no French texts (an English Windows without its French language pack). Each ends with a full
// stop, as the system's texts do.
struct OwnReason {
  DWORD errorCode;
  std::string_view text;
};
constexpr OwnReason kOwnReasons[] = {
    {ERROR_FILE_NOT_FOUND, "Le fichier est introuvable."},
    {ERROR_PATH_NOT_FOUND, "Le dossier est introuvable."},
    {ERROR_ACCESS_DENIED, "Accès refusé."},
    {ERROR_NOT_ENOUGH_MEMORY, "Mémoire insuffisante."},
    {ERROR_WRITE_PROTECT, "Le disque est protégé en écriture."},
    {ERROR_NOT_READY, "Le lecteur n'est pas prêt."},
    {ERROR_SHARING_VIOLATION, "Le fichier est utilisé par un autre programme."},
    {ERROR_LOCK_VIOLATION, "Une partie du fichier est verrouillée par un autre programme."},
    {ERROR_HANDLE_DISK_FULL, "Le disque est plein."},
    {ERROR_DISK_FULL, "Le disque est plein."},
    {ERROR_BAD_NETPATH, "Le chemin réseau est introuvable."},
    {ERROR_NETNAME_DELETED, "Le partage réseau n'est plus disponible."},
    {ERROR_BAD_NET_NAME, "Le partage réseau est introuvable."},
    {ERROR_DELETE_PENDING, "Le fichier est en cours de suppression."},
    {ERROR_TOO_MANY_LINKS, "Le fichier a trop de liens."},
    {ERROR_USER_MAPPED_FILE, "Le fichier est ouvert dans un autre programme."},
};

// The system's text for `errorCode` in `language` only; empty when it has none there.
std::wstring FormattedMessage(unsigned long errorCode, unsigned short language) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, errorCode, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  const std::unique_ptr<wchar_t, decltype(&LocalFree)> owner(buffer, &LocalFree);
  return length == 0 ? std::wstring() : std::wstring(buffer, length);
}

// The system's texts end with a line end.
std::wstring WithoutLineEnd(std::wstring message) {
  while (!message.empty() &&
         (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  return message;
}

}  // namespace

std::wstring ProgramPath() {
  // GetModuleFileName returns the size of the buffer when the name does not fit.
  return GrowingText(
      [](wchar_t* buffer, DWORD size) { return GetModuleFileNameW(nullptr, buffer, size); });
}

std::wstring WindowsFolder() {
  return GrowingText([](wchar_t* buffer, DWORD size) {
    return static_cast<DWORD>(GetSystemWindowsDirectoryW(buffer, size));
  });
}

std::wstring SystemFolder() {
  return GrowingText([](wchar_t* buffer, DWORD size) {
    return static_cast<DWORD>(GetSystemDirectoryW(buffer, size));
  });
}

std::wstring FullPathName(const std::wstring& name) {
  return GrowingText([&name](wchar_t* buffer, DWORD size) {
    return GetFullPathNameW(name.c_str(), size, buffer, nullptr);
  });
}

FileName FullPathName(const FileName& name) {
  return GrowingText<FileName>([&name](wchar_t* buffer, DWORD size) {
    return GetFullPathNameW(WideCString(name), size, buffer, nullptr);
  });
}

std::wstring SystemMessage(unsigned long errorCode, const SystemText& systemText) {
  // FormatMessageW gives a text in the language asked for only: French as such first, then the
  // French of France, under which the French edition of Windows files its texts.
  for (const int french :
       {MAKELANGID(LANG_FRENCH, SUBLANG_NEUTRAL), MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH)}) {
    std::wstring message = WithoutLineEnd(systemText(errorCode, static_cast<LANGID>(french)));
    if (!message.empty()) {
      return message;
    }
  }
  for (const OwnReason& own : kOwnReasons) {
    if (own.errorCode == errorCode) {
      return WideFromUtf8(own.text);
    }
  }
  std::wstring message = WithoutLineEnd(systemText(errorCode, 0));
  if (!message.empty()) {
    return message;
  }
  return L"Erreur système " + WideDecimal(errorCode);
}

std::wstring SystemMessage(unsigned long errorCode) {
  return SystemMessage(errorCode, &FormattedMessage);
}

std::wstring ProgramFolder() {
  const std::wstring path = ProgramPath();
  // The separator is dropped, so callers add their own: C:\Apps\z.exe gives C:\Apps.
  return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring FindSoundFile(const std::wstring& fileName) {
  if (IsFile(fileName)) {
    // Made absolute, so the result still names this file if the current directory changes later.
    return FullPathName(fileName);
  }
  const std::wstring besideProgram = ProgramFolder() + L"\\" + fileName;
  if (IsFile(besideProgram)) {
    return besideProgram;
  }
  return {};
}

}  // namespace zapotine::win
