// A control whose changes screen readers announce without it taking the focus: a polite live
// region, told of each change that is worth hearing.
#pragma once

#include <windows.h>

#include <memory>

struct IAccPropServices;

namespace zapotine::win {

class LiveRegion {
 public:
  explicit LiveRegion(HWND control) : control_(control) {}
  LiveRegion(const LiveRegion&) = delete;
  LiveRegion& operator=(const LiveRegion&) = delete;
  ~LiveRegion();

  // Tells screen readers that the control's text changed and should be read. The first time, it
  // marks the control as a polite live region, when the system's accessibility services can,
  // through COM entered on this thread (the window's, apartment-threaded): done then rather than
  // at start, which it would slow. The change is told whether they could or not.
  void Announce();

  // Takes the mark off, while the control still exists, and leaves COM. On the thread that
  // announced.
  void Forget();

 private:
  struct Release {
    void operator()(IAccPropServices* services) const;
  };

  void MarkPolite();

  HWND control_;
  bool marked_ = false;
  // Whether this thread entered COM for the services, and must leave it once they are gone.
  bool enteredCom_ = false;
  std::unique_ptr<IAccPropServices, Release> services_;
};

}  // namespace zapotine::win
