#include "util/waiting_gradient.h"

#include <algorithm>
#include <chrono>

#include "platform/gui/canvas.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/arithmetic.h"
#include "util/unit_versions.h"

// This unit's version record, registered while the program runs.
const TUnitVersionInfo kWaitingGradientUnitVersion{"util/waiting_gradient.cpp", MX_VERSION, "",
                                                   "util"};
const TUnitVersionRegistration kWaitingGradientUnitRegistration(kWaitingGradientUnitVersion);

// --- The drawing thread ---------------------------------------------------------------

// What the worker and the steps it posts share; a posted step may run after
// the thread object is gone, so it holds this and not the object.
struct TImageDrawThread::Shared {
  std::mutex lock;
  std::condition_variable changed;
  bool paused = true;
  bool stop = false;
  bool stepPending = false;
  unsigned long long steps = 0;
  std::uint64_t uiThread = 0;
  std::function<void()> draw;  // user-interface thread only
};

TImageDrawThread::TImageDrawThread(std::function<void()> draw)
    : shared_(std::make_shared<Shared>()) {
  shared_->uiThread = GetCurrentThreadId();
  shared_->draw = std::move(draw);
  // The steps are posted to this thread's queue: it must exist before the
  // first one, or the worker takes this thread for gone and ends. A form
  // whose window is not made yet has not made it.
  EnsureMessageQueue();
  thread_ = std::thread([this] { Execute(); });
}

TImageDrawThread::~TImageDrawThread() {
  shared_->draw = nullptr;  // a step handed over already does nothing now
  {
    std::lock_guard<std::mutex> g(shared_->lock);
    shared_->stop = true;
  }
  shared_->changed.notify_all();
  thread_.join();
}

void TImageDrawThread::SetPaused(bool Value) {
  {
    std::lock_guard<std::mutex> g(shared_->lock);
    shared_->paused = Value;
  }
  shared_->changed.notify_all();
}

bool TImageDrawThread::Paused() const {
  std::lock_guard<std::mutex> g(shared_->lock);
  return shared_->paused;
}

unsigned long long TImageDrawThread::Steps() const {
  std::lock_guard<std::mutex> g(shared_->lock);
  return shared_->steps;
}

void TImageDrawThread::Execute() {
  std::shared_ptr<Shared> s = shared_;
  std::unique_lock<std::mutex> lk(s->lock);
  while (!s->stop) {
    s->changed.wait(lk, [&] { return s->stop || !s->paused; });
    if (s->stop) break;
    // The pause between steps; pausing or ending cuts it short.
    s->changed.wait_for(lk, std::chrono::milliseconds(stepDelay_.load()),
                        [&] { return s->stop || s->paused; });
    if (s->stop) break;
    if (s->paused) continue;
    // Hands the step to the user-interface thread and waits until it ran
    // (or the thread is told to end).
    s->stepPending = true;
    const bool posted = PostThreadCall(s->uiThread, [s] {
      std::function<void()> draw;
      {
        std::lock_guard<std::mutex> g(s->lock);
        if (!s->stop) draw = s->draw;
      }
      if (draw) draw();
      {
        std::lock_guard<std::mutex> g(s->lock);
        s->stepPending = false;
        ++s->steps;
      }
      s->changed.notify_all();
    });
    if (!posted) break;  // the user-interface thread is gone
    s->changed.wait(lk, [&] { return s->stop || !s->stepPending; });
  }
}

// --- The band ---------------------------------------------------------------------------

TWaitingGradient::TWaitingGradient(TComponent* AOwner) : TExGraphicControl(AOwner) {
  SetParentColor(true);
  SetBounds(Left(), Top(), 100, 10);
  source_ = {0, 0, gradientWidth_, Height()};
  target_ = {position_, 0, position_ + gradientWidth_, Height()};
  thread_ = std::make_unique<TImageDrawThread>([this] { StepBand(); });
  BuildBand();
}

TWaitingGradient::~TWaitingGradient() { thread_.reset(); }

void TWaitingGradient::SetActive(bool Value) {
  if (Value == Active()) return;
  if (Value && alwaysRestart_) RestartBand();
  thread_->SetPaused(!Value);
}

void TWaitingGradient::SetGradientWidth(int Value) {
  if (Value <= 0) return;
  gradientWidth_ = Value;
  position_ = -Value;
  source_ = {0, 0, Value, Height()};
  target_ = {position_, 0, position_ + Value, Height()};
  BuildBand();
}

void TWaitingGradient::SetStartColor(TColor Value) {
  if (startColor_ == Value) return;
  startColor_ = Value;
  BuildBand();
}

void TWaitingGradient::SetEndColor(TColor Value) {
  if (endColor_ == Value) return;
  endColor_ = Value;
  BuildBand();
}

void TWaitingGradient::StepBand() {
  if (movingRight_) {
    if (position_ + gradientWidth_ < Width()) {
      position_ += 2;
    } else {
      movingRight_ = false;
      BuildBand();
      position_ = Width();
    }
  } else {
    if (position_ > 0) {
      position_ -= 2;
    } else {
      movingRight_ = true;
      BuildBand();
      position_ = -gradientWidth_;
    }
  }
  target_ = {position_, 0, position_ + gradientWidth_, Height()};
  Repaint();
}

void TWaitingGradient::RestartBand() {
  position_ = -gradientWidth_;
  BuildBand();
}

void TWaitingGradient::BuildBand() {
  if (ComponentState().Contains(csLoading)) return;
  const TColor a = ColorToRGB(movingRight_ ? startColor_ : endColor_);
  const TColor b = ColorToRGB(movingRight_ ? endColor_ : startColor_);
  band_.SetSize(gradientWidth_, Height());
  const int n = std::min(gradientWidth_, Width());
  strips_ = 0;
  if (n < 1) return;
  const int first[3] = {GetRValue(a), GetGValue(a), GetBValue(a)};
  const int last[3] = {GetRValue(b), GetGValue(b), GetBValue(b)};
  float step[3];
  for (int k = 0; k < 3; ++k) step[k] = static_cast<float>(last[k] - first[k]) / n;
  const double stripWidth = static_cast<double>(gradientWidth_) / n;
  TCanvas& c = band_.GetCanvas();
  c.GetBrush().SetStyle(bsSolid);
  for (int i = 0; i <= n; ++i) {
    int ch[3];
    for (int k = 0; k < 3; ++k)
      ch[k] = static_cast<int>(Round(static_cast<long double>(first[k]) +
                                     static_cast<long double>(i) * step[k]));
    c.GetBrush().SetColor(RGB(ch[0], ch[1], ch[2]));
    c.FillRect({static_cast<int>(Round(i * stripWidth)), 0,
                static_cast<int>(Round((i + 1) * stripWidth)), Height()});
    ++strips_;
  }
}

void TWaitingGradient::Paint() {
  TCanvas* c = Canvas();
  if (!c) return;
  c->GetBrush().SetStyle(bsSolid);
  c->GetBrush().SetColor(Color());
  if (position_ > 0) c->FillRect({0, 0, position_, Height()});
  if (position_ + band_.GetWidth() < Width())
    c->FillRect({position_ + band_.GetWidth(), 0, Width(), Height()});
  c->CopyRect(target_, band_.GetCanvas(), source_);
}

void TWaitingGradient::Resize() {
  source_ = {0, 0, gradientWidth_, Height()};
  target_ = {0, 0, gradientWidth_, Height()};
  BuildBand();
  TExGraphicControl::Resize();
}

void TWaitingGradient::Loaded() {
  TExGraphicControl::Loaded();
  BuildBand();
}
