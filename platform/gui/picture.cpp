/*
 * Holds at most one graphic and reports its replacement through OnChange. Loading and assigning
 * build a new bitmap first and hand it to SetGraphic, so a load that throws leaves the old picture
 * in place. Saving goes the other way, through EncodePng.
 */
#include "platform/gui/picture.h"

#include "platform/gui/bitmap.h"
#include "platform/gui/image_codecs.h"

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// The previous graphic is destroyed here, so pointers obtained earlier from Graphic() or Bitmap()
// become invalid.
void TPicture::SetGraphic(std::unique_ptr<TGraphic> Value) {
  graphic_ = std::move(Value);
  Changed();
}

// Asking is not harmless for other kinds of graphic: an icon is discarded for an empty bitmap, and
// OnChange fires.
TBitmap* TPicture::Bitmap() {
  auto* b = dynamic_cast<TBitmap*>(graphic_.get());
  if (!b) {
    graphic_ = std::make_unique<TBitmap>();
    b = static_cast<TBitmap*>(graphic_.get());
    Changed();
  }
  return b;
}

void TPicture::Assign(const TBitmap& Source) { SetGraphic(std::make_unique<TBitmap>(Source)); }

int TPicture::Width() const { return graphic_ ? graphic_->GetWidth() : 0; }
int TPicture::Height() const { return graphic_ ? graphic_->GetHeight() : 0; }
bool TPicture::Empty() const { return !graphic_ || graphic_->Empty(); }

void TPicture::Clear() { SetGraphic(nullptr); }

void TPicture::LoadFromFile(const std::string& FileName) {
  auto b = std::make_unique<TBitmap>();
  b->LoadFromFile(FileName);
  SetGraphic(std::move(b));
}

void TPicture::LoadFromBytes(const std::vector<std::uint8_t>& Bytes) {
  if (Bytes.empty()) {
    Clear();
    return;
  }
  auto b = std::make_unique<TBitmap>();
  b->LoadFromBytes(Bytes.data(), Bytes.size());
  SetGraphic(std::move(b));
}

void TPicture::Changed() {
  if (OnChange) OnChange();
}

std::vector<std::uint8_t> TPicture::SaveToBytes() const {
  if (Empty()) return {};
  if (auto* b = dynamic_cast<const TBitmap*>(graphic_.get())) return EncodePng(*b);
  // Other graphics are drawn onto a 24-bit bitmap, so the PNG carries no alpha channel.
  TBitmap copy(Width(), Height(), pf24bit);
  graphic_->Draw(copy.GetCanvas(), Bounds(0, 0, Width(), Height()));
  return EncodePng(copy);
}
