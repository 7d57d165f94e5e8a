#include "ui/sounds.h"

#include <optional>
#include <utility>

namespace zapotine {

// The two players, which live on the sounds' thread: an MCI device answers only the thread that
// opened it.
class Sounds::Players final : public win::Worker::Service {
 public:
  Players(SoundPlayer::Opener typing, SoundPlayer::Opener closing, SoundPlayer::Clock clock,
          std::function<void()> prepareOutput)
      : openTyping_(std::move(typing)),
        openClosing_(std::move(closing)),
        clock_(std::move(clock)),
        prepareOutput_(std::move(prepareOutput)) {}

  void Start() override {
    typing_.emplace(std::move(openTyping_), clock_);
    closing_.emplace(std::move(openClosing_), clock_);
    prepareOutput_();
  }

  // A new title first: its first letter's sound is among the requests of the same round.
  void Serve(unsigned requests) override {
    if (!typing_ || !closing_) {
      return;
    }
    if (requests & kClearRefusals) {
      typing_->ClearRefusal();
      closing_->ClearRefusal();
    }
    if (requests & kTyping) {
      typing_->Play();
    }
    if (requests & kClosing) {
      closing_->Play();
    }
  }

  void Finish() override {
    typing_.reset();
    closing_.reset();
  }

 private:
  SoundPlayer::Opener openTyping_;
  SoundPlayer::Opener openClosing_;
  SoundPlayer::Clock clock_;
  std::function<void()> prepareOutput_;
  std::optional<SoundPlayer> typing_;
  std::optional<SoundPlayer> closing_;
};

Sounds::Sounds(SoundPlayer::Opener typing, SoundPlayer::Opener closing, SoundPlayer::Clock clock,
               std::function<void()> prepareOutput)
    : worker_(std::make_shared<Players>(std::move(typing), std::move(closing), std::move(clock),
                                        std::move(prepareOutput))) {}

void Sounds::StartSoundThread() {
  threadWanted_ = true;
  if (on_) {
    worker_.StartThread();
  }
}

void Sounds::SwitchOn(bool on) {
  on_ = on;
  if (!on) {
    worker_.Withdraw(kTyping | kClosing);
    return;
  }
  if (threadWanted_) {
    worker_.StartThread();
  }
  Request(kClearRefusals);
}

}  // namespace zapotine
