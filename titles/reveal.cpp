#include "titles/reveal.h"

#include "titles/graphemes.h"

namespace zapotine {

void Reveal::Start(const TitleList& titles) {
  view_.ShowStage(RevealStage::Typing);
  shown_ = 0;
  title_.clear();
  view_.SetLabelText({});
  view_.StartTicking();
  PickTitle(titles);
}

void Reveal::Tick() {
  if (shown_ < title_.size()) {
    // A letter and its accents, an emoji and its modifiers, a flag: each comes whole.
    shown_ = NextGraphemeBoundary(title_, shown_);
    view_.PlayTypingSound();
    view_.SetLabelText(ShownText());
    return;
  }
  view_.PlayClosingSound();
  view_.ShowStage(RevealStage::Finished);
  view_.StopTicking();
}

void Reveal::PickTitle(const TitleList& titles) {
  shown_ = 0;
  if (titles.IsEmpty()) {
    title_.clear();
    return;
  }
  const std::int32_t index = DrawIndex(ClockSeed(clock_.Now()), titles.TitleCount());
  title_ = titles.TitleText(index);
}

}  // namespace zapotine
