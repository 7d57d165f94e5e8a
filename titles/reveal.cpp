#include "titles/reveal.h"

#include "titles/graphemes.h"

namespace zapotine {

void Reveal::StartReveal(const TitleList& titles) {
  view_.SetLabelColour(clRed);
  shown_ = 0;
  title_.clear();
  view_.SetLabelText({});
  view_.StartTicking();
  PickTitle(titles);
}

void Reveal::RevealTick() {
  if (shown_ < title_.size()) {
    // A letter and its accents, an emoji and its modifiers, a flag: each comes whole.
    shown_ = NextGraphemeBoundary(title_, shown_);
    view_.PlayTypingSound();
    view_.SetLabelText(ShownText());
    return;
  }
  view_.PlayClosingSound();
  view_.SetLabelColour(clNavy);
  view_.StopTicking();
}

void Reveal::PickTitle(const TitleList& titles) {
  shown_ = 0;
  if (titles.IsEmpty()) {
    title_.clear();
    return;
  }
  const std::int32_t index = rounds_.Draw(ClockSeed(clock_.Now()), titles.TitleCount());
  title_ = titles.TitleText(index);
}

}  // namespace zapotine
