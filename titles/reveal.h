// Typing a chosen title out, one user-perceived character per timer tick.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "titles/pick.h"
#include "titles/title_list.h"

namespace zapotine {

// Where a reveal stands; the window shows each stage in colours of its own (red, then navy).
enum class RevealStage { Typing, Finished };

// What the reveal drives in the main window.
class RevealView {
 public:
  virtual ~RevealView() = default;
  virtual void SetLabelText(std::u16string_view text) = 0;
  virtual void ShowStage(RevealStage stage) = 0;
  // Ticks as fast as the system's timer allows, until stopped.
  virtual void StartTicking() = 0;
  virtual void StopTicking() = 0;
  virtual void PlayTypingSound() = 0;
  virtual void PlayClosingSound() = 0;
};

// The reveal's state: the chosen title, split into the part already shown and the part pending.
// Every tick moves one user-perceived character (an extended grapheme cluster: see graphemes.h)
// from the pending part to the shown part; the tick that finds nothing pending closes the reveal:
// closing sound, the finished stage, no more ticks.
class Reveal {
 public:
  Reveal(RevealView& view, UtcClock& clock) : view_(view), clock_(clock) {}

  // Starts typing a newly chosen title into a cleared label, at the typing stage.
  void Start(const TitleList& titles);
  void Tick();

  // Chooses a title at random from the clock and makes it the pending text. An empty list leaves
  // nothing pending.
  void PickTitle(const TitleList& titles);

  std::u16string_view ShownText() const { return std::u16string_view(title_).substr(0, shown_); }
  std::u16string_view PendingText() const { return std::u16string_view(title_).substr(shown_); }

 private:
  RevealView& view_;
  UtcClock& clock_;
  std::u16string title_;
  std::size_t shown_ = 0;
};

}  // namespace zapotine
