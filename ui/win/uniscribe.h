// Uniscribe, the system's shaping engine for every script, loaded on the first text that needs
// it: a Windows-1252 title never pays for it.
#pragma once

#include <windows.h>
// After windows.h, which it builds on.
#include <usp10.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace zapotine::win {

struct Uniscribe {
  decltype(&::ScriptItemize) itemize = nullptr;
  decltype(&::ScriptShape) shape = nullptr;
  decltype(&::ScriptPlace) place = nullptr;
  decltype(&::ScriptLayout) layout = nullptr;
  decltype(&::ScriptTextOut) textOut = nullptr;
  decltype(&::ScriptGetFontProperties) fontProperties = nullptr;
  decltype(&::ScriptFreeCache) freeCache = nullptr;
};

// Null when the system has no Uniscribe: text then draws as DrawText draws it.
const Uniscribe* UniscribeFunctions();

// A count of characters or glyphs as the int Windows takes, kept far from overflowing when it
// is multiplied by a few.
int ClampedInt(std::size_t count);

// Uniscribe's per-font cache, freed with the font it describes.
class ScriptCache {
 public:
  ScriptCache() = default;
  ScriptCache(ScriptCache&& other) noexcept;
  ScriptCache& operator=(ScriptCache&& other) noexcept;
  ScriptCache(const ScriptCache&) = delete;
  ScriptCache& operator=(const ScriptCache&) = delete;
  ~ScriptCache();

  SCRIPT_CACHE* get() { return &cache_; }

 private:
  void Free();
  SCRIPT_CACHE cache_ = nullptr;
};

struct Glyphs {
  std::vector<WORD> ids;
  std::vector<WORD> clusters;
  std::vector<SCRIPT_VISATTR> attributes;
};

// Shapes `characters` in the font selected into `dc`, whose cache is `cache`. Uniscribe must be
// loaded.
HRESULT Shape(HDC dc, SCRIPT_CACHE* cache, std::wstring_view characters, SCRIPT_ANALYSIS& analysis,
              Glyphs& glyphs);

}  // namespace zapotine::win
