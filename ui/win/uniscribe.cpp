/*
 * Binds Uniscribe's functions at run time and wraps two chores around them: growing the glyph
 * buffers until a text fits, and freeing a font's cache. UniscribeFunctions() loads the table on
 * its first call, and Shape() and ScriptCache::Free() both go through it. A caller therefore
 * checks that pointer for null before it shapes anything.
 */
#include "ui/win/uniscribe.h"

#include <climits>
#include <optional>
#include <utility>

#include "ui/win/system_library.h"

namespace zapotine::win {

namespace {

std::optional<Uniscribe> LoadUniscribe() {
  Uniscribe functions;
  functions.itemize = SystemFunction<kScriptItemize>();
  functions.shape = SystemFunction<kScriptShape>();
  functions.place = SystemFunction<kScriptPlace>();
  functions.layout = SystemFunction<kScriptLayout>();
  functions.textOut = SystemFunction<kScriptTextOut>();
  functions.fontProperties = SystemFunction<kScriptGetFontProperties>();
  functions.freeCache = SystemFunction<kScriptFreeCache>();
  // One missing function means no table at all, so callers test a single pointer and not each
  // member.
  const bool complete = functions.itemize && functions.shape && functions.place &&
                        functions.layout && functions.textOut && functions.fontProperties &&
                        functions.freeCache;
  return complete ? std::optional(functions) : std::nullopt;
}

}  // namespace

const Uniscribe* UniscribeFunctions() {
  // Initialised once even when threads race to it; a failed load is remembered too and not tried
  // again.
  static const std::optional<Uniscribe> functions = LoadUniscribe();
  return functions ? &*functions : nullptr;
}

int ClampedInt(std::size_t count) {
  // INT_MAX / 4 is 536870911, so the length * 3 in Shape() reaches at most 1610612733 and still
  // fits an int.
  return count > INT_MAX / 4 ? INT_MAX / 4 : static_cast<int>(count);
}

ScriptCache::ScriptCache(ScriptCache&& other) noexcept
    : cache_(std::exchange(other.cache_, nullptr)) {}

ScriptCache& ScriptCache::operator=(ScriptCache&& other) noexcept {
  Free();
  // The source is left null, so its destructor does not free the cache a second time.
  cache_ = std::exchange(other.cache_, nullptr);
  return *this;
}

ScriptCache::~ScriptCache() {
  Free();
}

void ScriptCache::Free() {
  // A cache is only ever filled by Uniscribe, which is then loaded.
  if (cache_ != nullptr) {
    UniscribeFunctions()->freeCache(&cache_);
  }
}

HRESULT Shape(HDC dc, SCRIPT_CACHE* cache, std::wstring_view characters, SCRIPT_ANALYSIS& analysis,
              Glyphs& glyphs) {
  const Uniscribe& uniscribe = *UniscribeFunctions();
  const int length = ClampedInt(characters.size());
  // Uniscribe's own estimate first; it says when a text needs more.
  int capacity = length * 3 / 2 + 16;
  // Ten characters start with room for 31 glyphs; if Uniscribe answers E_OUTOFMEMORY, the next try
  // has 62.
  for (;;) {
    glyphs.ids.resize(static_cast<std::size_t>(capacity));
    glyphs.attributes.resize(static_cast<std::size_t>(capacity));
    glyphs.clusters.resize(static_cast<std::size_t>(length));
    int count = 0;
    const HRESULT result = uniscribe.shape(dc, cache, characters.data(), length, capacity,
                                           &analysis, glyphs.ids.data(), glyphs.clusters.data(),
                                           glyphs.attributes.data(), &count);
    if (result == E_OUTOFMEMORY && capacity < INT_MAX / 4) {
      capacity *= 2;
      continue;
    }
    // After a failure no glyphs remain, but `clusters` keeps its one entry per character.
    glyphs.ids.resize(SUCCEEDED(result) ? static_cast<std::size_t>(count) : 0);
    glyphs.attributes.resize(glyphs.ids.size());
    return result;
  }
}

}  // namespace zapotine::win
