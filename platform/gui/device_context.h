#pragma once
// `TDeviceContext`: a canvas on the pixels of a window, owned by whoever made
// it. A paint context (BeginPaint) draws in the window's invalid area; a
// client context (GetDC) in its client area; a window context
// (GetWindowDC) on the whole window, non-client area included. Each is
// clipped to the visible part of the window. Whatever the context may have
// drawn is shown on the screen once it is released (or unbound), so drawing
// outside painting reaches the screen too.
//
// A client or window context can be kept: Canvas() binds it again to the
// window's current place and visible part when the window moved, was
// resized, shown or hidden since (pens, brush and font are kept). A loose
// context (a control's canvas outside painting) is unbound by the window
// system when the loop takes its next message, which shows what it drew.
//
// Thread rule: user-interface thread only.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/gui/messages.h"
#include "platform/gui/region.h"

class TBitmap;
class TCanvas;

enum class TDCKind { Paint, Client, Window };

class TDeviceContext {
 public:
  // A context on `wnd`; a paint context is limited to `paintArea` (root
  // coordinates) as well. Raises EWindowError for an invalid window.
  TDeviceContext(HWND wnd, TDCKind kind, const TRegion* paintArea = nullptr);
  ~TDeviceContext();
  TDeviceContext(const TDeviceContext&) = delete;
  TDeviceContext& operator=(const TDeviceContext&) = delete;

  // The canvas, bound to the window's current place.
  TCanvas& Canvas();
  HWND Window() const { return wnd_; }
  TDCKind Kind() const { return kind_; }
  // The drawable area in root-window coordinates when bound.
  TRect BoundArea() const;
  // Unbound at the loop's next message.
  void SetLoose(bool loose) { loose_ = loose; }
  // Gives up the binding; what may have been drawn is marked for showing.
  void Unbind();
  // The window went away: the context draws nowhere from now on.
  void Orphan();

 private:
  void Bind();

  HWND wnd_;
  TDCKind kind_;
  std::optional<TRegion> paintArea_;
  std::shared_ptr<TBitmap> surface_;
  std::unique_ptr<TCanvas> canvas_;
  bool bound_ = false;
  bool loose_ = false;
  bool orphan_ = false;
  std::uint64_t serial_ = 0;
  TRect area_;  // root coordinates of the drawable area while bound
};
