/*
 * Copies and describes the option objects behind captions, layouts and gradients, and derives a
 * gradient's colour ramp from its settings. The CopyFrom overrides test the source by cast: a
 * foreign type ends in the base version, and a derived class copies its own fields after its
 * parent's copy succeeded. They write fields directly instead of using the setters. A gradient's
 * ramp and optional palette are derived state that must be rebuilt when a setting changes, because
 * Fill takes the ramp as it stands.
 */
#include "ui/visual/vc_gradient.h"

bool TVcGlyphTextLayout::CopyFrom(TPersistent* Source) {
  auto* s = dynamic_cast<TVcGlyphTextLayout*>(Source);
  if (!s) return TVcObject::CopyFrom(Source);
  Alignment = s->Alignment;
  AlignText2Glyph = s->AlignText2Glyph;
  OffsetX = s->OffsetX;
  OffsetY = s->OffsetY;
  Spacing = s->Spacing;
  return true;
}

// A plain TVcGlyphTextLayout is a valid source too: the arrow fields then keep their values and
// the result is still true.
bool TVcButtonLayout::CopyFrom(TPersistent* Source) {
  if (!TVcGlyphTextLayout::CopyFrom(Source)) return false;
  if (auto* s = dynamic_cast<TVcButtonLayout*>(Source)) {
    Arrow = s->Arrow;
    ArrowColor = s->ArrowColor;
    ArrowIndent = s->ArrowIndent;
    ArrowPosition = s->ArrowPosition;
    ArrowSize = s->ArrowSize;
  }
  return true;
}

namespace {
// Indexed by TVcThreeDStyle, so the order must follow the enum, from tdNone at 0 to tdExtrudeEnh
// at 10.
const char* const kStyleNames[] = {"Disabled",      "sunken",        "raised",
                                   "sunken shadow", "raised shadow", "PColor sunken",
                                   "PColor raised", "shadow",        "outline",
                                   "extrude",       "extrude enh"};
const char* const kGradientNames[] = {"horizontal",  "vertical",     "square",        "elliptic",
                                      "top left",    "top right",    "bottom left",   "bottom right",
                                      "top left diag", "top right diag"};
}  // namespace

std::string TVc3DCaption::DescribeSettings() const {
  return std::string("{") + kStyleNames[Style] + "}";
}

bool TVc3DCaption::CopyFrom(TPersistent* Source) {
  auto* s = dynamic_cast<TVc3DCaption*>(Source);
  if (!s) return TVcObject::CopyFrom(Source);
  DisabledStyle = s->DisabledStyle;
  LightDepth = s->LightDepth;
  ShadowDepth = s->ShadowDepth;
  LightColor = s->LightColor;
  ShadowColor = s->ShadowColor;
  Orientation = s->Orientation;
  Style = s->Style;
  Tracing = s->Tracing;
  return true;
}

void TVcFxCaption::SetAngle(int v) {
  // The remainder keeps the sign of v, so a negative one is lifted into 0..359: -90 becomes 270,
  // and 725 becomes 5.
  v %= 360;
  if (v < 0) v += 360;
  SetField(angle_, v);
}

void TVcFxCaption::SetTextOrigin(int x, int y) {
  BeginUpdate();
  PosX = x;
  PosY = y;
  EndUpdate(false);
}

std::string TVcFxCaption::DescribeSettings() const {
  std::string s = TVc3DCaption::DescribeSettings();
  if (angle_ == 0) return s;
  // The closing brace gives way to a comma, so {raised} at 90 degrees ends up as {raised, rot:
  // 90°}; with tdNone the style name is dropped.
  s = Style == tdNone ? std::string("{") : s.substr(0, s.size() - 1) + ",";
  return s + " rot: " + std::to_string(angle_) + "\xB0}";
}

bool TVcFxCaption::CopyFrom(TPersistent* Source) {
  if (!TVc3DCaption::CopyFrom(Source)) return false;
  if (auto* s = dynamic_cast<TVcFxCaption*>(Source)) {
    angle_ = s->angle_;
    PosX = s->PosX;
    PosY = s->PosY;
  }
  return true;
}

TVcGradient::TVcGradient() { BuildRamp(); }

void TVcGradient::SetColor(TColor v) {
  if (v == color_) return;
  color_ = v;
  BuildRamp();
  NotifyChange();
}

void TVcGradient::SetColorList(const TVcColorList& v) {
  BeginUpdate();
  colorList_ = v;
  EndUpdate(true);
}

void TVcGradient::NotifyChange() {
  // Rebuilt before the change is passed on, so that a handler reading Ramp() or Palette() finds
  // the new colours.
  BuildRamp();
  TVcObject::NotifyChange();
}

void TVcGradient::BuildRamp() {
  palette_.reset();
  ramp_.clear();
  if (twoColors_) {
    BuildColorRamp(color_, endColor_, colorCount_, true, &ramp_);
  } else if (colorList_.size() >= 2) {
    // Integer division: 16 colours over a list of three give 5 for both neighbouring pairs. A list
    // of fewer than two colours leaves the ramp empty.
    const int each = colorCount_ / static_cast<int>(colorList_.size());
    for (std::size_t i = 0; i + 1 < colorList_.size(); ++i)
      BuildColorRamp(colorList_[i], colorList_[i + 1], each, i == 0, &ramp_);
  }
  if (paletteRealize_) palette_ = CreateRampPalette(ramp_);
}

std::string TVcGradient::DescribeSettings() const {
  return std::string(kGradientNames[style_]) + ", Col: " + std::to_string(colorCount_) +
         (twoColors_ ? ", 2 col mode" : ", mult. col mode");
}

void TVcGradient::Fill(TCanvas& canvas, const TRect& rect, unsigned flags) const {
  FillGradient(canvas, rect, style_, 0, flags, ramp_);
}

bool TVcGradient::CopyFrom(TPersistent* Source) {
  auto* s = dynamic_cast<TVcGradient*>(Source);
  if (!s) return TVcObject::CopyFrom(Source);
  colorCount_ = s->colorCount_;
  color_ = s->color_;
  style_ = s->style_;
  endColor_ = s->endColor_;
  paletteRealize_ = s->paletteRealize_;
  twoColors_ = s->twoColors_;
  colorList_ = s->colorList_;
  // The fields above were written without a notification, so the ramp has to be rebuilt here.
  BuildRamp();
  return true;
}
