#include "ui/palette.h"

namespace zapotine {

Palette PaletteFor(const win::SystemLook& look) {
  if (!look.highContrast) {
    return {clWhite,           {clRed, clWhite},    {clNavy, clWhite}, clBlack, {clYellow, clBlack},
            {clLime, clBlack}, {clYellow, clBlack}, {clGrey, clWhite}};
  }
  const Ink text{look.windowText, look.window};
  // Typing must stay distinguishable from finished: the selection's colours, or, in a theme
  // where they are the text's own, the text's colours swapped.
  Ink typing{look.highlightText, look.highlight};
  if (typing == text) {
    typing = {look.window, look.windowText};
  }
  return {look.window, typing, text, look.window, text, text, text, {look.grayText, look.window}};
}

}  // namespace zapotine
