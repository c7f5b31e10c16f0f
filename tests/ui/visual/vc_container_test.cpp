// Item containers in their files and streams, image strips and the shared
// glyph lists.

#include "ui/visual/vc_classes.h"
#include "ui/visual/vc_container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include "platform/gui/canvas.h"
#include "platform/gui/form_reader.h"
#include "platform/rtl/streams.h"
#include "tests/export/external_tools.h"
#include "tests/ui/visual/picture_reference.h"
#include "ui/visual/lzrw.h"
#include "ui/visual/vc_glyph.h"

namespace {

// Makes a repeatable picture of five greys from 0 to 0xFCFCFC. With seed 0, pixel (1, 0) gives 7 %
// 5 = 2 and so 0x7E7E7E. The seed shifts the pattern, so pictures with neighbouring seeds differ.
TBitmap Pattern(int w, int h, int seed) {
  TBitmap b = WhitePicture(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, ((x * 7 + y * 13 + seed) % 5) * 0x3F3F3F);  // few colours: packable
  return b;
}

// Builds a wave of one channel, 8 bits and 8000 samples a second (0x1F40, low byte first). The
// header takes 44 bytes, so Riff(10) is 54 bytes long. Both length fields stay zero.
std::vector<std::uint8_t> Riff(int samples) {
  std::vector<std::uint8_t> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                 16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0,
                                 'd', 'a', 't', 'a', 0, 0, 0, 0};
  // A sawtooth from 112 to 143 that repeats after 32 samples, which gives the packer something to
  // find.
  for (int i = 0; i < samples; ++i) w.push_back(static_cast<std::uint8_t>(128 + (i % 32) - 16));
  return w;
}

// One container of each kind with three items.
void Fill(TVcCustomContainer& c, bool compressed) {
  // Set before the items are added. Nothing below touches an item's own Compressed, so this
  // default alone decides how they are written.
  c.DefaultCompressed = compressed;
  for (int i = 0; i < 3; ++i) {
    TVcListItem* item = c.Add();
    item->Description = "item " + std::to_string(i);
    item->Ident = static_cast<std::uint16_t>(100 + i);
    // The casts rely on Add having made an item of the container's own kind.
    switch (c.Kind()) {
      case ckBitmapList: {
        auto* b = static_cast<TVcBitmapListItem*>(item);
        // Widths of 20, 21 and 22 make rows of different lengths, so mistakes in row padding show
        // up.
        b->Bitmap = Pattern(20 + i, 9, i);
        // Only the middle item asks for a format of its own; a reader that loses or spreads the
        // setting is caught.
        b->PixelFormat = i == 1 ? spf8bit : spfDefault;
        break;
      }
      case ckStringList:
        static_cast<TVcStringListItem*>(item)->Items.SetText("first " + std::to_string(i) + "\nsecond\n");
        break;
      // 5000, 10000 and 15000 samples: the three items differ in length, so a mix-up of their
      // order is noticed.
      case ckWaveList: static_cast<TVcWaveListItem*>(item)->Wave.LoadFromBytes(Riff(5000 * (i + 1))); break;
      case ckImageList: {
        auto* l = static_cast<TVcImageListItem*>(item);
        // The first list has no mask and the other two have one, which covers both forms in one
        // container.
        l->SetMasked(i != 0);
        // Pictures 16, 32 and 48 pixels wide are split into cells of 16, so the lists hold one,
        // two and three images. Black is the colour masked out.
        l->Add(Pattern(16 * (i + 1), 16, i), nullptr, 0x000000);
        break;
      }
    }
  }
}

// Compares the common fields and then the contents proper to the kind. Both items must really be
// of that kind, since the casts are unchecked.
void ExpectSame(const TVcListItem& a, const TVcListItem& b, TVcContainerKind kind) {
  EXPECT_EQ(a.Description, b.Description);
  EXPECT_EQ(a.Ident, b.Ident);
  EXPECT_EQ(a.Compressed, b.Compressed);
  switch (kind) {
    case ckBitmapList:
      // ComparePictures answers with an empty text when the pictures are equal, otherwise with a
      // description for the failure message.
      EXPECT_EQ(ComparePictures(static_cast<const TVcBitmapListItem&>(a).Bitmap,
                                static_cast<const TVcBitmapListItem&>(b).Bitmap), "");
      EXPECT_EQ(static_cast<const TVcBitmapListItem&>(a).PixelFormat,
                static_cast<const TVcBitmapListItem&>(b).PixelFormat);
      break;
    case ckStringList:
      EXPECT_EQ(static_cast<const TVcStringListItem&>(a).Items.Text(),
                static_cast<const TVcStringListItem&>(b).Items.Text());
      break;
    case ckWaveList:
      EXPECT_EQ(static_cast<const TVcWaveListItem&>(a).Wave.Data(),
                static_cast<const TVcWaveListItem&>(b).Wave.Data());
      break;
    case ckImageList: {
      auto& x = static_cast<const TVcImageListItem&>(a);
      auto& y = static_cast<const TVcImageListItem&>(b);
      // Stops this helper before it indexes images that one side lacks; the calling test itself
      // goes on.
      ASSERT_EQ(x.Count(), y.Count());
      EXPECT_EQ(x.Masked(), y.Masked());
      for (int i = 0; i < x.Count(); ++i) {
        TBitmap p, q;
        x.GetImage(i, p);
        y.GetImage(i, q);
        EXPECT_EQ(ComparePictures(p, q), "");
        // The pictures alone do not show the mask. Drawing both images on white grounds reveals a
        // mask that was lost or changed.
        TBitmap onX = WhitePicture(16, 16), onY = WhitePicture(16, 16);
        x.DrawAt(onX.GetCanvas(), 0, 0, i);
        y.DrawAt(onY.GetCanvas(), 0, 0, i);
        EXPECT_EQ(ComparePictures(onX, onY), "");
      }
      break;
    }
  }
}

// An item's data as a description writes it: hexadecimal bytes.
std::string Hex(const TVcListItem& item) {
  TMemoryStream data;
  item.WriteData(data);
  std::string bytes(static_cast<std::size_t>(data.Size()), '\0');
  // WriteData leaves the position at the end, so without going back the read would find nothing.
  data.SetPosition(0);
  data.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  // Unsigned, so that the shift gives an index from 0 to 15 for bytes above 127 as well: 0xC5
  // becomes "C5".
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// Writes a filled container out as a form description, reads it back and compares item by item.
// The text is composed by hand here, so the reader is tested without relying on a writer.
TEST(VcContainerDescription, ItemsReadInsideTheirContainer) {
  const std::pair<TVcContainerKind, const char*> kinds[] = {{ckImageList, "TVcImageList"},
                                                            {ckBitmapList, "TVcBitmapList"},
                                                            {ckWaveList, "TVcWaveList"},
                                                            {ckStringList, "TVcStringList"}};
  for (auto [kind, className] : kinds) {
    SCOPED_TRACE(className);
    TVcCustomContainer source(kind);
    // String items stay uncompressed although the description sets DefaultCompressed to True, so
    // each item's own value must win over the default.
    Fill(source, kind != ckStringList);
    std::string text = "Root : TComponent {\n  List : " + std::string(className) +
                       " {\n    DefaultCompressed = True\n";
    for (int i = 0; i < source.Count(); ++i) {
      const TVcListItem& item = *source.Item(i);
      // A fresh item made by the container itself supplies the class name for the description;
      // this also checks that NewItem makes the right class.
      const std::unique_ptr<TVcListItem> probe = source.NewItem();
      // typeid on a reference to a polymorphic object gives the class the object really has.
      const TVcListItem& kindOf = *probe;
      std::string itemClass = typeid(kindOf) == typeid(TVcImageListItem)    ? "TVcImageListItem"
                              : typeid(kindOf) == typeid(TVcBitmapListItem) ? "TVcBitmapListItem"
                              : typeid(kindOf) == typeid(TVcWaveListItem)   ? "TVcWaveListItem"
                                                                            : "TVcStringListItem";
      text += "    Item" + std::to_string(i) + " : " + itemClass + " {\n      Description = \"" +
              item.Description + "\"\n      Ident = " + std::to_string(item.Ident) +
              "\n      Compressed = " + (item.Compressed ? "True" : "False") +
              "\n      Internal = <" + Hex(item) + ">\n";
      if (kind == ckBitmapList)
        text += "      PixelFormat = " +
                std::string(static_cast<const TVcBitmapListItem&>(item).PixelFormat == spf8bit
                                ? "spf8bit"
                                : "spfDefault") +
                "\n";
      text += "    }\n";
    }
    text += "  }\n}\n";
    TComponent root(nullptr);
    ReadFormDescription(&root, text);
    // Null both when nothing has that name and when the component is no container; the assertion
    // then stops before the pointer is used.
    auto* list = dynamic_cast<TVcCustomContainer*>(root.FindComponent("List"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Kind(), kind);
    EXPECT_TRUE(list->DefaultCompressed);
    ASSERT_EQ(list->Count(), 3);
    // The items have names in the description, yet a search from the root must not find them.
    EXPECT_EQ(root.FindComponent("Item0"), nullptr) << "the container owns its items";
    for (int i = 0; i < 3; ++i) ExpectSame(*source.Item(i), *list->Item(i), kind);
  }
}

TEST(VcContainerDescription, WrongKindsAndDamagedDataFailAndLeaveTheListAsItWas) {
  TComponent root(nullptr);
  // The root owns the list and deletes it.
  auto* list = new TVcBitmapList(&root);
  list->SetName("Bitmaps");
  // The item that must still be the only one after each failed read.
  list->Add();
  try {
    ReadFormDescription(
        &root,
        "Root : TComponent {\n  Bitmaps : TVcBitmapList {\n    A : TVcBitmapListItem { }\n"
        "    B : TVcImageListItem { }\n  }\n}");
    ADD_FAILURE() << "read";
  } catch (const EReadError& e) {
    // The line counted is that of item B. Item A before it was valid and already read.
    EXPECT_EQ(e.Message(), "Line 4: An item of another kind cannot go into Bitmaps");
  }
  // Still one and not two: item A is taken back as well when B fails, so a description is applied
  // to the list as a whole or not at all.
  EXPECT_EQ(list->Count(), 1);
  // A bitmap block that claims more bytes than there are.
  EXPECT_THROW(
      ReadFormDescription(&root,
                          "Root : TComponent {\n  Bitmaps : TVcBitmapList {\n"
                          "    C : TVcBitmapListItem { Internal = <FF000000 424D> }\n  }\n}"),
      EReadError);
  // The length FF000000, low byte first, claims 255 bytes where only two follow; the item begun
  // for them does not stay in the list.
  EXPECT_EQ(list->Count(), 1);
}

TEST(VcContainer, RoundTripsInBothFormsCompressedAndPlain) {
  for (TVcContainerKind kind : {ckBitmapList, ckStringList, ckWaveList, ckImageList})
    for (bool compressed : {false, true})
      for (bool indexed : {false, true}) {
        // Names the combination in a failure message, since four kinds, two packings and two forms
        // make 16 runs of the same code.
        SCOPED_TRACE(ContainerSignature(kind) + (compressed ? " compressed" : " plain") +
                     (indexed ? " indexed" : " sequential"));
        TVcCustomContainer source(kind);
        Fill(source, compressed);
        TMemoryStream stream;
        source.WriteToStream(stream, indexed);
        stream.SetPosition(0);
        TVcCustomContainer back(kind);
        back.ReadFromStream(stream, indexed);
        // Reading must use up exactly what was written; otherwise data stored after a container in
        // the same stream would be read from the wrong place.
        EXPECT_EQ(stream.Position(), stream.Size());
        ASSERT_EQ(back.Count(), 3);
        for (int i = 0; i < 3; ++i) ExpectSame(*source.Item(i), *back.Item(i), kind);
      }
}

TEST(VcContainer, CompressionMakesRepetitiveDataSmaller) {
  TVcCustomContainer plain(ckWaveList), packed(ckWaveList);
  Fill(plain, false);
  Fill(packed, true);
  TMemoryStream a, b;
  plain.WriteToStream(a, true);
  packed.WriteToStream(b, true);
  // The packed form must take less than a third of the plain one, so a small saving is not enough
  // to pass.
  EXPECT_LT(b.Size() * 3, a.Size());
}

TEST(VcContainerFile, SingleItemByItsOffsetAndWrongSignature) {
  ScratchDir dir;
  TVcCustomContainer bitmaps(ckBitmapList);
  Fill(bitmaps, true);
  bitmaps.SaveToFile(dir.Path() + "glyphs.bmp");
  std::string bytes = ReadWholeFile(dir.Path() + "glyphs.bmp");
  ASSERT_GT(bytes.size(), 9u);
  // A length byte of 8, the seven letters of the signature and a zero that the length includes.
  // The explicit 9 keeps the zero, at which a plain literal would end.
  EXPECT_EQ(bytes.substr(0, 9), std::string("\x08VcBML30\0", 9));

  // Spoil the first two items: the third is still read through its offset.
  std::uint32_t third;
  // After the 9 bytes of signature and 4 of count come the offsets, 4 bytes each. Skipping two of
  // them leads to the third, at byte 21. It counts from the start of the file.
  std::memcpy(&third, bytes.data() + 9 + 4 + 8, 4);
  TMemoryStream spoiled;
  std::string damaged = bytes;
  // Begins at byte 25, just behind the three offsets, so signature, count and offsets stay
  // readable and only the data of items 0 and 1 is lost.
  for (std::size_t i = 9 + 4 + 12; i < third; ++i) damaged[i] = '\xEE';
  spoiled.WriteBuffer(damaged.data(), static_cast<std::int32_t>(damaged.size()));
  TVcBitmapListItem item;
  // ReadContainerItem starts at the current position, so the stream is rewound before each use.
  spoiled.SetPosition(0);
  ReadContainerItem(spoiled, "glyphs.bmp", ckBitmapList, 2, item);
  ExpectSame(*bitmaps.Item(2), item, ckBitmapList);
  TVcBitmapListItem first;
  spoiled.SetPosition(0);
  // Proves that the damage is real: the same stream that gave item 2 cannot give item 0.
  EXPECT_THROW(ReadContainerItem(spoiled, "glyphs.bmp", ckBitmapList, 0, first), EVcContainerError);

  ReadContainerItem(dir.Path() + "glyphs.bmp", ckBitmapList, 1, item);
  ExpectSame(*bitmaps.Item(1), item, ckBitmapList);
  try {
    ReadContainerItem(dir.Path() + "glyphs.bmp", ckImageList, 0, item);
    ADD_FAILURE() << "an image-list reader accepted a bitmap list";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), dir.Path() + "glyphs.bmp: Cannot open file %s");
  }
  // The file holds items 0 to 2. An index past them is a list error, told apart from damage to the
  // container.
  EXPECT_THROW(ReadContainerItem(dir.Path() + "glyphs.bmp", ckBitmapList, 3, item), EListError);
  TVcCustomContainer all(ckBitmapList);
  all.LoadFromFile(dir.Path() + "glyphs.bmp");
  EXPECT_EQ(all.Count(), 3);
}

TEST(VcContainer, DamagedDataFailsCleanly) {
  TVcCustomContainer source(ckImageList);
  Fill(source, true);
  TMemoryStream stream;
  source.WriteToStream(stream, true);
  const auto* data = static_cast<const std::uint8_t*>(stream.Memory());
  // Copied out, so each round can damage its own copy of the good bytes.
  const std::vector<std::uint8_t> good(data, data + stream.Size());
  // Every cut and a spoiled byte at many places: an error or a read, never
  // a crash (the sanitizer build checks the reads).
  int errors = 0;
  // Steps of 7 keep the number of rounds down while moving across the different fields. Position 0
  // gives an empty stream in the first kind of round.
  for (std::size_t at = 0; at < good.size(); at += 7) {
    for (int kind = 0; kind < 2; ++kind) {
      std::vector<std::uint8_t> bad = good;
      if (kind == 0) bad.resize(at);
      else bad[at] ^= 0xA5;
      TMemoryStream s;
      // An empty vector may have no storage to point to, so nothing is written for it.
      if (!bad.empty()) s.WriteBuffer(bad.data(), static_cast<std::int32_t>(bad.size()));
      s.SetPosition(0);
      TVcCustomContainer back(ckImageList);
      try {
        back.ReadFromStream(s, true);
      } catch (const EReadError&) {
        ++errors;
      } catch (const EInvalidGraphicOperation&) {
        ++errors;
      }
    }
  }
  // Without this the test would also pass if the reader accepted every damaged stream.
  EXPECT_GT(errors, 0);
  // A count far beyond the data and a length beyond it.
  for (std::vector<std::uint8_t> bad : {std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x7F},
                                        std::vector<std::uint8_t>{1, 0, 0, 0, 0x08, 0xFF, 0xFF, 0xFF, 0x7F}}) {
    // FF FF FF 7F is 2147483647, the largest signed 32-bit value, first as the count and then as a
    // length. Both must be refused on sight of the bytes that remain.
    TMemoryStream s;
    s.WriteBuffer(bad.data(), static_cast<std::int32_t>(bad.size()));
    s.SetPosition(0);
    TVcCustomContainer back(ckBitmapList);
    EXPECT_THROW(back.ReadFromStream(s, false), EVcContainerError);
  }
}

TEST(VcContainer, ABlockMayNotUnpackWithoutEnd) {
  // One piece of zeros packs to a few bytes; repeated, it would unpack to
  // far more than any picture needs.
  std::vector<std::uint8_t> zeros(32781), piece(LZRWBufferSize(zeros.size()));
  const std::size_t n = LZRWCompress(zeros.data(), piece.data(), zeros.size());
  // Keeps the input small: at under 204 bytes for each length and piece, 2200 of them stay below
  // half a megabyte, yet would unpack to 72,118,200 bytes.
  ASSERT_LT(n, 200u);
  const int pieces = 2200;
  TMemoryStream s;
  // Each piece carries its own 4-byte length, which counts towards the total; the 4 bytes of the
  // total itself do not.
  const std::int32_t total = static_cast<std::int32_t>(pieces * (4 + n));
  s.WriteBuffer(&total, 4);
  for (int i = 0; i < pieces; ++i) {
    const std::int32_t length = static_cast<std::int32_t>(n);
    s.WriteBuffer(&length, 4);
    s.WriteBuffer(piece.data(), static_cast<std::int32_t>(n));
  }
  s.SetPosition(0);
  EXPECT_THROW(ReadDataBlock(s, true), EVcContainerError);
  // Within the bound it unpacks.
  s.SetPosition(0);
  const std::int32_t few = static_cast<std::int32_t>(3 * (4 + n));
  // Overwrites only the total at the front. The block now ends after three pieces and the others
  // behind it are not read.
  s.WriteBuffer(&few, 4);
  s.SetPosition(0);
  // Three pieces of 32,781 bytes, 98,343 in all, come out joined.
  EXPECT_EQ(ReadDataBlock(s, true).size(), 3u * 32781u);
}

TEST(VcWave, OnlyRiffWaveReplacesTheSound) {
  TVcWave wave;
  wave.LoadFromBytes(Riff(10));
  // 44 bytes of header and 10 samples.
  EXPECT_EQ(wave.Data().size(), 54u);
  std::vector<std::uint8_t> notWave = Riff(10);
  // Bytes 8 to 11 name the form of the RIFF data. All else stays a valid wave, so the refusal can
  // only come from this name.
  std::memcpy(notWave.data() + 8, "AVI ", 4);
  try {
    wave.LoadFromBytes(notWave);
    ADD_FAILURE();
  } catch (const EInvalidWave& e) {
    EXPECT_EQ(e.Message(), "TVcWave: Cannot open file %s");
  }
  // The failed load has not touched the sound that was there.
  EXPECT_EQ(wave.Data(), Riff(10));
  // Too short to hold a form name, and reported by an exception class of its own.
  EXPECT_THROW(wave.LoadFromBytes({'R', 'I', 'F', 'F'}), EErrorCheckingWave);
  // No bytes at all are no error: they clear the sound.
  wave.LoadFromBytes({});
  EXPECT_TRUE(wave.Empty());
}

// The image lists' base holds the default pixel format: read from a
// description, and copied with the default compression and the items when
// a list of the same kind is assigned; another kind is refused.
TEST(VcContainerDescription, ImageListsDefaultPixelFormatIsReadAndCopied) {
  RegisterVcClasses();
  const std::pair<TVcContainerKind, const char*> kinds[] = {{ckImageList, "TVcImageList"},
                                                            {ckBitmapList, "TVcBitmapList"}};
  for (auto [kind, className] : kinds) {
    SCOPED_TRACE(className);
    TComponent root(nullptr);
    ReadFormDescription(&root, "Root : TComponent {\n  List : " + std::string(className) +
                                   " {\n    DefaultPixelFormat = spf4bit\n"
                                   "    DefaultCompressed = True\n  }\n}\n");
    auto* read = dynamic_cast<TVcCustomImageList*>(root.FindComponent("List"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->DefaultPixelFormat, spf4bit);
    // Read a second time through the named property, which must give the value's name and not its
    // number.
    EXPECT_EQ(GetPropText(read, "DefaultPixelFormat"), "spf4bit");
    Fill(*read, true);
    // Declared before the copy whose handler refers to it, so it outlives that handler.
    int told = 0;
    TVcCustomImageList copy(kind);
    // An item of its own, which the assignment must replace: the copy ends with as many items as
    // the source, not one more.
    copy.Add();
    copy.OnChange = [&](TObject*) { ++told; };
    copy.Assign(read);
    // Several items and settings change, but listeners hear of the assignment once.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(copy.DefaultPixelFormat, spf4bit);
    EXPECT_TRUE(copy.DefaultCompressed);
    ASSERT_EQ(copy.Count(), read->Count());
    for (int i = 0; i < copy.Count(); ++i) ExpectSame(*read->Item(i), *copy.Item(i), kind);
    TVcCustomContainer waves(ckWaveList);
    EXPECT_THROW(copy.Assign(&waves), Exception);
    // The refused assignment happens before anything is cleared.
    EXPECT_EQ(copy.Count(), read->Count());
  }
}

TEST(VcImageList, StripGrowsAndSizesAreChecked) {
  TVcImageListItem list(16, 16);
  list.SetMasked(true);
  const TBitmap cell = Pattern(16, 16, 1);
  list.Add(cell, nullptr);
  // One image of 16 pixels already reserves room for four.
  EXPECT_EQ(list.StripWidth(), 64);
  for (int i = 0; i < 4; ++i) list.Add(cell, nullptr);
  EXPECT_EQ(list.Count(), 5);
  // The fifth image needs 80 pixels, more than 64, and the strip grows by another four cells.
  EXPECT_EQ(list.StripWidth(), 128);

  TVcImageListItem two(16, 16);
  two.SetMasked(true);
  // A picture two cells wide adds two images; the result is the index of the first.
  EXPECT_EQ(two.Add(Pattern(32, 16, 2), nullptr), 0);
  EXPECT_EQ(two.Count(), 2);
  // A wrong height, a width that is no multiple of 16, and no width at all.
  struct {
    int w, h;
  } wrong[] = {{16, 15}, {24, 16}, {0, 16}};
  for (auto& c : wrong) {
    try {
      two.Add(WhitePicture(c.w, c.h), nullptr);
      ADD_FAILURE() << c.w << "x" << c.h;
    } catch (const EInvalidGraphicOperation& e) {
      EXPECT_EQ(e.Message(), "Invalid image size");
    }
  }
  // None of the refused pictures left an image behind.
  EXPECT_EQ(two.Count(), 2);
  EXPECT_THROW(TVcImageListItem(0, 16), EInvalidGraphicOperation);
  TVcImageListItem wide(1000, 4);
  // Growing by single cells keeps the strip as wide as its images: 32 of them take 32,000 pixels
  // and still fit, while the next would need 33,000 and is refused.
  wide.AllocBy = 1;
  for (int i = 0; i < 32; ++i) wide.AddEmpty();
  try {
    wide.AddEmpty();
    ADD_FAILURE();
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "Too many images");
  }
  // Changing the size clears; a change of the mask keeps the entries.
  list.SetMasked(false);
  EXPECT_EQ(list.Count(), 5);
  list.SetWidth(8);
  EXPECT_EQ(list.Count(), 0);
}

TEST(VcImageList, MaskedImagesKeepTheBackground) {
  TVcImageListItem list(4, 4);
  list.SetMasked(true);
  TBitmap image = WhitePicture(4, 4);
  image.GetCanvas().GetBrush().SetColor(0xFF00FF);
  image.GetCanvas().FillRect(TRect{0, 0, 4, 4});
  // The one pixel that is not in the mask colour and therefore has to appear.
  image.SetPixel(1, 2, 0x0000FF);
  list.Add(image, nullptr, 0xFF00FF);
  TBitmap on = WhitePicture(6, 6);
  on.GetCanvas().GetBrush().SetColor(0x00FF00);
  on.GetCanvas().FillRect(TRect{0, 0, 6, 6});
  list.DrawAt(on.GetCanvas(), 1, 1, 0);
  // Pixel (1, 2) drawn at (1, 1) lands on (2, 3). All the rest, under the masked pixels and around
  // the image, stays green.
  EXPECT_EQ(ComparePictures(on, ReferencePicture(6, 6, 0x00FF00, {{2, 3, 3, 4, 0x0000FF}})), "");
}

// The arrow glyph: one 13 x 14 cell of the eight-cell strip, each an arrow
// with its tip and its widest row where its way says, the last four grey.
TEST(VcGlyph, ArrowGlyphCellsPointTheirWays) {
  const TBitmap strip = ArrowGlyphStrip();
  EXPECT_EQ(strip.GetWidth(), 104);
  EXPECT_EQ(strip.GetHeight(), 14);
  EXPECT_EQ(strip.GetPixelFormat(), pf4bit);
  // Cells are numbered from 1 and point down, up, left and right, then the same in grey from 5 on.
  // Number 9 lies beyond the strip and gives the first cell.
  const struct {
    int cell;
    TPoint tip, wideEnd;  // the arrow's point, an end of its widest row
    TColor color;
  } cases[] = {{1, {6, 8}, {3, 5}, 0x000000}, {2, {6, 5}, {9, 8}, 0x000000},
               {3, {5, 7}, {8, 4}, 0x000000}, {4, {8, 7}, {5, 10}, 0x000000},
               {5, {6, 8}, {3, 5}, 0x808080}, {8, {8, 7}, {5, 10}, 0x808080},
               {9, {6, 8}, {3, 5}, 0x000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    TBitmap glyph;
    LoadArrowGlyph(glyph, c.cell);
    ASSERT_EQ(glyph.GetWidth(), 13);
    ASSERT_EQ(glyph.GetHeight(), 14);
    EXPECT_EQ(glyph.GetPixel(c.tip.X, c.tip.Y), c.color);
    EXPECT_EQ(glyph.GetPixel(c.wideEnd.X, c.wideEnd.Y), c.color);
    EXPECT_EQ(glyph.GetPixel(0, 13), TColor(0xC0C0C0));  // the face grey all round
    EXPECT_EQ(glyph.GetPixel(12, 0), TColor(0xC0C0C0));
    // Counts the pixels of the arrow's colour over the whole cell, so a stray pixel or a part of
    // the neighbouring cell would raise the sum.
    int arrow = 0;
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 13; ++x) arrow += glyph.GetPixel(x, y) == c.color;
    EXPECT_EQ(arrow, 16);  // 7 + 5 + 3 + 1
  }
}

TEST(VcGlyph, CellCountsAndTheSharedCache) {
  // A width that is a multiple of the height sets the count: 64 / 16 gives 4 and 16 / 16 replaces
  // the 2 by 1. Six cells are too many and leave 1. As 50 is no multiple of 16, the 3 set before
  // stays.
  struct {
    int w, h, before, after;
  } cases[] = {{64, 16, 1, 4}, {96, 16, 1, 1}, {50, 16, 3, 3}, {16, 16, 2, 1}};
  for (auto& c : cases) {
    TVcGlyph g;
    g.SetNumGlyphs(c.before);
    g.SetBitmap(Pattern(c.w, c.h, 0));
    EXPECT_EQ(g.NumGlyphs(), c.after) << c.w << "x" << c.h;
  }
  // The glyphs above are gone, and the cache exists only while some glyph uses it. A glyph left
  // alive by another test would break this.
  EXPECT_EQ(GlyphCache(), nullptr);
  {
    // Held by pointers, so that the test decides when each one dies.
    auto a = std::make_unique<TVcGlyph>();
    auto b = std::make_unique<TVcGlyph>();
    // Two cells and three cells, but all of 16 by 16 pixels; the common size lets both glyphs
    // share one image list.
    a->SetBitmap(Pattern(32, 16, 1));
    b->SetBitmap(Pattern(48, 16, 2));
    EXPECT_GE(a->GetStateImage(0), 0);
    EXPECT_GE(a->GetStateImage(1), 0);
    EXPECT_GE(b->GetStateImage(0), 0);
    EXPECT_GE(b->GetStateImage(4), 0);  // no own cell: the normal one
    ASSERT_NE(a->List(), nullptr);
    EXPECT_EQ(a->List(), b->List());
    EXPECT_EQ(GlyphCache()->ListCount(), 1);
    // State 7 has no image of its own and shares that of state 1.
    EXPECT_EQ(a->GetStateImage(7), a->GetStateImage(1));
    a.reset();
    // The list must outlive the first glyph, because the second still has images in it.
    EXPECT_EQ(GlyphCache()->ListCount(), 1);
    b.reset();
  }
  // With its last user gone the cache is deleted and the pointer cleared, ready to be made anew.
  EXPECT_EQ(GlyphCache(), nullptr);
}

}  // namespace

namespace {

TEST(VcContainerSource, BitmapsReadOnFirstUseFromTheItemSource) {
  ScratchDir dir;
  TVcCustomContainer stored(ckBitmapList);
  Fill(stored, false);
  stored.SaveToFile(dir.Path() + "store.bml");

  // From the container file: the item numbered by Ident, read once.
  TVcCustomContainer list(ckBitmapList);
  list.ItemSource = isContainerFile;
  // With the fixed prefix the file name is taken as the full path it holds.
  list.Prefix = ppFixed;
  list.FileName = dir.Path() + "store.bml";
  auto* item = static_cast<TVcBitmapListItem*>(list.Add());
  // Counts from 0, so this asks for the third stored item although the list itself has only one.
  item->Ident = 2;
  TBitmap* read = list.ItemBitmap(0);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(ComparePictures(*read, static_cast<TVcBitmapListItem*>(stored.Item(2))->Bitmap), "");
  // With the file gone, a second read could only fail, so the next call must answer from memory.
  std::remove((dir.Path() + "store.bml").c_str());
  EXPECT_EQ(list.ItemBitmap(0), read);  // kept, not read again
  // An index past the last item gives null, not an exception; a list of another kind does the same
  // below.
  EXPECT_EQ(list.ItemBitmap(1), nullptr);
  TVcCustomContainer strings(ckStringList);
  strings.Add();
  EXPECT_EQ(strings.ItemBitmap(0), nullptr);

  // From bitmap files: the prefix's folder, three letters of the file name,
  // the ident and ".bmp".
  TVcCustomContainer files(ckBitmapList);
  files.ItemSource = isBitmapFiles;
  files.Prefix = ppProgram;
  files.FileName = "vctest";
  auto* one = static_cast<TVcBitmapListItem*>(files.Add());
  one->Ident = 41;
  const std::string name = files.ItemFileName(*one);
  // From "vctest" and 41 this makes "vct41.bmp" in the program's folder.
  EXPECT_EQ(name, PathPrefix(ppProgram, true) + "vct41.bmp");
  TBitmap picture = Pattern(7, 5, 1);
  picture.SaveToFile(name);
  TBitmap* loaded = files.ItemBitmap(0);
  // Deleted before the assertion, so that a failure does not leave the file in the program's
  // folder.
  std::remove(name.c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(ComparePictures(*loaded, picture), "");

  // A missing file fails and leaves the bitmap empty; a library is only
  // opened.
  auto* missing = static_cast<TVcBitmapListItem*>(files.Add());
  missing->Ident = 42;
  EXPECT_THROW(files.ItemBitmap(1), Exception);
  // Still empty, so the next call tries to read again, this time from the library.
  EXPECT_TRUE(missing->IsEmpty());
  files.ItemSource = isLibrary;
  EXPECT_THROW(files.ItemBitmap(1), Exception);
  TVcCustomContainer resources(ckBitmapList);
  resources.ItemSource = isResources;
  resources.Add();
  // From resources comes a bitmap object with nothing in it, which differs from the null for a
  // missing item.
  ASSERT_NE(resources.ItemBitmap(0), nullptr);
  EXPECT_TRUE(resources.ItemBitmap(0)->Empty());
}

TEST(VcContainerSource, ReferencesToTheProcessWideLists) {
  // One instance serves the whole process: each call gives the same object, so comparing addresses
  // is enough to recognise its lists.
  TVcContainer& g = VcGlobalContainer();
  EXPECT_EQ(&VcGlobalContainer(), &g);
  EXPECT_EQ(g.BitmapList().Kind(), ckBitmapList);
  EXPECT_EQ(g.ImageList().Kind(), ckImageList);
  EXPECT_EQ(g.StringList().Kind(), ckStringList);
  EXPECT_EQ(g.WaveList().Kind(), ckWaveList);
  // A reference is the signature of the list's kind. It is written only for the shared list
  // itself; an own list of the same kind gives an empty text.
  EXPECT_EQ(WriteListReference(&g.BitmapList()), "VcBML30");
  EXPECT_EQ(WriteListReference(&g.ImageList()), "VcIML30");
  TVcCustomContainer own(ckImageList);
  EXPECT_EQ(WriteListReference(&own), "");
  // The wave list is shared too, but only bitmap and image lists can be referred to, so its
  // signature does not read back either.
  EXPECT_EQ(WriteListReference(&g.WaveList()), "");
  EXPECT_EQ(ReadListReference("VcBML30"), &g.BitmapList());
  EXPECT_EQ(ReadListReference("VcIML30"), &g.ImageList());
  EXPECT_EQ(ReadListReference("VcWVL30"), nullptr);
  EXPECT_TRUE(IsGlobalList(&g.ImageList()));
  EXPECT_FALSE(IsGlobalList(&own));
  EXPECT_FALSE(IsGlobalList(nullptr));
  // Valid covers own lists as well as shared ones; only the null pointer is turned away here.
  EXPECT_TRUE(IsValidList(&own));
  EXPECT_FALSE(IsValidList(nullptr));
}

}  // namespace
