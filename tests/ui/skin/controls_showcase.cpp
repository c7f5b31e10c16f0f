/*
 * The showcase form is kept as a text description with placeholders, which ShowcaseDescription
 * fills in for one look and an optional file theme. ShowShowcase builds the form from that text,
 * finds controls by name to give them the pictures and states the text does not set, and shows it.
 * The pictures are painted in code, so no image files are needed. ShowcaseControlNames gives
 * callers the names by which they can find the main skinned controls on the form.
 */
#include "tests/ui/skin/controls_showcase.h"

#include "platform/gui/canvas.h"
#include "platform/gui/form_reader.h"
#include "platform/rtl/text.h"
#include "ui/skin/side_channel.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_classes.h"
#include "ui/skin/skin_group_box.h"
#include "ui/skin/skin_panel.h"

namespace {

// Each @LOOK@ becomes the style properties of one control, and @THEME@ the theme component, placed
// ahead of the controls that refer to it. Help, the tool buttons, the image panels and Dock have
// no @LOOK@, so the chosen look is not set on them. ShowShowcase and kNames use the component
// names, and ShowShowcase also casts to the classes, so a change of either here must be made there
// too.
const char* kDescription = R"(
Showcase : TForm {
  Left = 40
  Top = 40
  Width = 760
  Height = 336
  BorderStyle = bsNone
  Color = clBtnFace
  Font.Name = "Tahoma"
  Font.Height = -11
  @THEME@
  Plain : TscButton { Left = 8 Top = 8 Width = 80 Height = 25 Caption = "&Uložit" Default = True @LOOK@ }
  Hover : TscButton { Left = 96 Top = 8 Width = 80 Height = 25 Caption = "Nad" @LOOK@ }
  Held : TscButton { Left = 184 Top = 8 Width = 80 Height = 25 Caption = "Stisk" TabStop = False @LOOK@ }
  Off : TscButton { Left = 272 Top = 8 Width = 80 Height = 25 Caption = "Tisk" Enabled = False @LOOK@ }
  Focus : TscButton { Left = 360 Top = 8 Width = 80 Height = 25 Caption = "&Zavřít" Cancel = True @LOOK@ }
  WithGlyph : TscButton { Left = 448 Top = 6 Width = 96 Height = 29 Caption = "Obnovit" @LOOK@ }
  Up : TscArrowButton { Left = 552 Top = 8 Width = 17 Height = 12 Arrow = scUp @LOOK@ }
  Down : TscArrowButton { Left = 552 Top = 21 Width = 17 Height = 12 Arrow = scDown @LOOK@ }
  Help : TscImageButton { Left = 580 Top = 9 Width = 23 Height = 23 }
  Tool1 : TscToolBarSpeedButton { Left = 612 Top = 11 }
  Tool2 : TscToolBarSpeedButton { Left = 634 Top = 11 Color = $00F0F0F0 ToColor = $00C8C8C8 }

  Check1 : TscCheckBox { Left = 8 Top = 44 Caption = "Zaokrouhlit" Checked = True @LOOK@ }
  Check2 : TscCheckBox { Left = 120 Top = 44 Caption = "Ceny s DPH" @LOOK@ }
  Check3 : TscCheckBox { Left = 232 Top = 44 Caption = "Zamčeno" Checked = True Enabled = False @LOOK@ }
  Check4 : TscCheckBox { Left = 344 Top = 44 Caption = "Archiv" Enabled = False @LOOK@ }
  Check5 : TscCheckBox { Left = 456 Top = 44 Caption = "&Náhled" Checked = True @LOOK@ }
  Radio1 : TscRadioButton { Left = 8 Top = 70 Caption = "Velkoobchod" Checked = True @LOOK@ }
  Radio2 : TscRadioButton { Left = 120 Top = 70 Caption = "Maloobchod" @LOOK@ }
  Radio3 : TscRadioButton { Left = 232 Top = 70 Caption = "Export" GroupIndex = 1 Checked = True Enabled = False @LOOK@ }
  Radio4 : TscRadioButton { Left = 344 Top = 70 Caption = "Sklad" GroupIndex = 1 Enabled = False @LOOK@ }
  Radio5 : TscRadioButton { Left = 456 Top = 70 Caption = "&Osobně" GroupIndex = 2 Checked = True @LOOK@ }

  Mixture : TscPanel {
    Left = 8 Top = 100 Width = 220 Height = 112 Caption = "Složení směsi" @LOOK@
    InPanel : TscCheckBox { Left = 8 Top = 30 Caption = "Jen vybrané" Checked = True @LOOK@ }
  }
  Folded : TscPanel { Left = 236 Top = 100 Width = 180 Height = 112 Caption = "Skrytý panel" @LOOK@ }
  Tiled : TscImagePanel { Left = 424 Top = 100 Width = 150 Height = 60 Caption = "Obrázek" DrawStyle = scTile }
  Glass : TscImagePanel { Left = 424 Top = 168 Width = 150 Height = 44 Caption = "Průhledný" Transparent = True Color = clRed }
  Dock : TPanel {
    Left = 582 Top = 100 Width = 170 Height = 112 BevelOuter = bvNone Caption = ""
    Closed : TscSideChannel { Align = scLeft Width = 120 Caption = "Zavřený" QuickMove = True PopupMode = scMouseClick @LOOK@ }
    Open : TscSideChannel { Align = scRight Width = 150 Caption = "Osivo" QuickMove = True PopupMode = scMouseClick @LOOK@ }
  }

  Options : TscGroupBox {
    Left = 8 Top = 222 Width = 180 Height = 104 Caption = "Volby" @LOOK@
    Opt1 : TscCheckBox { Left = 10 Top = 22 Caption = "Tisknout logo" Checked = True @LOOK@ }
    Opt2 : TscRadioButton { Left = 10 Top = 46 Caption = "Na výšku" Checked = True @LOOK@ }
    Opt3 : TscRadioButton { Left = 10 Top = 70 Caption = "Na šířku" @LOOK@ }
  }
  Output : TscCheckGroup { Left = 196 Top = 222 Width = 220 Height = 104 Caption = "Výstup" Columns = 2 Items = ("PDF", "XLS", "Tisk", "E-mail", "Fax") @LOOK@ }
  Units : TscRadioGroup { Left = 424 Top = 222 Width = 150 Height = 104 Caption = "Jednotky" Items = ("kg", "q", "t") ItemIndex = 1 @LOOK@ }
  Empty : TscGroupBox { Left = 582 Top = 222 Width = 170 Height = 104 Caption = "" @LOOK@ }
}
)";

// The null at the end marks the end for callers, who get no count. Every control listed carries
// @LOOK@; InPanel and Opt1 to Opt3 carry it as well but are not listed.
const char* const kNames[] = {"Plain", "Hover", "Held", "Off", "Focus", "WithGlyph", "Up", "Down",
                              "Check1", "Check2", "Check3", "Check4", "Check5", "Radio1",
                              "Radio2", "Radio3", "Radio4", "Radio5", "Mixture", "Folded",
                              "Closed", "Open", "Options", "Output", "Units", "Empty", nullptr};

// The search goes on behind the inserted text, so a replacement that contains `what` is not
// replaced again. `what` must not be empty, as an empty string is found at every position.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// A round arrow of two colours on white (the mask colour in its corner).
TBitmap Glyph() {
  // Two images of 16 x 16 side by side, the first in colour and the second in greys.
  TBitmap g(32, 16, pf24bit);
  TCanvas& c = g.GetCanvas();
  c.GetBrush().SetColor(clWhite);
  c.FillRect(Bounds(0, 0, 32, 16));
  for (int image = 0; image < 2; ++image) {
    const int x = image * 16;
    c.GetPen().SetColor(image ? TColor(0x808080) : TColor(0x2E8B57));
    c.GetBrush().SetColor(image ? TColor(0xC0C0C0) : TColor(0x3CB371));
    c.Ellipse(x + 2, 2, x + 14, 14);
    c.GetBrush().SetColor(clWhite);
    // The white inner ellipse turns the disc into a ring, and the white triangle drawn after it
    // cuts the ring open at the upper right. In the second image, where x is 16, the triangle's
    // corners are 24,1, 31,1 and 31,8.
    c.Ellipse(x + 5, 5, x + 11, 11);
    c.GetPen().SetColor(clWhite);
    c.GetBrush().SetColor(clWhite);
    c.Polygon({{x + 8, 1}, {x + 15, 1}, {x + 15, 8}});
  }
  return g;
}

// The help picture: a blue disc with a white question mark.
TBitmap HelpPicture() {
  TBitmap p(23, 23, pf24bit);
  TCanvas& c = p.GetCanvas();
  // The magenta stays visible only outside the disc. ShowShowcase makes the button that gets this
  // picture transparent.
  c.GetBrush().SetColor(0xFF00FF);
  c.FillRect(Bounds(0, 0, 23, 23));
  c.GetPen().SetColor(0x8B3A1E);
  c.GetBrush().SetColor(0xE0A040);
  c.Ellipse(1, 1, 22, 22);
  c.GetFont().SetName("Tahoma");
  c.GetFont().SetHeight(-15);
  c.GetFont().SetStyle(fsBold);
  c.GetFont().SetColor(clWhite);
  // With a solid brush the text would paint a box behind the question mark, over the disc.
  c.GetBrush().SetStyle(bsClear);
  c.TextOut(7, 3, "?");
  return p;
}

// A framed box with a white field near its top, on a magenta ground that remains as a margin
// around it.
TBitmap ToolGlyph() {
  TBitmap g(16, 16, pf24bit);
  TCanvas& c = g.GetCanvas();
  c.GetBrush().SetColor(0xFF00FF);
  c.FillRect(Bounds(0, 0, 16, 16));
  c.GetPen().SetColor(0x404040);
  c.GetBrush().SetColor(0x70C0F0);
  c.Rectangle(2, 3, 14, 13);
  c.GetBrush().SetColor(clWhite);
  c.Rectangle(4, 5, 12, 8);
  return g;
}

// Diagonal stripes of two greens, 8 pixels square.
TBitmap Tile() {
  TBitmap t(8, 8, pf24bit);
  // Each row shifts the stripes by one pixel. Because they repeat every 8 pixels, the tile's own
  // size, they run on unbroken into the next tile: x = 7 in row 0 ends the second colour, and x =
  // 0 of the neighbour starts the first again.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) t.SetPixel(x, y, (x + y) % 8 < 4 ? 0xB4E0C8 : 0x90C8A8);
  return t;
}

}  // namespace

// With theme "T" each @LOOK@ also gets " FileTheme = T" and @THEME@ becomes "T : TscFileTheme {
// }". With an empty theme both additions drop out. The name goes into the text unquoted, so it has
// to be a plain component name.
std::string ShowcaseDescription(TscUIStyle look, const std::string& theme) {
  std::string text = Replace(kDescription, "@LOOK@",
                             "UIStyle = " + UIStyleNames()[look] +
                                 (theme.empty() ? "" : " FileTheme = " + theme));
  return Replace(text, "@THEME@", theme.empty() ? "" : theme + " : TscFileTheme { }");
}

// The caller gets a form that is already visible and belongs to `owner`. Nothing here puts the
// mouse on Hover or Held, so they look like Plain until the caller does.
TForm* ShowShowcase(TComponent* owner, TscUIStyle look, const std::string& theme) {
  // The reader creates the controls from class names in the text, so the classes must be
  // registered before it runs.
  RegisterSkinClasses();
  auto* form = new TForm(owner);
  ReadFormDescription(form, ShowcaseDescription(look, theme));
  // FindComponent is asked on the form even for nested controls such as Open, which sits inside
  // Dock.
  dynamic_cast<TscButton*>(form->FindComponent("WithGlyph"))->SetGlyph(Glyph());
  auto* help = dynamic_cast<TscImageButton*>(form->FindComponent("Help"));
  help->SetTransparent(true);
  help->SetPicture(0, HelpPicture());
  for (const char* tool : {"Tool1", "Tool2"})
    dynamic_cast<TscToolBarSpeedButton*>(form->FindComponent(tool))->SetGlyph(ToolGlyph());
  dynamic_cast<TscImagePanel*>(form->FindComponent("Tiled"))->SetPicture(Tile());
  dynamic_cast<TscCheckGroup*>(form->FindComponent("Output"))->SetItemEnabled(4, false);
  form->Show();
  dynamic_cast<TscPanel*>(form->FindComponent("Folded"))->Push();
  dynamic_cast<TscSideChannel*>(form->FindComponent("Open"))->SetStayOn(true);
  // The focus is set after the form is shown, since a window has to be visible to take it, and
  // last, so that neither call before it can move it away again.
  dynamic_cast<TWinControl*>(form->FindComponent("Focus"))->SetFocus();
  return form;
}

const char* const* ShowcaseControlNames() { return kNames; }
