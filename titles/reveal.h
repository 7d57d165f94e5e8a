// Typing a chosen title out, one user-perceived character per timer tick.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "titles/pick.h"
#include "titles/title_list.h"

namespace zapotine {

// How the label shows its title: being typed, complete, or taken out of the list as seen. The
// window gives each its colours.
enum class RevealStage { Typing, Finished, Seen };

// What the reveal drives in the main window.
class RevealView {
 public:
  virtual ~RevealView() = default;
  virtual void SetLabelText(std::u16string_view text) = 0;
  virtual void ShowStage(RevealStage look) = 0;
  // Ticks as fast as the system's timer allows, until stopped.
  virtual void StartTicking() = 0;
  virtual void StopTicking() = 0;
  virtual void PlayTypingSound() = 0;
  virtual void PlayClosingSound() = 0;
  // Tells screen readers that the label now holds a whole title.
  virtual void AnnounceTitle() = 0;
  // Whether the user lets programs animate; asked again at each new title.
  virtual bool AnimationsOn() = 0;
};

// The reveal's state: the chosen title, split into the part already shown and the part pending.
// Every tick moves one user-perceived character (an extended grapheme cluster: see graphemes.h)
// from the pending part to the shown part; the tick that finds nothing pending closes the reveal:
// closing sound, the finished look, no more ticks, and the title announced. A user who turned
// animations off gets each new title whole at once, closed the same way.
class Reveal {
 public:
  Reveal(RevealView& view, UtcClock& clock) : view_(view), clock_(clock) {}

  // Starts typing a newly chosen title into a cleared label, in the typing look.
  void Start(const TitleList& titles);
  void Tick();

  // Chooses a title at random from the clock, among those not shown yet in this round, and makes
  // it the pending text. An empty list leaves nothing pending.
  void PickTitle(const TitleList& titles);
  // A new list: every title may come again, from the next pick on.
  void StartAfresh() { rounds_.StartAfresh(); }
  // Picks only among the entries set in `kept` of a list of `count` (see TitleRounds::KeepOnly),
  // until the list changes.
  void KeepOnly(std::int32_t count, std::vector<std::uint64_t> kept) {
    rounds_.KeepOnly(count, std::move(kept));
  }
  // The same file read again, `before` the list picked from until now: the titles shown in this
  // round that `after` still holds stay shown, and its other titles join the round. A title is
  // its text: written twice, each of its entries is matched once.
  void CarryRoundOver(const TitleList& before, const TitleList& after);

  // The entry on screen, whole and finished, that "Vu !" may take out; -1 when there is none.
  std::int32_t FinishedEntry() const;
  // The title on screen was taken out of the list: entry `removed` of the list as it was when
  // `listKept`, the other entries keeping their place; otherwise the list was read afresh. The
  // title stays, marked as seen, and is told once more.
  void MarkSeen(std::int32_t removed, bool listKept);
  // The title last marked seen was put back as entry `inserted` of `titles`, the list now, the
  // others keeping their place when `listKept`: when it is still on screen, it shows as a finished
  // title again.
  void PutBack(const TitleList& titles, std::int32_t inserted, bool listKept);

  std::u16string_view ShownText() const { return std::u16string_view(title_).substr(0, shown_); }
  std::u16string_view PendingText() const { return std::u16string_view(title_).substr(shown_); }

 private:
  void ShowWholeTitle(const TitleList& titles);
  void Close();
  void AnnounceOnce();

  RevealView& view_;
  UtcClock& clock_;
  TitleRounds rounds_;
  std::u16string title_;
  std::size_t shown_ = 0;
  std::int32_t entry_ = -1;  // the entry the title is, -1 when it is none
  bool closed_ = false;      // the title is whole and in its finished look
  bool seen_ = false;
  // Each title is announced once, when it is complete; an abandoned one never is.
  bool announcePending_ = false;
};

}  // namespace zapotine
