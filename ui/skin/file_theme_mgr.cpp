/*
 * Turns an item number within a group into a name from one fixed table and asks the reader of the
 * loaded skin file for the value under that name. LoadFromFile replaces the reader, and the
 * getters share it without changing it. While there is no reader they answer with neutral values,
 * so they can be called before any load.
 */
#include "ui/skin/file_theme_mgr.h"

#include "platform/rtl/paths.h"
#include "ui/skin/skin_file_reader.h"

namespace {

// An entry's position is its item number, so the order must match the kSkin...First constants: 32
// colours come first, which makes the first picture entry 32. A list that is too short still
// compiles and leaves null names at the end.
constexpr const char* kSkinItemNames[kSkinItemCount] = {
    // Colours.
    "SKIN2_TRANSCOLOR",
    "SKIN2_TITLEFONTCOLOR",
    "SKIN2_FORMCOLOR",
    "SKIN2_MENUBARSTARTCOLOR",
    "SKIN2_MENUBARENDCOLOR",
    "SKIN2_TOPSELECTEDMENUCOLOR",
    "SKIN2_TOPSELECTEDMENUBORDERCOLOR",
    "SKIN2_TOPSELECTEDMENUFONTCOLOR",
    "SKIN2_TOPMENUFONTCOLOR",
    "SKIN2_LEFTBARSTARTCOLOR",
    "SKIN2_LEFTBARENDCOLOR",
    "SKIN2_MENUITEMCOLOR",
    "SKIN2_MENUITEMFONTCOLOR",
    "SKIN2_SELECTEDMENUCOLOR",
    "SKIN2_SELECTEDMENUBORDERCOLOR",
    "SKIN2_SELECTEDMENUFONTCOLOR",
    "SKIN2_TOOLBARSTARTCOLOR",
    "SKIN2_TOOLBARENDCOLOR",
    "SKIN2_TOOLBARONCOLOR",
    "SKIN2_TOOLBARBORDERCOLOR",
    "SKIN2_TOOLBARDOWNCOLOR",
    "SKIN2_CONTROLCOLOR",
    "SKIN2_CONTROLBORDERCOLOR",
    "SKIN2_CONTROLFONTCOLOR",
    "SKIN2_BUTTONFONTCOLOR",
    "SKIN2_SCROLLBARCOLOR",
    "SKIN2_TABCONTROLCOLOR",
    "SKIN2_TABCONTROLBORDERCOLOR",
    "SKIN2_TABCONTROLACTIVEFONTCOLOR",
    "SKIN2_TABCONTROLINACTIVEFONTCOLOR",
    "SKIN2_SIDECHANNELCOLOR",
    "SKIN2_SIDECHANNELBORDERCOLOR",
    // Pictures.
    "SKIN2_TITLEBAR1",
    "SKIN2_TITLEBAR2",
    "SKIN2_TITLEBAR3",
    "SKIN2_TITLEBAR4",
    "SKIN2_TITLEBAR5",
    "SKIN2_FORMLEFTBORDER",
    "SKIN2_FORMRIGHTBORDER",
    "SKIN2_FORMBOTTOMBORDER1",
    "SKIN2_FORMBOTTOMBORDER2",
    "SKIN2_FORMBOTTOMBORDER3",
    "SKIN2_MINIMIZEDTITLE",
    "SKIN2_TITLEBUTTONS",
    "SKIN2_CHECKEDMENUICON",
    "SKIN2_MENUBAR",
    "SKIN2_TOOLBAR",
    "SKIN2_BUTTON",
    "SKIN2_CHECKBOX",
    "SKIN2_CHECKBOXLIST",
    "SKIN2_RADIOBUTTON",
    "SKIN2_PROGRESSBAR1",
    "SKIN2_PROGRESSBAR2",
    "SKIN2_PROGRESSBAR3",
    "SKIN2_PROGRESSBAR4",
    "SKIN2_TRACKBAR",
    "SKIN2_TRACKBARSLIDER",
    "SKIN2_TRACKBARVSLIDER",
    "SKIN2_SCROLLBARUPBUTTON",
    "SKIN2_SCROLLBAR",
    "SKIN2_SCROLLBARDOWNBUTTON",
    "SKIN2_TABCONTROL",
    "SKIN2_TABCONTROLLINE",
    "SKIN2_SIDECHANNELBAR",
    "SKIN2_SIDECHANNELTITLE",
    "SKIN2_SCROLLBUTTON",
    // Integers.
    "SKIN2_TITLEBARICONPOSX",
    "SKIN2_TITLEBARICONPOSY",
    "SKIN2_TITLEBARCAPTIONTOP",
    "SKIN2_TITLEBARBUTTONPOSX",
    "SKIN2_TITLEBARBUTTONPOSY",
    "SKIN2_TITLEBARREGIONMINY",
    "SKIN2_TITLEBARREGIONMAXY",
    "SKIN2_BOTTOMREGIONMINY",
    "SKIN2_BOTTOMREGIONMAXY",
    // Switches.
    "SKIN2_TITLEFIVESECT",
    "SKIN2_BOTTOMBORDERTHREESECT",
    "SKIN2_TITLEBARNEEDREGION",
    "SKIN2_BOTTOMBORDERNEEDREGION",
    "SKIN2_TITLEBTNTRANS",
    "SKIN2_BUTTONTRANS",
    "SKIN2_CHECKBOXTRANS",
    "SKIN2_RADIOBUTTONTRANS",
    "SKIN2_TABCONTROLTRANS",
};

}  // namespace

const char* SkinItemName(int Number) {
  return Number >= 0 && Number < kSkinItemCount ? kSkinItemNames[Number] : nullptr;
}

TscFileThemeMgr::TscFileThemeMgr() = default;
// Defined here, where Tsk2SkinFileReader is a complete type; the header only declares it, and the
// unique_ptr needs the full class to delete the reader.
TscFileThemeMgr::~TscFileThemeMgr() = default;

bool TscFileThemeMgr::LoadFromFile(const std::string& FileName, const std::string& Password) {
  // Tested before the old reader is dropped, so a wrong path leaves the loaded theme in use. A
  // false result therefore does not by itself mean that there is no reader.
  if (!FileExists(FileName)) {
    lastError_ = "File " + FileName + " not found";
    return false;
  }
  reader_.reset();
  lastError_.clear();
  try {
    auto reader = std::make_unique<Tsk2SkinFileReader>(FileName, Password);
    if (!reader->Loaded()) {
      lastError_ = "The skin file's password does not fit";
      return false;
    }
    // The new reader is kept only once it reports itself loaded; on the failing paths the local
    // pointer frees it and reader_ stays null.
    reader_ = std::move(reader);
    return true;
  } catch (const Exception& e) {
    lastError_ = e.Message();
    return false;
  }
}

int TscFileThemeMgr::GetColor(int Index) const {
  if (!reader_) return 0;
  // Index 2 gives entry 0 + 2, SKIN2_FORMCOLOR. SkinItemName checks against the whole table and
  // not the group, so the caller has to keep Index within 0..31.
  const char* name = SkinItemName(kSkinColorFirst + Index);
  return name ? reader_->GetInteger(name) : -1;
}

TBitmap* TscFileThemeMgr::GetBitmap(int Index) const {
  if (!reader_) return nullptr;
  // Index 31 gives entry 32 + 31 = 63, SKIN2_SIDECHANNELBAR.
  const char* name = SkinItemName(kSkinBitmapFirst + Index);
  return name ? reader_->GetBitmap(name) : nullptr;
}

int TscFileThemeMgr::GetInteger(int Index) const {
  if (!reader_) return 0;
  const char* name = SkinItemName(kSkinIntegerFirst + Index);
  return name ? reader_->GetInteger(name) : -1;
}

bool TscFileThemeMgr::GetBool(int Index) const {
  if (!reader_) return false;
  const char* name = SkinItemName(kSkinBoolFirst + Index);
  return name && reader_->GetBool(name);
}
