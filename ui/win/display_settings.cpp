/*
 * Reads the user's display settings afresh from Windows at each call and keeps nothing between
 * calls.
 */
#include "ui/win/display_settings.h"

namespace zapotine::win {

SystemLook ReadSystemLook() {
  HIGHCONTRASTW contrast{};
  // SystemParametersInfoW needs the structure's size here before the call; a call that fails
  // counts as high contrast off.
  contrast.cbSize = sizeof contrast;
  const bool highContrast =
      SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) != FALSE &&
      (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
  return {highContrast,
          GetSysColor(COLOR_WINDOW),
          GetSysColor(COLOR_WINDOWTEXT),
          GetSysColor(COLOR_HIGHLIGHT),
          GetSysColor(COLOR_HIGHLIGHTTEXT),
          GetSysColor(COLOR_GRAYTEXT)};
}

bool AnimationsOn() {
  BOOL on = TRUE;
  if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &on, 0)) {
    return true;
  }
  return on != FALSE;
}

}  // namespace zapotine::win
