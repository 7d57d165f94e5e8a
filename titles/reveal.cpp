#include "titles/reveal.h"

#include "titles/graphemes.h"

namespace zapotine {

void Reveal::Start(const TitleList& titles) {
  if (!view_.AnimationsOn()) {
    return ShowWholeTitle(titles);
  }
  view_.ShowStage(RevealStage::Typing);
  shown_ = 0;
  title_.clear();
  view_.SetLabelText({});
  view_.StartTicking();
  PickTitle(titles);
  announcePending_ = true;
}

void Reveal::Tick() {
  if (shown_ < title_.size()) {
    // A letter and its accents, an emoji and its modifiers, a flag: each comes whole.
    shown_ = NextGraphemeBoundary(title_, shown_);
    view_.PlayTypingSound();
    view_.SetLabelText(ShownText());
    return;
  }
  Close();
}

// No typing: the label goes straight to the finished look, then takes the whole title, so that it
// never shows a title in the typing look.
void Reveal::ShowWholeTitle(const TitleList& titles) {
  PickTitle(titles);
  view_.ShowStage(RevealStage::Finished);
  shown_ = title_.size();
  view_.SetLabelText(ShownText());
  view_.PlayClosingSound();
  view_.StopTicking();
  announcePending_ = true;
  AnnounceOnce();
}

void Reveal::Close() {
  view_.PlayClosingSound();
  view_.ShowStage(RevealStage::Finished);
  view_.StopTicking();
  AnnounceOnce();
}

void Reveal::AnnounceOnce() {
  // An empty title has nothing to say.
  if (announcePending_ && !title_.empty()) {
    view_.AnnounceTitle();
  }
  announcePending_ = false;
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
