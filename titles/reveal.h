// Typing a chosen title out, one user-perceived character per timer tick.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "titles/colour.h"
#include "titles/pick.h"
#include "titles/title_list.h"

namespace zapotine {

// What the reveal drives in the main window.
class RevealView {
 public:
  virtual ~RevealView() = default;
  virtual void SetLabelText(std::u16string_view text) = 0;
  virtual void SetLabelColour(Colour colour) = 0;
  // Ticks as fast as the system's timer allows, until stopped.
  virtual void StartTicking() = 0;
  virtual void StopTicking() = 0;
  virtual void PlayTypingSound() = 0;
  virtual void PlayClosingSound() = 0;
};

// The reveal's state: the chosen title, split into the part already shown and the part pending.
// Every tick moves one user-perceived character (an extended grapheme cluster: see graphemes.h)
// from the pending part to the shown part; the tick that finds nothing pending closes the reveal:
// closing sound, navy text, no more ticks.
class Reveal {
 public:
  Reveal(RevealView& view, UtcClock& clock) : view_(view), clock_(clock) {}

  // Starts typing a newly chosen title into a cleared, red label.
  void StartReveal(const TitleList& titles);
  void RevealTick();

  // Chooses a title at random from the clock, among those not shown yet in this round, and makes
  // it the pending text. An empty list leaves nothing pending.
  void PickTitle(const TitleList& titles);
  // A new list: every title may come again, from the next pick on.
  void StartAfresh() { rounds_.StartAfresh(); }

  std::u16string_view ShownText() const { return std::u16string_view(title_).substr(0, shown_); }
  std::u16string_view PendingText() const { return std::u16string_view(title_).substr(shown_); }

 private:
  RevealView& view_;
  UtcClock& clock_;
  TitleRounds rounds_;
  std::u16string title_;
  std::size_t shown_ = 0;
};

}  // namespace zapotine
