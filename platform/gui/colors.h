#pragma once
// Colours. A `TColor` is 0x00BBGGRR (red in the low byte). System colours
// have the top bit set (0x80000000 | index) and are therefore negative;
// `ColorToRGB` resolves them through a fixed classic colour table, so a
// drawing looks the same on every machine. clNone and clDefault are the two
// special values below the system range.

#include <cstdint>

using TColor = std::int32_t;

constexpr TColor MakeSysColor(int index) {
  return static_cast<TColor>(0x80000000u | static_cast<std::uint32_t>(index));
}

// Indices of the system colour table (the COLOR_xxx numbers).
enum TSysColorIndex : int {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26,
  COLOR_GRADIENTACTIVECAPTION = 27,
  COLOR_GRADIENTINACTIVECAPTION = 28,
  COLOR_MENUHILIGHT = 29,
  COLOR_MENUBAR = 30,
};

// Named colours.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;

// Special values.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colours.
constexpr TColor clScrollBar = MakeSysColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = MakeSysColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = MakeSysColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = MakeSysColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = MakeSysColor(COLOR_MENU);
constexpr TColor clWindow = MakeSysColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = MakeSysColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = MakeSysColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = MakeSysColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = MakeSysColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = MakeSysColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = MakeSysColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = MakeSysColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = MakeSysColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = MakeSysColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = MakeSysColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = MakeSysColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = MakeSysColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = MakeSysColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = MakeSysColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = MakeSysColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = MakeSysColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = MakeSysColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = MakeSysColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = MakeSysColor(COLOR_INFOBK);
constexpr TColor clHotLight = MakeSysColor(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = MakeSysColor(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = MakeSysColor(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = MakeSysColor(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = MakeSysColor(COLOR_MENUBAR);

// The colour value R + G * 256 + B * 65536.
constexpr TColor RGB(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(TColor c) { return c & 0xFF; }
constexpr int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(TColor c) { return (c >> 16) & 0xFF; }

// The RGB value of a system colour index from the fixed classic table
// (black for an unknown index).
TColor GetSysColor(int index);
// A system colour resolved to RGB; any other colour with its top byte
// cleared (clNone and clDefault come out as their low 24 bits).
TColor ColorToRGB(TColor color);
