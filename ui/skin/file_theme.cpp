/*
 * Finds and loads a skin file, answers look-ups from it and makes the controls on the owner form
 * read it again. SetThemeFile drives this: it resolves the name, loads the items with the current
 * password, then gives the theme anew to each control that uses it. SetPassword goes through the
 * same path. Controls are reached by published property and class name, not by their C++ types.
 */
#include "ui/skin/file_theme.h"

#include "platform/gui/bitmap.h"
#include "platform/gui/form.h"
#include "platform/rtl/paths.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme_mgr.h"
#include "ui/skin/picture_helpers.h"
#include "ui/skin/skin_classes.h"

namespace {

// Where skin files given by bare name are looked for after the program's
// folder: the stand-ins of the Windows and System folders.
const char* const kWindowsFolder = "/etc/";
// The folders end in a slash because the file name is appended directly.
const char* const kSystemFolder = "/usr/lib/";

// The skin file a ThemeFile value names, as a full path; "" when none
// exists.
std::string ResolveThemeFile(const std::string& value) {
  if (FileExists(value)) return ExpandFileName(value);
  // The folder of a value that does not exist is dropped: "skins/blue.dat" is looked for as
  // "blue.dat".
  const std::string name = ExtractFileName(value);
  if (name.empty()) return {};
  for (const std::string& folder :
       {ProgramDirectory(), std::string(kWindowsFolder), std::string(kSystemFolder)})
    if (FileExists(folder + name)) return ExpandFileName(folder + name);
  return {};
}

// Descendants count as well. A class name that is not registered gives false.
bool InheritsFromClass(const TObject* object, const char* className) {
  const TClassInfo* wanted = FindClassInfo(className);
  const TClassInfo* info = GetClassInfo(object);
  return wanted && info && info->InheritsFrom(wanted);
}

}  // namespace

TscFileTheme::TscFileTheme(TComponent* AOwner)
    : TComponent(AOwner), items_(std::make_unique<TscFileThemeMgr>()) {
  // Runs for every theme created, so the registration has to bear repeated calls.
  RegisterSkinClasses();
}

// Defined here because the header only declares TscFileThemeMgr, and unique_ptr needs the full
// type to delete it.
TscFileTheme::~TscFileTheme() = default;

void TscFileTheme::SetThemeFile(const std::string& Value) {
  // Taken before themeFile_ is overwritten; it decides below whether the frame is recomputed.
  const bool hadFile = !themeFile_.empty();
  const std::string resolved = ResolveThemeFile(Value);
  if (resolved.empty()) return;
  themeFile_ = resolved;
  // The path is kept even when loading fails, so a later SetPassword can try the same file again.
  ready_ = items_->LoadFromFile(themeFile_, password_);

  auto* form = dynamic_cast<TForm*>(Owner());
  if (!ready_ || !form) return;
  // The owner form's skinned controls that use this theme read every look
  // item again: their FileTheme is taken away and given back.
  TForm* skinnedBy = nullptr;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    TComponent* c = form->Components(i);
    // Remembers the owner form, not the component found, since it is the form's window whose frame
    // is refreshed.
    if ((InheritsFromClass(c, "TscForm") || InheritsFromClass(c, "TscMDIForm")) &&
        GetFileThemeProperty(c) == this)
      skinnedBy = form;
    // A prefix test on the object's own class name.
    if (c->ClassName().rfind("Tsc", 0) == 0 && HasProperty(c, "FileTheme") &&
        GetFileThemeProperty(c) == this) {
      // Going through null makes the second assignment a real change of value.
      SetFileThemeProperty(c, nullptr);
      SetFileThemeProperty(c, this);
    }
  }
  // SWP_FRAMECHANGED makes the window work out its non-client area again; the other flags keep
  // position, size, order and activation as they are.
  if (skinnedBy && hadFile && skinnedBy->HandleAllocated())
    SetWindowPos(skinnedBy->Handle(), 0, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TscFileTheme::SetPassword(const std::string& Value) {
  password_ = Value;
  // With no file set yet, the empty name resolves to nothing and the call returns, so the password
  // may be set before the file. Clearing the password keeps the loaded items.
  if (!Value.empty()) SetThemeFile(themeFile_);
}

// The mask keeps the index within 0 to 127: 130 reads item 2.
int TscFileTheme::GetColor(int Index) const { return items_->GetColor(Index & 0x7F); }
int TscFileTheme::GetInteger(int Index) const { return items_->GetInteger(Index & 0x7F); }
bool TscFileTheme::GetBool(int Index) const { return items_->GetBool(Index & 0x7F); }
TBitmap* TscFileTheme::GetBitmap(int Index) const { return items_->GetBitmap(Index & 0x7F); }

void TscFileTheme::GetBitmapPart(int Index, TBitmap* Target, int Piece, int Count) const {
  if (!Target) return;
  const TBitmap* picture = GetBitmap(Index);
  if (Piece != 0 && Count != 0) {
    // The count comes before the piece here, the reverse of this method's own parameters.
    GetSubBitmap(picture, Target, Count, Piece);
  } else if (picture) {
    Target->Assign(*picture);
  } else {
    // Empties the target, so that no earlier picture remains in it.
    Target->SetSize(0, 0);
  }
}

const std::string& TscFileTheme::LoadError() const { return items_->LastError(); }

bool TscFileTheme::UsesFileTheme(const TscFileTheme* Theme, TscUIStyle Style,
                                 TscUIStyle& Effective) {
  Effective = Style;
  if (Style != FromThemeFile) return false;
  if (Theme && Theme->GetReady()) return true;
  Effective = DeepBlue;
  return false;
}

void SetFileThemeProperty(TObject* Instance, TscFileTheme* Theme) {
  const TPropertyInfo* p = GetPropInfo(Instance, "FileTheme");
  // Setting a missing property is an error, while GetFileThemeProperty answers null for it.
  if (!p || !p->SetObject) throw EPropertyError("Property FileTheme does not exist");
  p->SetObject(Instance, Theme);
}

TscFileTheme* GetFileThemeProperty(const TObject* Instance) {
  const TPropertyInfo* p = GetPropInfo(Instance, "FileTheme");
  if (!p || !p->GetObject) return nullptr;
  // Also null when the property holds an object that is not a TscFileTheme.
  return dynamic_cast<TscFileTheme*>(p->GetObject(Instance));
}
