#pragma once
// `TTimer`: raises OnTimer every Interval milliseconds on the loop's
// thread while Enabled; an Interval of 0 never fires. A window-message
// timer of a hidden window of its own.

#include "platform/rtl/classes.h"

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned Value);

  TNotifyEvent OnTimer;

 protected:
  void Loaded() override;
  virtual void Timer();

 private:
  void UpdateTimer();

  bool enabled_ = true;
  unsigned interval_ = 1000;
  std::uintptr_t window_ = 0;
  bool running_ = false;
};
