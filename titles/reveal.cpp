#include "titles/reveal.h"

#include "titles/graphemes.h"

#include <unordered_map>
#include <vector>

namespace zapotine {

namespace {

// The entry of `titles` whose text is `title`: `likely` when it is one (a list read afresh
// mostly keeps its entries where they were), else the first; -1 when none is.
std::int32_t EntryOfText(const TitleList& titles, std::u16string_view title, std::int32_t likely) {
  if (likely >= 0 && likely < titles.TitleCount() && titles.TitleText(likely) == title) {
    return likely;
  }
  for (std::int32_t entry = 0; entry < titles.TitleCount(); ++entry) {
    if (titles.TitleText(entry) == title) {
      return entry;
    }
  }
  return -1;
}

}  // namespace

void Reveal::Start(const TitleList& titles) {
  if (!view_.AnimationsOn()) {
    return ShowWholeTitle(titles);
  }
  view_.ShowStage(RevealStage::Typing);
  closed_ = false;
  seen_ = false;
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
  closed_ = true;
  seen_ = false;
  view_.ShowStage(RevealStage::Finished);
  shown_ = title_.size();
  view_.SetLabelText(ShownText());
  view_.PlayClosingSound();
  view_.StopTicking();
  announcePending_ = true;
  AnnounceOnce();
}

void Reveal::Close() {
  if (seen_) {
    return;  // a late tick: the title was whole, and now shows as seen
  }
  closed_ = true;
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
  entry_ = -1;
  if (titles.IsEmpty()) {
    title_.clear();
    return;
  }
  const std::int32_t index = rounds_.Draw(ClockSeed(clock_.Now()), titles.TitleCount());
  title_ = titles.TitleText(index);
  entry_ = index;
}

std::int32_t Reveal::FinishedEntry() const {
  if (!closed_ || seen_ || title_.empty() || shown_ != title_.size()) {
    return -1;
  }
  return entry_;
}

void Reveal::MarkSeen(std::int32_t removed, bool listKept) {
  if (listKept) {
    rounds_.RemoveEntry(removed);
  } else {
    rounds_.StartAfresh();
  }
  seen_ = true;
  entry_ = -1;
  view_.ShowStage(RevealStage::Seen);
  view_.SetLabelText(title_ + u" : vu !");
  view_.AnnounceTitle();
}

void Reveal::PutBack(const TitleList& titles, std::int32_t inserted, bool listKept) {
  if (listKept) {
    rounds_.InsertEntry(inserted, /*drawn=*/true);
  } else {
    rounds_.StartAfresh();
  }
  if (!seen_) {
    // Another title is on screen by now. In a list that kept its order it only moved; a list read
    // afresh from a file another program changed holds it as the entry of its text, if any, which
    // "Vu !" must still take.
    if (!listKept) {
      entry_ = EntryOfText(titles, title_, entry_);
    } else if (entry_ >= inserted) {
      ++entry_;
    }
    return;
  }
  seen_ = false;
  entry_ = inserted;
  view_.ShowStage(RevealStage::Finished);
  view_.SetLabelText(title_);
}

void Reveal::CarryRoundOver(const TitleList& before, const TitleList& after) {
  const std::int32_t last = rounds_.LastDrawn();
  std::vector<std::int32_t> shown = rounds_.DrawnInRound();
  // Draws made from another list than `before` (none yet, or a list replaced since) say nothing
  // of its titles.
  if (!shown.empty() && shown.back() >= before.TitleCount()) {
    shown.clear();
  }
  // How many entries of each shown title are still to be matched.
  std::unordered_map<std::u16string, std::int32_t> unmatched;
  for (const std::int32_t entry : shown) {
    ++unmatched[before.TitleText(entry)];
  }
  const std::u16string onScreen =
      last >= 0 && last < before.TitleCount() ? before.TitleText(last) : std::u16string();
  bool onScreenKept = last < 0 || last >= before.TitleCount();
  std::vector<std::int32_t> stillShown;
  std::int32_t newLast = -1;
  for (std::int32_t entry = 0; entry < after.TitleCount() && !unmatched.empty(); ++entry) {
    const std::u16string title = after.TitleText(entry);
    const auto found = unmatched.find(title);
    if (found == unmatched.end()) {
      continue;
    }
    stillShown.push_back(entry);
    if (!onScreenKept && title == onScreen) {
      newLast = entry;
      onScreenKept = true;
    }
    if (--found->second == 0) {
      unmatched.erase(found);
    }
  }
  rounds_.CarryOver(after.TitleCount(), stillShown, newLast);
}

}  // namespace zapotine
