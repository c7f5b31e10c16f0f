/*
 * Builds a scroll bar from a track bar and two image buttons, all children of one panel. The track
 * holds the position; the buttons move it by smallChange_, and its change event is passed on as
 * the scroll bar's own. A change of look runs in a fixed order: LoadLookPictures fetches pictures
 * and colours, PlaceParts arranges the children by the resulting button sizes, and BuildThumb
 * composes a thumb for the track length left over. Changes of page size or thumb length need only
 * the last step.
 */
#include "ui/skin/skin_scroll_bar.h"

#include <algorithm>

#include "platform/gui/messages.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/picture_helpers.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_control_classes.h"

namespace {

constexpr int kSkinScrollBarColor = 25;  // "SKIN2_SCROLLBARCOLOR"
constexpr int kSkinUpButton = 26;        // picture "SKIN2_SCROLLBARUPBUTTON"
constexpr int kSkinScrollBar = 27;       // picture "SKIN2_SCROLLBAR"
constexpr int kSkinDownButton = 28;      // picture "SKIN2_SCROLLBARDOWNBUTTON"
constexpr int kScrollLookColor = 31;
constexpr int kLookButtons = 32;
constexpr int kLookThumb = 33;
// Smallest thumb for an explicitly set length, in pixels. Lengths worked out from the page size
// are not raised to it.
constexpr int kMinThumb = 16;

// Rows `Top` to `Bottom` (exclusive) of `Source`, as a bitmap of their own.
TBitmap Rows(const TBitmap& Source, int Top, int Bottom) {
  const int h = std::max(Bottom - Top, 0);
  // A bitmap of at least one row comes back even for an empty or reversed range.
  TBitmap out(Source.GetWidth(), std::max(h, 1), pf24bit);
  if (h > 0)
    out.GetCanvas().CopyBitmapRect(Rect(0, 0, Source.GetWidth(), h), Source,
                                   Rect(0, Top, Source.GetWidth(), Bottom), cmSrcCopy);
  return out;
}

void StretchRows(TCanvas& Canvas, const TBitmap& Source, int SrcTop, int SrcBottom, int Width,
                 int Top, int Bottom) {
  // BuildThumb counts on this when the end pieces leave no space between them.
  if (Bottom <= Top || SrcBottom <= SrcTop) return;
  StretchDrawBitmap(Rows(Source, SrcTop, SrcBottom), Canvas, Rect(0, Top, Width, Bottom));
}

}  // namespace

// A positive LineButton is the length itself, at least 16. Otherwise PageSize is a percentage of
// the track, and values outside 10 to 100 count as 10: on a track of 200, page size 25 gives 50
// and page size 5 gives 20.
int TscScrollBar::ThumbLength(int LineButton, int PageSize, int TrackLength) {
  if (LineButton > 0) return std::max(LineButton, kMinThumb);
  if (TrackLength <= 0) return 0;
  const int p = PageSize < 10 || PageSize > 100 ? 10 : PageSize;
  return p * TrackLength / 100;
}

TscScrollBar::TscScrollBar(TComponent* AOwner) : TCustomPanel(AOwner) {
  RegisterSkinControlClasses();
  TControlStyle style = ControlStyle();
  // The bar manages its own children, so nothing else may be dropped into it.
  style.Exclude(csAcceptsControls);
  SetControlStyle(style);
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  track_ = new TscScrollTrackBar(this);
  track_->SetShowTick(false);
  track_->SetTransparent(false);
  track_->SetMax(100);
  track_->SetParent(this);
  // Reads OnChange when the event arrives, so a handler assigned after construction is still
  // called.
  track_->OnChange = [this](TObject*) {
    if (OnChange) OnChange(this);
  };
  for (int i = 0; i < 2; ++i) {
    auto* b = new TscImageButton(this);
    b->SetTabStop(false);
    b->SetMouseContinuouslyDownInterval(100);
    b->SetAutoSize(true);
    b->SetParent(this);
    // The first button steps back, the second forward. The sign is captured by value, while
    // smallChange_ is read at each step and so follows later changes.
    const int sign = i == 0 ? -1 : 1;
    b->OnMouseContinuouslyDown = [this, sign](TObject*) {
      track_->SetPosition(track_->Position() + sign * smallChange_);
    };
    buttons_[i] = b;
  }
  SetBounds(Left(), Top(), Width(), 185);
  // Comes last, because it loads pictures into the track and buttons and then arranges them.
  SetUIStyle(GetFormUIStyle(AOwner));
}

TscScrollBar::~TscScrollBar() {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
}

void TscScrollBar::SetFileTheme(TscFileTheme* Value) {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (fileTheme_) fileTheme_->FreeNotification(this);
  // Pictures come before placing, since the buttons size themselves to their pictures and
  // PlaceParts measures the buttons.
  LoadLookPictures();
  PlaceParts();
}

void TscScrollBar::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  track_->SetColor(Color());
  LoadLookPictures();
  PlaceParts();
}

void TscScrollBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == fileTheme_) {
    // Cleared first, so that the reload through SetUIStyle falls back to a built-in look and does
    // not touch the dying theme.
    fileTheme_ = nullptr;
    SetUIStyle(DeepBlue);
  }
}

void TscScrollBar::SetOrientation(TscProgressBarOrientation Value) {
  if (Value == orientation_) return;
  orientation_ = Value;
  LoadLookPictures();
  PlaceParts();
}

void TscScrollBar::SetPosition(int Value) {
  if (Value != track_->Position()) track_->SetPosition(Value);
}

void TscScrollBar::SetPageSize(int Value) {
  track_->SetPageSize(Value);
  // The page size can decide the thumb's length, so the picture has to be made again.
  BuildThumb();
}

void TscScrollBar::SetSliderVisible(bool Visible) {
  if (track_->SliderVisible() != Visible) track_->SetSliderVisible(Visible);
}

void TscScrollBar::SetLineButton(int Value) {
  if (Value == lineButton_) return;
  const bool vertical = orientation_ == scVertical;
  const int room = vertical ? Height() - buttons_[0]->Height() - buttons_[1]->Height()
                            : Width() - buttons_[0]->Width() - buttons_[1]->Width();
  // A length greater than the space between the buttons is ignored and the old one stays. With a
  // height of 185 and buttons of 17, up to 151 is accepted.
  if (room < Value) return;
  lineButton_ = Value;
  BuildThumb();
}

// Loads everything afresh on each call, so the turning for the orientation starts from unturned
// pictures and does not add up.
void TscScrollBar::LoadLookPictures() {
  track_->SetBarImage(TBitmap());
  TscUIStyle effective;
  TBitmap button[6];
  fromFile_ = TscFileTheme::UsesFileTheme(fileTheme_, uiStyle_, effective);
  if (fromFile_) {
    SetColor(fileTheme_->GetColor(kSkinScrollBarColor));
    TBitmap strip;
    fileTheme_->GetBitmapPart(kSkinScrollBar, &strip, 0, 0);
    // Turned so that the three thumb pieces lie side by side, the way GetSubBitmap cuts them.
    RotateBitmapLeft(strip);
    for (int i = 0; i < 3; ++i) GetSubBitmap(&strip, &pieces_[i], 3, i + 1);
    for (int i = 0; i < 3; ++i) {
      fileTheme_->GetBitmapPart(kSkinUpButton, &button[i], i + 1, 3);
      fileTheme_->GetBitmapPart(kSkinDownButton, &button[3 + i], i + 1, 3);
    }
  } else {
    SetColor(GetBuiltinThemeColor(effective, kScrollLookColor));
    for (int i = 0; i < 3; ++i) GetBuiltinThemeBitmapPart(effective, kLookThumb, &pieces_[i], i + 1, 3);
    for (int i = 0; i < 6; ++i) GetBuiltinThemeBitmapPart(effective, kLookButtons, &button[i], i + 1, 6);
  }
  track_->SetColor(Color());
  for (int i = 0; i < 6; ++i) {
    if (orientation_ == scHorizontal && !button[i].Empty()) RotateBitmapLeft(button[i]);
    // Entries 0 to 2 belong to the first button and 3 to 5 to the second: entry 4 is picture 1 of
    // the second button.
    buttons_[i / 3]->SetPicture(i % 3, button[i]);
  }
  // The pieces are loaded lying down, which suits a horizontal bar; a vertical one needs them
  // upright.
  if (orientation_ == scVertical)
    for (TBitmap& piece : pieces_)
      if (!piece.Empty()) RotateBitmapRight(piece);
  Invalidate();
}

void TscScrollBar::Resize() {
  TCustomPanel::Resize();
  PlaceParts();
}

void TscScrollBar::PlaceParts() {
  // SetBounds below can call Resize, which leads back here; placing_ stops that recursion. Every
  // way out after it is set must clear it again.
  if (placing_ || !track_) return;
  placing_ = true;
  track_->SetOrientation(orientation_);
  if (Width() == 0 || Height() == 0) {
    SetVisible(false);
    placing_ = false;
    return;
  }
  TscImageButton* first = buttons_[0];
  TscImageButton* second = buttons_[1];
  if (orientation_ == scVertical) {
    // The first button's width sets the thickness of the whole bar, so a width given from outside
    // is replaced.
    const int w = first->Width();
    first->SetBounds(0, 0, first->Width(), first->Height());
    // Takes what the buttons leave, and never less than zero when the bar is shorter than both
    // together.
    track_->SetBounds(0, first->Height(), w,
                      std::max(Height() - first->Height() - second->Height(), 0));
    second->SetBounds(0, Height() - second->Height(), second->Width(), second->Height());
    SetBounds(Left(), Top(), w, Height());
  } else {
    const int h = first->Height();
    first->SetBounds(0, 0, first->Width(), first->Height());
    track_->SetBounds(first->Width(), 0,
                      std::max(Width() - first->Width() - second->Width(), 0), h);
    second->SetBounds(Width() - second->Width(), 0, second->Width(), second->Height());
    SetBounds(Left(), Top(), Width(), h);
  }
  placing_ = false;
  // The track may have a new length, on which the thumb depends.
  BuildThumb();
}

void TscScrollBar::BuildThumb() {
  const bool vertical = orientation_ == scVertical;
  // Built as for a vertical bar; a horizontal bar's pieces are turned to
  // stand upright first and the thumb is turned back at the end.
  TBitmap start = pieces_[0], middle = pieces_[1], end = pieces_[2];
  if (!vertical)
    for (TBitmap* piece : {&start, &middle, &end})
      if (!piece->Empty()) RotateBitmapRight(*piece);
  // Stores the raised value too, so a length of 10 is kept as 16 from here on.
  if (lineButton_ > 0 && lineButton_ < kMinThumb) lineButton_ = kMinThumb;
  const int trackLength = vertical ? track_->Height() : track_->Width();
  const int length = ThumbLength(lineButton_, track_->PageSize(), trackLength);
  const int w = start.GetWidth();
  // With no track or no start picture the slider gets an empty image, as a bitmap without area
  // could not be drawn on.
  if (length <= 0 || w <= 0) {
    thumb_ = TBitmap();
    track_->SetSliderImage(thumb_);
    return;
  }
  thumb_ = TBitmap(w, length, pf24bit);
  TCanvas& c = thumb_.GetCanvas();
  c.Draw(0, 0, start);
  if (fromFile_) {
    const int eh = end.GetHeight(), mh = middle.GetHeight();
    // Three rows at each end are kept unstretched, so the rounded or framed edges stay sharp.
    c.CopyBitmapRect(Rect(0, length - 3, w, length), end, Rect(0, eh - 3, w, eh), cmSrcCopy);
    if (length - 6 < mh) {
      StretchRows(c, middle, 0, mh, w, 3, length - 3);
    } else {
      // Centres the middle piece at its own size and stretches the neighbours to meet it. With
      // length 50 and a middle of 10, y is 20: start rows fill 3 to 20, the middle 20 to 30, end
      // rows 30 to 47.
      const int y = (length - mh - 6) / 2 + 3;
      c.Draw(0, y, middle);
      StretchRows(c, start, 3, start.GetHeight(), w, 3, y);
      StretchRows(c, end, 0, eh - 3, w, y + mh, length - 3);
    }
  } else {
    // A built-in look keeps both end pieces whole and stretches only the middle between them.
    const int top = start.GetHeight(), bottom = length - end.GetHeight();
    c.Draw(0, bottom, end);
    StretchRows(c, middle, 0, middle.GetHeight(), w, top, bottom);
  }
  if (!vertical) RotateBitmapLeft(thumb_);
  track_->SetSliderImage(thumb_);
  // Follows the new image, so that the slider takes the size of the thumb just built.
  track_->SizeSliderToPicture();
}

void TscScrollBar::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      Message.Result = 1;
      return;
    case CM_COLORCHANGED:
      // The inherited handling goes first, then the track takes over the colour so that it does
      // not stand out from the bar.
      TCustomPanel::WndProc(Message);
      track_->SetColor(Color());
      return;
    case CM_VISIBLECHANGED:
      TCustomPanel::WndProc(Message);
      // Track and buttons have visibility of their own and are kept in step with the bar here.
      track_->SetVisible(Visible());
      buttons_[0]->SetVisible(Visible());
      buttons_[1]->SetVisible(Visible());
      return;
    default:
      break;
  }
  TCustomPanel::WndProc(Message);
}
