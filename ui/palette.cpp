#include "ui/palette.h"

namespace zapotine {

Palette PaletteFor(const win::SystemLook& look) {
  if (!look.highContrast) {
    return {.mainWindow = clWhite,
            .typing = {clRed, clWhite},
            .finished = {clNavy, clWhite},
            .aboutWindow = clBlack,
            .aboutName = {clYellow, clBlack},
            .aboutText = {clLime, clBlack},
            .aboutLines = {clYellow, clBlack},
            .seen = {clGrey, clWhite}};
  }
  const Ink text{look.windowText, look.window};
  // Typing must stay distinguishable from finished: the selection's colours, or, in a theme
  // where they are the text's own, the text's colours swapped.
  Ink typing{look.highlightText, look.highlight};
  if (typing == text) {
    typing = {look.window, look.windowText};
  }
  return {.mainWindow = look.window,
          .typing = typing,
          .finished = text,
          .aboutWindow = look.window,
          .aboutName = text,
          .aboutText = text,
          .aboutLines = text,
          .seen = {look.grayText, look.window}};
}

}  // namespace zapotine
