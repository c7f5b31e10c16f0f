// The main form's description: its controls, sizes and captions. The
// non-visual components (connection, script runners, single-copy guard,
// system information) are made by the form's constructor; the description
// reuses them by name.

#include "app/main_form_description.h"

#include "platform/gui/form_reader.h"

namespace {

// Holds the whole window layout as one text constant, which the compiler doesn't check, so a
// misspelt name or property builds without complaint. The "form" delimiter is needed because
// captions such as "(neznámá směs)" contain a parenthesis followed by a quote, which would end a
// plain raw string. Data sources join each grid to its query by name, so renaming a query means
// changing its source too. "limit 1,0" asks for zero rows, giving the columns without data. Widths
// depend on each other: the open channel's 411 plus the panel's 557 fill the client width of 968,
// while the hidden catalogue channel takes no part.
const char* const kMainForm = R"form(
Form1 : TForm1 {
  Caption = "Tervan05 - mixolvar - definice cen"
  Position = poScreenCenter
  ClientWidth = 968
  ClientHeight = 695
  Font.Name = "Tahoma"
  Font.Height = -11
  // Small enough for a small screen, large enough that every control of
  // both sides stays in the window.
  Constraints.MinWidth = 968
  Constraints.MinHeight = 640

  smes : TDbQuery {
    Connection = Zmysqldatabase1
    SQL = ("select * from ksmes limit 1,0")
  }
  tiskn : TDbQuery {
    Connection = Zmysqldatabase1
    SQL = ("select * from ksmes limit 1,0")
  }
  osivo : TDbQuery {
    Connection = Zmysqldatabase1
  }
  partner : TDbQuery {
    Connection = Zmysqldatabase1
    SQL = ("select ico, concat(nazevpodni, ', ', posta) as nazev from adresar",
           "where lic_vnitro <> ""N""",
           "order by nazev")
  }
  prac : TDbQuery {
    Connection = Zmysqldatabase1
  }
  ssmesi : TDbQuery {
    Connection = Zmysqldatabase1
    SQL = ("select distinct nazevs from ksmes where length(nazevs) > 0 order by nazevs")
  }
  cenosivo : TDbReadOnlyQuery {
    Connection = Zmysqldatabase1
  }
  dsSmes : TDataSource { DataSet = smes }
  dsOsivo : TDataSource { DataSet = osivo }
  dsCenosivo : TDataSource { DataSet = cenosivo }
  // The program's look for the dialogs that take it from their owner form:
  // the dataset search dialog reads it when it opens.
  scThemeManager1 : TscThemeManager { UIStyle = MacOS }

  // The skinned frame: its own title bar and border in the MacOS look,
  // handed on to every skinned control below.
  scForm1 : TscForm {
    // Its size in the designed window, so that the controls below are
    // laid out in it as designed before the window takes its size.
    Width = 968
    Height = 695
    UIStyle = MacOS
    UIStyleAutoUpdateSub = True
    // The mixture side channel: its caption on its title bar, its controls
    // right of the strip it collapses to. It starts open and pinned: the
    // salesperson adds seeds from the price grid beside it, and an open
    // channel that closed whenever the pointer left it would take the
    // window's width along.
    scSideChannel1 : TscSideChannel {
      Align = scLeft
      Width = 411
      Caption = "Složení směsi"
      PopupMode = scMouseClick
      QuickMove = True
      StayOn = True
      // Every column inside the grid, with room for a vertical scroll bar.
      scDBGrid2 : TscDBGrid {
        Left = 13
        Top = 26
        Width = 395
        Height = 420
        DataSource = dsSmes
        Columns = (
          { FieldName = "naz_dru" Title.Caption = "druh" Width = 100 }
          { FieldName = "naz_odru" Title.Caption = "odrůda" Width = 86 }
          { FieldName = "stupen" Title.Caption = "st." Width = 30 }
          { FieldName = "procent" Title.Caption = "proc." Width = 42 }
          { FieldName = "cena" Title.Caption = "nc" Width = 47 }
          { FieldName = "pc" Title.Caption = "pc" Width = 48 }
        )
      }
      Label1 : TLabel {
        Left = 13
        Top = 456
        Caption = "Průběžná cena směsi na jednotku v NC:"
      }
      Label2 : TLabel {
        Left = 255
        Top = 456
        Caption = "0.00"
        Font.Style = [fsBold]
      }
      Label3 : TLabel {
        Left = 13
        Top = 476
        Caption = "Průběžná cena směsi na jednotku v PC:"
      }
      Label4 : TLabel {
        Left = 255
        Top = 476
        Caption = "0.00"
        Font.Style = [fsBold]
      }
      Label7 : TLabel {
        Left = 13
        Top = 502
        Caption = "Směs: (neznámá směs)"
        ShowAccelChar = False
      }
      scComboBox2 : TscComboBox {
        Left = 13
        Top = 520
        Width = 290
        DropDownCount = 20
      }
      scButton2 : TscButton {
        Left = 311
        Top = 518
        Width = 97
        Height = 25
        Caption = "načíst směs"
      }
      scButton3 : TscButton {
        Left = 13
        Top = 556
        Width = 76
        Height = 25
        Caption = "uložit složení"
      }
      scButton7 : TscButton {
        Left = 93
        Top = 556
        Width = 76
        Height = 25
        Caption = "do nabídky"
      }
      scButton5 : TscButton {
        Left = 173
        Top = 556
        Width = 76
        Height = 25
        Caption = "do plánu"
      }
      scButton4 : TscButton {
        Left = 253
        Top = 556
        Width = 76
        Height = 25
        Caption = "do objednávky"
      }
      scButton11 : TscButton {
        Left = 333
        Top = 556
        Width = 75
        Height = 25
        Caption = "v nabídce"
        Enabled = False
      }
    }

    // The catalogue side channel: pushed in (the strip at the right edge)
    // until the user clicks it open.
    scSideChannel2 : TscSideChannel {
      Align = scRight
      Width = 258
      Caption = "Osivo v ceníku"
      PopupMode = scMouseClick
      QuickMove = True
      Visible = False
      scDBGrid3 : TscDBGrid {
        Left = 13
        Top = 26
        Width = 242
        Height = 620
        DataSource = dsCenosivo
        ReadOnly = True
        Columns = (
          { FieldName = "naz_dru" Title.Caption = "druh" Width = 100 }
          { FieldName = "naz_odru" Title.Caption = "odrůda" Width = 70 }
          { FieldName = "stupen" Title.Caption = "stup." Width = 35 }
        )
      }
    }

    scPanel1 : TscPanel {
      Align = alClient
      ShowButton = False
      // Its size in the designed window: the anchors below keep their
      // distances to these edges.
      Width = 557
      Height = 695
      BevelOuter = bvNone
      Label5 : TLabel {
        Left = 8
        Top = 6
        Caption = "Seznam odrůd"
        Font.Style = [fsBold]
      }
      Label6 : TLabel {
        Left = 8
        Top = 30
        Caption = "Ceny pro: (běžný zákazník)"
        // A customer's name: "&" is a letter, not a mnemonic.
        ShowAccelChar = False
      }
      scComboBox1 : TscComboBox {
        Left = 8
        Top = 50
        Width = 252
        DropDownCount = 20
      }
      scButton1 : TscButton {
        Left = 266
        Top = 48
        Width = 84
        Height = 25
        Caption = "načíst ceny"
      }
      scButton8 : TscButton {
        Left = 354
        Top = 48
        Width = 84
        Height = 25
        Caption = "uložit ceny"
        Enabled = False
      }
      scButton9 : TscButton {
        Left = 442
        Top = 48
        Width = 83
        Height = 25
        Caption = "tisk cen"
      }
      scDBGrid1 : TscDBGrid {
        Left = 8
        Top = 82
        Width = 517
        Height = 566
        DataSource = dsOsivo
        Anchors = [akLeft, akTop, akRight, akBottom]
        Options = [dgEditing, dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
        DefaultDrawing = False
        Columns = (
          { FieldName = "naz_dru" Title.Caption = "druh" Width = 100 ReadOnly = True }
          { FieldName = "naz_odru" Title.Caption = "odrůda" Width = 75 ReadOnly = True }
          { FieldName = "stupen" Title.Caption = "st." Width = 25 ReadOnly = True }
          { FieldName = "nc" Title.Caption = "nc" Title.Alignment = taRightJustify Width = 62 ReadOnly = True }
          { FieldName = "pc" Title.Caption = "pc" Title.Alignment = taRightJustify Width = 70 }
          { FieldName = "ec" Title.Caption = "sc" Width = 48 Alignment = taRightJustify }
          { FieldName = "ncd" Title.Caption = "vc >" Width = 53 Alignment = taRightJustify }
          { FieldName = "nch" Title.Caption = "vc <" Width = 50 Alignment = taRightJustify }
          { FieldName = "ncd2" Title.Caption = "vc >" Width = 50 }
          { FieldName = "nch2" Title.Caption = "vc <" Width = 50 }
          { FieldName = "ncpopis" Title.Caption = "popis" Width = 100 }
        )
      }
      scButton6 : TscButton {
        Anchors = [akLeft, akBottom]
        Left = 8
        Top = 660
        Width = 86
        Height = 25
        Caption = "nastavení"
      }
      // The help button: its picture has no caption to show the focus
      // by, so the focus rectangle shows it.
      scImageButton1 : TscImageButton {
        Anchors = [akLeft, akBottom]
        Left = 100
        Top = 660
        Width = 25
        Height = 25
        DrawFocused = True
      }
      scButton10 : TscButton {
        Anchors = [akRight, akBottom]
        Left = 439
        Top = 660
        Width = 86
        Height = 25
        Caption = "konec"
      }
    }
  }
}
)form";

}  // namespace

// Hands the text over under the class name "TForm1", which has to stay equal to the class in the
// text's first line and to the C++ class it describes. The constant is local to this source file,
// so this function is the only way for other code to reach it. What is passed is a pointer to a
// string literal, which lives for the program's whole run, so nobody has to free it and it stays
// valid however late it is read. Calling this creates no controls itself; a form that is to be
// built from the description needs the registration to have happened first.
void RegisterMainFormDescription() { RegisterFormDescription("TForm1", kMainForm); }
