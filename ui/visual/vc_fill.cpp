/*
 * Holds the settings that say how an area is filled, plus small option objects for alpha blending,
 * bitmap effects, colour and control flags. The objects form a chain: a gradient reports its
 * changes to the fill that owns it, the fill inside an alpha object reports to that object, and
 * the alpha object reports to the effect object, which then marks its buffer stale. The CopyFrom
 * overrides take over a source of their own type and leave others to the base class. Copies write
 * fields directly, and nested objects are assigned between BeginUpdate and EndUpdate(false).
 */
#include "ui/visual/vc_fill.h"

#include <cmath>
#include <cstdio>

#include "platform/gui/gui_classes.h"

// --- Shape fill --------------------------------------------------------

TVcShapeFill::TVcShapeFill() : gradient_(std::make_unique<TVcGradient>()) {
  gradient_->OnChange = [this](TObject* s) { ChildChanged(s); };
}

// The handler captures this, and gradient_ is destroyed only after this body, so the link is cut
// first.
TVcShapeFill::~TVcShapeFill() { gradient_->OnChange = nullptr; }

std::string TVcShapeFill::DescribeSettings() const {
  // Indexed by style_, so the names must keep the order of TVcFillStyle: sfGradient is 5 and gives
  // "{Gradient}".
  static const char* const names[] = {"Disabled", "BitmapBrush", "Brush", "Bitmap", "BitmapList", "Gradient"};
  return std::string("{") + names[style_] + "}";
}

void TVcShapeFill::CopyShape(TVcShapeFill& s) {
  Bitmap.Assign(s.Bitmap);
  ListBitmap.Assign(s.ListBitmap);
  gradient_->BeginUpdate();
  gradient_->Assign(s.gradient_.get());
  gradient_->EndUpdate(false);
  style_ = s.style_;
  tileMode_ = s.tileMode_;
}

bool TVcShapeFill::CopyFrom(TPersistent* Source) {
  auto* s = dynamic_cast<TVcShapeFill*>(Source);
  if (!s) return TVcObject::CopyFrom(Source);
  CopyShape(*s);
  return true;
}

TVcFillObject::TVcFillObject() {
  BeginUpdate();
  style_ = sfNone;
  alignment_ = agTopLeft;
  EndUpdate(false);
}

// Alignment and offsets count only for a bitmap that is drawn untiled; with the default tmTile
// this is false.
bool TVcFillObject::PlacementMatters() const {
  return (style_ == sfBitmap || style_ == sfBitmapList) && tileMode_ == tmNone;
}

void TVcFillObject::SetAlignment(TVcAlignment v) {
  if (v == alignment_) return;
  alignment_ = v;
  if (PlacementMatters()) NotifyChange();
}

void TVcFillObject::SetOffset(int index, int v) {
  // Index 0 is X; any other index means Y.
  int& field = index == 0 ? offsetX_ : offsetY_;
  if (v == field) return;
  field = v;
  if (PlacementMatters()) NotifyChange();
}

bool TVcFillObject::CopyFrom(TPersistent* Source) {
  // A source that is only a TVcShapeFill goes to the base, which copies the shape part and leaves
  // Brush and options_ alone.
  auto* s = dynamic_cast<TVcFillObject*>(Source);
  if (!s) return TVcShapeFill::CopyFrom(Source);
  Brush = s->Brush;
  options_ = s->options_;
  CopyShape(*s);  // alignment and offsets stay the target's own
  return true;
}

// --- Alpha ---------------------------------------------------------------

TVcAlphaObject::TVcAlphaObject() {
  fill_.OnChange = [this](TObject* s) { ChildChanged(s); };
}

void TVcAlphaObject::SetImageList(TVcImageListItem*) {
  imageList_ = nullptr;
  // With the list gone, this empties the fill's ListBitmap and reports a change, even if no list
  // was set before.
  UpdateImage();
}

void TVcAlphaObject::SetIndex(int index, int) {
  (index == 0 ? imageIndex_ : listIndex_) = 0;
  UpdateImage();
}

void TVcAlphaObject::SetStrength(float) {
  // Only a real change is reported: the first call takes 0.6 to 0 and notifies, a second call is
  // silent.
  const bool was = strength_ != 0.0f;
  strength_ = 0.0f;
  if (was) ChildChanged(this);
}

void TVcAlphaObject::UpdateImage() {
  if (!imageList_ || !imageList_->GetImage(imageIndex_, fill_.ListBitmap)) fill_.ListBitmap.SetSize(0, 0);
  ChildChanged(&fill_);
}

std::string TVcAlphaObject::DescribeSettings() const {
  const TVcFillStyle s = fill_.Style();
  if (s == sfNone) return "{Disabled}";
  const char* kind = s == sfBrush ? "brush" : (s == sfBitmap || s == sfBitmapList) ? "bmp" : s == sfGradient ? "grad" : "";
  char strength[32];
  // A gradient fill at the initial strength reads "{Enabled (grad), strength: 0.600}".
  std::snprintf(strength, sizeof strength, "%.3f", static_cast<double>(strength_));
  return std::string("{Enabled (") + kind + "), strength: " + strength + "}";
}

bool TVcAlphaObject::CopyFrom(TPersistent* Source) {
  auto* s = dynamic_cast<TVcAlphaObject*>(Source);
  if (!s) return TVcObject::CopyFrom(Source);
  fill_.BeginUpdate();
  fill_.Assign(&s->fill_);
  fill_.EndUpdate(false);
  transparent_ = s->transparent_;
  strength_ = s->strength_;
  imageIndex_ = s->imageIndex_;
  listIndex_ = s->listIndex_;
  imageList_ = s->imageList_;
  return true;
}

// --- Bitmap effects ------------------------------------------------------

TVcBitmapEffectObject::TVcBitmapEffectObject() {
  alpha_.OnChange = [this](TObject* s) { ChildChanged(s); };
}

void TVcBitmapEffectObject::SetSwitch(int index, bool) {
  if (index < 0 || index > 5) return;
  // The Buffered switch drops the stored picture on each call, even when the switch was off
  // already.
  if (index == 4) {
    bufferValid_ = false;
    buffer_.reset();
  }
  const bool was = switches_[index];
  switches_[index] = false;
  if (was) ChildChanged(this);
}

void TVcBitmapEffectObject::SetBrightness(int) {
  const bool was = brightness_ != 0;
  brightness_ = 0;
  if (was) ChildChanged(this);
}

void TVcBitmapEffectObject::ChildChanged(TObject* Sender) {
  // Setters of this object pass through here as well as changes from alpha_, so either kind leaves
  // the buffer marked invalid.
  TVcObject::ChildChanged(Sender);
  InvalidateBuffer();
}

std::string TVcBitmapEffectObject::DescribeSettings() const {
  std::string s;
  // Puts a comma before each name but the first; with only an alpha fill set the text is
  // "{alpha}".
  auto add = [&](bool on, const char* name) {
    if (on) s += (s.empty() ? "" : ",") + std::string(name);
  };
  add(alpha_.FillObject().Style() != sfNone, "alpha");
  add(switches_[0], "FV");
  add(switches_[1], "FH");
  add(switches_[2], "GS");
  add(switches_[3], "INV");
  add(brightness_ != 0, "B");
  return "{" + (s.empty() ? std::string("Disabled") : s) + "}";
}

bool TVcBitmapEffectObject::CopyFrom(TPersistent* Source) {
  auto* s = dynamic_cast<TVcBitmapEffectObject*>(Source);
  if (!s) return TVcObject::CopyFrom(Source);
  for (int i = 0; i < 4; ++i) switches_[i] = s->switches_[i];
  brightness_ = s->brightness_;
  // Going through SetSwitch instead of copying the flag drops the target's own buffer and leaves
  // the switch off.
  SetSwitch(4, s->switches_[4]);
  alpha_.BeginUpdate();
  alpha_.Assign(&s->alpha_);
  alpha_.EndUpdate(false);
  return true;
}

// --- Colour and control settings ----------------------------------------

std::string TVcColorObject::DescribeSettings() const {
  return ColorToText(color_);
}

bool TVcColorObject::CopyFrom(TPersistent* Source) {
  auto* s = dynamic_cast<TVcColorObject*>(Source);
  if (!s) return TVcObject::CopyFrom(Source);
  color_ = s->color_;
  return true;
}

bool TVcCtlSettings::CopyFrom(TPersistent* Source) {
  auto* s = dynamic_cast<TVcCtlSettings*>(Source);
  if (!s) return TVcObject::CopyFrom(Source);
  transparent_ = s->transparent_;
  ctlXP_ = s->ctlXP_;
  return true;
}

// --- Face states ----------------------------------------------------------

const char* const FaceConditionNames[7] = {"Focused", "MouseAbove", "Down", "Modified",
                                           "ReadOnly", "WrongData", "Disabled"};

// Built on the first call and kept until the program ends, so the reference stays valid. Each row
// but Normal holds exactly one 1, under the condition that names the state: Hot has it at index 1
// (MouseAbove), Error at index 5 (WrongData). Normal is 2 throughout.
const std::vector<TVcFaceState>& FaceStateTable() {
  static const std::vector<TVcFaceState> table = {
      {"Disabled", {0, 0, 0, 0, 0, 0, 1}}, {"Error", {0, 0, 0, 0, 0, 1, 2}},
      {"Focused", {1, 0, 0, 0, 0, 2, 2}},  {"ReadOnly", {2, 0, 0, 0, 1, 2, 2}},
      {"Hot", {2, 1, 0, 0, 2, 2, 2}},      {"Pressed", {2, 2, 1, 0, 2, 2, 2}},
      {"Modified", {2, 2, 2, 1, 2, 2, 2}}, {"Normal", {2, 2, 2, 2, 2, 2, 2}}};
  return table;
}
