// The program's colours: its own red, navy, white, yellow, lime and black, or, under high
// contrast, the colours of the user's theme.
#pragma once

#include "ui/colour.h"
#include "ui/win/display_settings.h"

namespace zapotine {

struct Ink {
  Colour text;
  Colour background;

  bool operator==(const Ink&) const = default;
};

struct Palette {
  Colour mainWindow;
  Ink typing;    // the title while it is typed
  Ink finished;  // the whole title
  Colour aboutWindow;
  Ink aboutName;   // the product's name in the About box
  Ink aboutText;   // its tagline
  Ink aboutLines;  // who made it and where to write
  Ink seen;        // a title taken out of the list as seen

  bool operator==(const Palette&) const = default;
};

Palette PaletteFor(const win::SystemLook& look);

}  // namespace zapotine
