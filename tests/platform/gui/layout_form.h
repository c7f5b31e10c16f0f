#pragma once
// The form both screen tests draw: a top panel holding two panels (aligned
// top and client) and a panel filling the rest, with captions.

#include <string>

#include "platform/gui/form.h"
#include "platform/gui/form_reader.h"

inline const char* LayoutFormDescription() {
  return R"(
Layout : TForm {
  Left = 40
  Top = 30
  Width = 240
  Height = 160
  Color = clWhite
  Font.Name = "Tahoma"
  Font.Height = -11
  TopPanel : TPanel {
    Align = alTop
    Height = 70
    Color = clNavy
    BorderWidth = 2
    Header : TPanel {
      Align = alTop
      Height = 24
      Color = clRed
      Caption = "Směs"
    }
    Body : TPanel {
      Align = alClient
      Color = clLime
      BevelOuter = bvLowered
    }
  }
  Rest : TPanel {
    Align = alClient
    Color = clYellow
    Caption = "Ceník"
    Alignment = taLeftJustify
  }
}
)";
}

// Makes the form (hidden) from the description.
inline TForm* MakeLayoutForm() {
  return dynamic_cast<TForm*>(CreateFromFormDescription(LayoutFormDescription(), nullptr));
}
