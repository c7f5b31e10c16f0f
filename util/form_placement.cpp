/*
 * Keeps a form's window placement in an ini file or registry key and puts it back when the form is
 * shown. Loaded takes over three form events: showing leads through RestoreFromStorage to
 * ReadWindowPlacement, while a permitted close, or destruction with no save since the last
 * restore, leads through SaveToStorage to WriteWindowPlacement. The calls share one storage
 * object, opened for the whole operation and closed on success and failure alike. The flags
 * restored_ and saved_ decide whether a save may happen and whether one is still owed. Size limits
 * and the size lock work separately, through a window hook that edits messages after the form has
 * handled them.
 */
#include "util/form_placement.h"

#include "platform/gui/application.h"
#include "platform/gui/graphics.h"
#include "platform/os/registry.h"
#include "platform/rtl/ini_file.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"
#include "util/helpers.h"
#include "util/text_utils.h"
#include "util/unit_versions.h"
#include "util/window_hook.h"
#include "util/window_utils.h"

// This unit's version record, registered while the program runs.
const TUnitVersionInfo kFormPlacementUnitVersion{"util/form_placement.cpp", MX_VERSION, "", "util"};
// Has to stay below the record it is built from: objects of one source file are constructed in the
// order of their definitions.
const TUnitVersionRegistration kFormPlacementUnitRegistration(kFormPlacementUnitVersion);

namespace {

// Words of the position values are separated by runs of blanks and commas.
constexpr std::string_view kPositionDelims = " ,";

// On a 1920 by 1080 screen this gives "(1920x1080)", so the normal rectangle is stored under
// "NormPos(1920x1080)".
std::string ScreenSizeSuffix() {
  return Format("(%dx%d)", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

// The suffixed key first, the plain one when that gives nothing.
std::string ReadPositionKey(TCustomIniFile* storage, const std::string& section,
                            const std::string& ident) {
  // A screen size seen for the first time has no suffixed key, so the form then starts from the
  // last placement saved on a screen of another size.
  std::string value = StorageReadString(storage, section, ident + ScreenSizeSuffix(), "");
  return value.empty() ? StorageReadString(storage, section, ident, "") : value;
}

// Words count from 1: in "10,20,810,620" word 3 is 810. A word that is missing or not a number
// gives def, so a short value still yields usable coordinates.
int PositionWord(const std::string& text, int n, int def) {
  return StrToIntDef(WordAt(n, text, kPositionDelims), def);
}

// Coordinates this far out come from a damaged file, not from a screen.
bool Plausible(const TRect& r) {
  constexpr int kFar = 1000000;
  for (int v : {r.Left, r.Top, r.Right, r.Bottom})
    if (v < -kFar || v > kFar) return false;
  return true;
}

// As the system the settings were made for treats a placement: a window is
// no larger than the screen with its sizing frame, and one that would lie
// wholly off the screen is moved onto it.
void FitToScreen(TRect& r) {
  // The size is cut before the place is tested, with the left and top edges held. With a 1920
  // pixel screen and a 4 pixel frame the widest window is 1928, so a rectangle from 100 to 2600
  // ends at 2028. A rectangle that is partly on the screen is not moved.
  int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  int maxW = screenW + 2 * GetSystemMetrics(SM_CXFRAME);
  int maxH = screenH + 2 * GetSystemMetrics(SM_CYFRAME);
  if (r.Width() > maxW) r.Right = r.Left + maxW;
  if (r.Height() > maxH) r.Bottom = r.Top + maxH;
  if (IntersectRect(r, Bounds(0, 0, screenW, screenH)).IsEmpty()) KeepRectOnScreen(r);
}

HKEY RootKey(TPlacementRegRoot root) {
  switch (root) {
    case prLocalMachine:
      return HKEY_LOCAL_MACHINE;
    case prCurrentConfig:
      return HKEY_CURRENT_CONFIG;
    case prClassesRoot:
      return HKEY_CLASSES_ROOT;
    case prUsers:
      return HKEY_USERS;
    case prDynData:
      return HKEY_DYN_DATA;
    // Takes prCurrentUser as well as values outside the enumeration.
    default:
      return HKEY_CURRENT_USER;
  }
}

TForm* MainForm() { return Application ? Application->MainForm() : nullptr; }

// The form a control sits on, or null.
TForm* ParentForm(TControl* control) {
  // The walk starts at the control itself, so a form passed in is its own answer.
  for (TControl* c = control; c; c = c->Parent())
    if (auto* form = dynamic_cast<TForm*>(c)) return form;
  return nullptr;
}

}  // namespace

// --- Module routines ------------------------------------------------------------------------

std::string DefaultSectionName(TComponent* Component) {
  if (!Component) return {};
  // Tested before the control case, because a form is a control too and would otherwise be named
  // after its parent or by its own name.
  if (dynamic_cast<TForm*>(Component)) return Component->ClassName();
  if (auto* control = dynamic_cast<TControl*>(Component)) {
    // The search starts at the parent. A control Grid1 on a form of class TMainForm gives
    // "TMainFormGrid1", while a component Timer1 that is no control gives "TMainForm.Timer1"
    // below.
    if (TForm* form = ParentForm(control->Parent())) return form->ClassName() + control->Name();
    if (control->Parent()) return control->Parent()->Name() + control->Name();
  } else if (auto* form = dynamic_cast<TForm*>(Component->Owner())) {
    return Format("%s.%s", form->ClassName(), Component->Name());
  }
  // A control without a parent also ends here, even when a form owns it, since the owner is looked
  // at only for components that are not controls.
  return Component->Name();
}

std::string DefaultIniFileName() {
  return ChangeFileExt(ExtractFileName(ProgramFileName()), ".INI");
}

std::string DefaultRegistryKey() {
  return "Software\\" + ChangeFileExt(ExtractFileName(ProgramFileName()), "");
}

std::string StorageReadString(TCustomIniFile* Storage, const std::string& Section,
                              const std::string& Ident, const std::string& Default) {
  return Storage ? Storage->ReadString(Section, Ident, Default) : Default;
}

void StorageWriteString(TCustomIniFile* Storage, const std::string& Section,
                        const std::string& Ident, const std::string& Value) {
  if (!Storage) return;
  // The registry keeps a value as it is; an ini file trims values and
  // strips a pair of quotes when reading them.
  if (dynamic_cast<TRegIniFile*>(Storage))
    Storage->WriteString(Section, Ident, Value);
  else
    Storage->WriteString(Section, Ident, IniQuotedValue(Value));
}

int StorageReadInteger(TCustomIniFile* Storage, const std::string& Section,
                       const std::string& Ident, int Default) {
  return Storage ? Storage->ReadInteger(Section, Ident, Default) : Default;
}

void StorageWriteInteger(TCustomIniFile* Storage, const std::string& Section,
                         const std::string& Ident, int Value) {
  if (Storage) Storage->WriteInteger(Section, Ident, Value);
}

void WriteWindowPlacement(TForm* Form, TCustomIniFile* Storage, const std::string& Section) {
  WINDOWPLACEMENT p;
  // The system reports the normal rectangle even while the window is maximised or minimised, so
  // the size to return to is not lost by saving in those states.
  GetWindowPlacement(Form->Handle(), p);
  // Minimising the program through its main form minimises the application's window, so the form's
  // own show command would not tell of it.
  if (Form == MainForm() && IsIconic(Application->Handle())) p.showCmd = SW_SHOWMINIMIZED;
  // Without this flag the system ignores the stored minimised position when the placement is
  // applied again.
  if (Form->FormStyle() == fsMDIChild && Form->WindowState() == wsMinimized)
    p.flags |= WPF_SETMINPOSITION;
  StorageWriteInteger(Storage, Section, "Flags", static_cast<int>(p.flags));
  StorageWriteInteger(Storage, Section, "ShowCmd", static_cast<int>(p.showCmd));
  StorageWriteInteger(Storage, Section, "PixelsPerInch", ScreenPixelsPerInch);
  std::string suffix = ScreenSizeSuffix();
  std::string minMax = Format("%d,%d,%d,%d", p.ptMinPosition.X, p.ptMinPosition.Y,
                              p.ptMaxPosition.X, p.ptMaxPosition.Y);
  // Written twice on purpose: the suffixed key serves this screen size, and the plain one is the
  // fallback ReadPositionKey uses on other sizes.
  StorageWriteString(Storage, Section, "MinMaxPos" + suffix, minMax);
  StorageWriteString(Storage, Section, "MinMaxPos", minMax);
  const TRect& n = p.rcNormalPosition;
  std::string norm = Format("%d,%d,%d,%d", n.Left, n.Top, n.Right, n.Bottom);
  StorageWriteString(Storage, Section, "NormPos" + suffix, norm);
  StorageWriteString(Storage, Section, "NormPos", norm);
}

void ReadWindowPlacement(TForm* Form, TCustomIniFile* Storage, const std::string& Section,
                         bool LoadPosition, bool LoadState) {
  if (!LoadPosition && !LoadState) return;
  HWND wnd = Form->Handle();
  WINDOWPLACEMENT p;
  GetWindowPlacement(wnd, p);
  // Applying the placement must not show a hidden window.
  if (!IsWindowVisible(wnd)) p.showCmd = SW_HIDE;
  if (LoadPosition) {
    // The current flags are the default, so a section without the key leaves them as they are.
    p.flags =
        static_cast<UINT>(StorageReadInteger(Storage, Section, "Flags", static_cast<int>(p.flags)));
    std::string minMax = ReadPositionKey(Storage, Section, "MinMaxPos");
    if (!minMax.empty()) {
      p.ptMinPosition = {PositionWord(minMax, 1, 0), PositionWord(minMax, 2, 0)};
      p.ptMaxPosition = {PositionWord(minMax, 3, 0), PositionWord(minMax, 4, 0)};
    }
    std::string norm = ReadPositionKey(Storage, Section, "NormPos");
    if (!norm.empty()) {
      // Each missing word falls back to the matching edge of the form as it is now.
      p.rcNormalPosition = {PositionWord(norm, 1, Form->Left()), PositionWord(norm, 2, Form->Top()),
                            PositionWord(norm, 3, Form->Left() + Form->Width()),
                            PositionWord(norm, 4, Form->Top() + Form->Height())};
    }
    // A missing key counts as a match, because the default is the present value itself.
    bool samePixels = StorageReadInteger(Storage, Section, "PixelsPerInch", ScreenPixelsPerInch) ==
                      ScreenPixelsPerInch;
    // Stored coordinates are plain pixels, so at another density they would give a window of the
    // wrong size. With only the minimised and maximised positions stored, the normal rectangle is
    // still the one the system reported.
    if ((!minMax.empty() || !norm.empty()) && samePixels) {
      TFormBorderStyle border = Form->BorderStyle();
      TRect& r = p.rcNormalPosition;
      // The stored right and bottom are dropped for a border the user cannot size; otherwise an
      // old section would undo a size changed in the program since.
      if (border != bsSizeable && border != bsSizeToolWin)
        r = Bounds(r.Left, r.Top, Form->Width(), Form->Height());
      // An implausible rectangle, or one without width, leaves the whole position unapplied, but
      // the show state below is still handled.
      if (r.Left < r.Right && Plausible(r)) {
        FitToScreen(r);
        // The stored place wins over centring at the first showing.
        if (Form->Position() == poScreenCenter || Form->Position() == poDesktopCenter)
          Form->SetPosition(poDesigned);
        // The show command here is the window's current one, or SW_HIDE; the stored state is
        // applied separately below, so the position can be restored alone.
        SetWindowPlacement(wnd, p);
      }
    }
  }
  if (!LoadState) return;
  TForm* mainForm = MainForm();
  bool mainOrNone = !mainForm || mainForm == Form;
  TWindowState state = wsNormal;
  // This is the state for a section without a usable "ShowCmd": a main form that is an MDI frame,
  // or a normal one placed by the system, starts maximised and others start normal.
  if (mainOrNone && (Form->FormStyle() == fsMDIForm ||
                     (Form->FormStyle() == fsNormal && Form->Position() == poDefault)))
    state = wsMaximized;
  // SW_HIDE as the default matches no case, so a missing key keeps the state chosen above.
  switch (StorageReadInteger(Storage, Section, "ShowCmd", SW_HIDE)) {
    case SW_SHOWNORMAL:
    case SW_SHOW:
    case SW_RESTORE:
      state = wsNormal;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      state = wsMinimized;
      break;
    case SW_SHOWMAXIMIZED:
      state = wsMaximized;
      break;
    default:
      break;
  }
  if (state == wsMinimized && mainOrNone && Application) {
    // The whole application goes to the taskbar, not the form alone.
    if (Form->WindowState() != wsNormal && !IsWindowVisible(wnd)) Form->SetWindowState(wsNormal);
    // Posted rather than sent, so that the form finishes its present showing before the message
    // loop minimises the application.
    PostMessage(Application->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return;
  }
  // Reached for normal and maximised forms, and for a minimised form that is not the main one.
  Form->SetWindowState(state);
  Form->Update();
}

// --- TWinMinMaxInfo -------------------------------------------------------------------------

bool TWinMinMaxInfo::DefaultMinMaxInfo() const {
  // Zero stands for "not set", so this tells whether there is a limit to enforce; UpdateHook and
  // UpdatePlacement both depend on it.
  return maxPosLeft_ == 0 && maxPosTop_ == 0 && maxSizeWidth_ == 0 && maxSizeHeight_ == 0 &&
         maxTrackWidth_ == 0 && maxTrackHeight_ == 0 && minTrackWidth_ == 0 && minTrackHeight_ == 0;
}

// Copies the fields directly instead of through Set, so the owner is notified once, with all eight
// values in place, rather than after each one.
void TWinMinMaxInfo::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TWinMinMaxInfo*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  maxPosLeft_ = source->maxPosLeft_;
  maxPosTop_ = source->maxPosTop_;
  maxSizeWidth_ = source->maxSizeWidth_;
  maxSizeHeight_ = source->maxSizeHeight_;
  maxTrackWidth_ = source->maxTrackWidth_;
  maxTrackHeight_ = source->maxTrackHeight_;
  minTrackWidth_ = source->minTrackWidth_;
  minTrackHeight_ = source->minTrackHeight_;
  if (owner_) owner_->MinMaxInfoModified();
}

// An unchanged value returns early, which spares the owner a needless update of placement and
// hook.
void TWinMinMaxInfo::Set(int& Field, int Value) {
  if (Field == Value) return;
  Field = Value;
  if (owner_) owner_->MinMaxInfoModified();
}

// --- TFormPlacement ----------------------------------------------------------------------------

TFormPlacement::TFormPlacement(TComponent* AOwner)
    : TComponent(AOwner), minMaxInfo_(std::make_unique<TWinMinMaxInfo>(this)) {
  if (dynamic_cast<TForm*>(AOwner)) options_ = {fpState, fpPosition};
  // The hook starts without a window; UpdateHook attaches it once there is a limit or lock to
  // enforce.
  hook_ = std::make_unique<TWindowHook>(nullptr);
  // Running after the form's own handling lets HandleFormMessage overrule the sizes and hit-test
  // results the form has settled on.
  hook_->AfterMessage = [this](TObject*, TMessage& Msg, bool&) { HandleFormMessage(Msg); };
}

TFormPlacement::~TFormPlacement() {
  Destroying();
  CloseStorage();
  // The hook's callback holds this object's pointer, so it goes before the rest is torn down.
  hook_.reset();
  // Handlers are given back only if Loaded took them. Otherwise the saved ones are empty, and
  // assigning them would wipe out the form's own.
  if (eventsTaken_) {
    if (TForm* form = Form()) {
      form->OnShow = savedShow_;
      form->OnCloseQuery = savedCloseQuery_;
      form->OnDestroy = savedDestroy_;
    }
  }
}

TForm* TFormPlacement::Form() const { return dynamic_cast<TForm*>(Owner()); }

std::string TFormPlacement::CurrentFileName() const {
  if (!iniFileName_.empty()) return iniFileName_;
  // At design time no default is made up, since the running program is then the designer and not
  // the program the form belongs to.
  if (ComponentState().Contains(csDesigning)) return {};
  return useRegistry_ ? DefaultRegistryKey() : GetAppDir() + DefaultIniFileName();
}

std::string TFormPlacement::CurrentSection() const {
  // A section set by the caller comes first, so the same object can read other sections for a
  // while.
  if (!iniSection_.empty()) return iniSection_;
  // While the form is destroyed it is no longer of its own class: the name
  // taken while it was whole serves.
  if (!ownerSection_.empty()) return ownerSection_;
  return DefaultSectionName(Owner());
}

void TFormPlacement::OpenStorage(bool ReadOnly) {
  // Storage that is already open is kept in the mode it was opened with; ReadOnly is then not
  // looked at.
  if (storage_) return;
  if (!useRegistry_) {
    storage_ = std::make_unique<TIniFile>(CurrentFileName());
    return;
  }
  // Opened first without writing, so that no key is made under a root that
  // is not the one asked for.
  auto reg = std::make_unique<TRegIniFile>(CurrentFileName(), KEY_READ);
  HKEY root = RootKey(registryRoot_);
  if (!ReadOnly) reg->SetAccess(KEY_ALL_ACCESS);
  // Reading under the current user needs nothing more than the constructor's open. Another root,
  // or writing, needs the key opened again, and it is created only when writing.
  if (root != HKEY_CURRENT_USER || !ReadOnly) {
    reg->SetRootKey(root);
    reg->OpenKey(CurrentFileName(), !ReadOnly);
  }
  storage_ = std::move(reg);
}

void TFormPlacement::CloseStorage() { storage_.reset(); }

template <class Work>
auto TFormPlacement::WithStorage(bool ReadOnly, Work&& work) {
  // Inside a save or restore the open storage is used and left open, so calls made by
  // OnSavePlacement or OnRestorePlacement join the running operation instead of closing it.
  if (storage_) return work(storage_.get());
  OpenStorage(ReadOnly);
  try {
    // The result is held while the storage closes, so the work has to return a value; the writers
    // return 0 for this reason.
    auto result = work(storage_.get());
    CloseStorage();
    return result;
  } catch (...) {
    CloseStorage();
    throw;
  }
}

std::string TFormPlacement::ReadSectionValue(const std::string& Section, const std::string& Ident,
                                             const std::string& Default) {
  return WithStorage(
      true, [&](TCustomIniFile* s) { return StorageReadString(s, Section, Ident, Default); });
}

void TFormPlacement::WriteSectionValue(const std::string& Section, const std::string& Ident,
                                       const std::string& Value) {
  WithStorage(false, [&](TCustomIniFile* s) {
    StorageWriteString(s, Section, Ident, Value);
    return 0;
  });
}

std::string TFormPlacement::ReadString(const std::string& Ident, const std::string& Default) {
  return ReadSectionValue(CurrentSection(), Ident, Default);
}

void TFormPlacement::WriteString(const std::string& Ident, const std::string& Value) {
  WriteSectionValue(CurrentSection(), Ident, Value);
}

// Goes straight to the storage, unlike ReadString, so a descendant's ReadSectionValue does not see
// integer reads. WriteInteger passes by WriteSectionValue in the same way.
int TFormPlacement::ReadInteger(const std::string& Ident, int Default) {
  return WithStorage(true, [&](TCustomIniFile* s) {
    return StorageReadInteger(s, CurrentSection(), Ident, Default);
  });
}

void TFormPlacement::WriteInteger(const std::string& Ident, int Value) {
  WithStorage(false, [&](TCustomIniFile* s) {
    StorageWriteInteger(s, CurrentSection(), Ident, Value);
    return 0;
  });
}

void TFormPlacement::SaveToStorage() {
  // An active placement that was never restored would store the form's initial position over the
  // user's settings.
  if (!restored_ && active_) return;
  OpenStorage(false);
  // An ini file takes the whole save in one replacement: it holds either the
  // old settings or the new ones, never a mixture, and a failed save (whose
  // storage is closed without ending the block) changes nothing.
  auto* ini = dynamic_cast<TIniFile*>(storage_.get());
  if (ini) ini->BeginUpdate();
  try {
    StorageWriteInteger(storage_.get(), CurrentSection(), "FormVersion", version_);
    WritePlacement();
    // Called before the update block ends, so values the handler writes through this object belong
    // to the same replacement of the file.
    if (OnSavePlacement) OnSavePlacement(this);
    if (ini) ini->EndUpdate();
    // Set only once the save has gone through; after a failure at closing, FormDestroy therefore
    // tries again.
    saved_ = true;
  } catch (...) {
    CloseStorage();
    throw;
  }
  CloseStorage();
}

void TFormPlacement::RestoreFromStorage() {
  // A form that is shown again owes a new save, even if it was saved at an earlier close.
  saved_ = false;
  OpenStorage(true);
  try {
    std::string section = CurrentSection();
    // A missing version reads as 0, which passes while version_ is 0. With version_ at 2 and a
    // stored 1, the old data is skipped.
    if (StorageReadInteger(storage_.get(), section, "FormVersion", 0) >= version_) {
      ReadPlacement();
      // Set ahead of the event, so an exception in the handler does not block later saves.
      restored_ = true;
      if (OnRestorePlacement) OnRestorePlacement(this);
      TForm* form = Form();
      if (form && options_.Contains(fpActiveControl)) {
        std::string name = StorageReadString(storage_.get(), section, "ActiveControl", "");
        auto* control = dynamic_cast<TWinControl*>(form->FindComponent(name));
        // A stored name that no longer leads to a control able to take the focus is passed over.
        if (control && control->CanFocus()) form->SetActiveControl(control);
      }
    }
    // Also set when the stored version was too old, so that the next save can replace the outdated
    // section.
    restored_ = true;
  } catch (...) {
    CloseStorage();
    throw;
  }
  CloseStorage();
  // Runs after the stored placement is applied and, where it acts, replaces the stored maximised
  // position with one fitting the present frame.
  UpdatePlacement();
}

void TFormPlacement::WritePlacement() {
  TForm* form = Form();
  if (!form) return;
  std::string section = CurrentSection();
  // Either option stores the full placement; the two are told apart only when reading.
  if (options_.Contains(fpState) || options_.Contains(fpPosition)) {
    WriteWindowPlacement(form, storage_.get(), section);
    if (storage_) storage_->WriteBool(section, "Visible", destroying_);
  }
  if (options_.Contains(fpActiveControl) && form->ActiveControl())
    StorageWriteString(storage_.get(), section, "ActiveControl", form->ActiveControl()->Name());
}

void TFormPlacement::ReadPlacement() {
  if (TForm* form = Form())
    ReadWindowPlacement(form, storage_.get(), CurrentSection(), options_.Contains(fpPosition),
                        options_.Contains(fpState));
}

void TFormPlacement::Loaded() {
  // Has to be read before the inherited call, which clears csLoading. A placement created in code
  // is not loading, so it leaves the form's events alone.
  bool loading = IsLoading();
  TComponent::Loaded();
  TForm* form = Form();
  if (!loading || !form || ComponentState().Contains(csDesigning)) return;
  savedShow_ = form->OnShow;
  savedCloseQuery_ = form->OnCloseQuery;
  savedDestroy_ = form->OnDestroy;
  form->OnShow = [this](TObject* Sender) { FormShow(Sender); };
  form->OnCloseQuery = [this](TObject* Sender, bool& CanClose) {
    FormCloseQuery(Sender, CanClose);
  };
  form->OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };
  eventsTaken_ = true;
  ownerSection_ = DefaultSectionName(form);
  // Noted before UpdateBorderIcons can take the icon away, so that unlocking later knows whether
  // to bring it back.
  defMaximize_ = form->BorderIcons().Contains(biMaximize);
  if (preventResize_) UpdateBorderIcons();
  UpdateHook();
}

void TFormPlacement::FormShow(TObject* Sender) {
  // Restoring comes before the form's own OnShow handler, which therefore sees the restored form.
  // A failure is reported and the form is still shown.
  if (active_) {
    try {
      RestoreFromStorage();
    } catch (...) {
      HandleApplicationException(this);
    }
  }
  if (savedShow_) savedShow_(Sender);
}

void TFormPlacement::FormCloseQuery(TObject* Sender, bool& CanClose) {
  // The form's own handler goes first because it may refuse the close, and then nothing is saved.
  if (savedCloseQuery_) savedCloseQuery_(Sender, CanClose);
  TForm* form = Form();
  if (CanClose && active_ && form && form->HandleAllocated()) {
    try {
      SaveToStorage();
    } catch (...) {
      HandleApplicationException(this);
    }
  }
}

void TFormPlacement::FormDestroy(TObject* Sender) {
  // Covers a form destroyed without a close query, as well as one whose save at closing failed.
  if (active_ && !saved_) {
    destroying_ = true;
    try {
      SaveToStorage();
    } catch (...) {
      HandleApplicationException(this);
    }
    destroying_ = false;
  }
  if (savedDestroy_) savedDestroy_(Sender);
}

void TFormPlacement::SetPreventResize(bool Value) {
  TForm* form = Form();
  // Without an owning form the value is not taken, and PreventResize keeps its former answer.
  if (!form || Value == preventResize_) return;
  preventResize_ = Value;
  // While the form is being read its border icons may still come; Loaded
  // settles them.
  if (IsLoading()) return;
  // Has an effect only when unlocking, since UpdatePlacement returns at once while preventResize_
  // is set.
  UpdatePlacement();
  // Read only when locking, while the icons are still the form's own. When unlocking, the icon is
  // already gone and would read as never wanted.
  if (Value) defMaximize_ = form->BorderIcons().Contains(biMaximize);
  UpdateBorderIcons();
  UpdateHook();
}

void TFormPlacement::UpdateBorderIcons() {
  TForm* form = Form();
  if (!form) return;
  TBorderIcons icons = form->BorderIcons();
  if (preventResize_ || !defMaximize_ || form->BorderStyle() == bsDialog)
    icons.Exclude(biMaximize);
  else
    icons.Include(biMaximize);
  // Making the window again is costly and visible, so it is avoided when the icons stay the same.
  if (icons == form->BorderIcons()) return;
  // The window is made again with its new border; nothing is saved or
  // restored meanwhile.
  bool wasActive = active_;
  active_ = false;
  form->SetBorderIcons(icons);
  if (form->HandleAllocated()) form->RecreateWnd();
  active_ = wasActive;
}

void TFormPlacement::MinMaxInfoModified() {
  UpdatePlacement();
  // While the form is loading its limits arrive one by one; Loaded attaches the hook at the end.
  if (!IsLoading()) UpdateHook();
}

void TFormPlacement::UpdateHook() {
  TForm* form = Form();
  bool wanted = form && !ComponentState().Contains(csDesigning) &&
                (!minMaxInfo_->DefaultMinMaxInfo() || preventResize_);
  // A null control detaches the hook, so a form without limits or lock is not intercepted.
  hook_->SetWinControl(wanted ? form : nullptr);
}

void TFormPlacement::UpdatePlacement() {
  TForm* form = Form();
  // With a lock or limits in force the maximised position is left to HandleFormMessage.
  if (!form || !form->HandleAllocated() || IsLoading() || preventResize_ ||
      !minMaxInfo_->DefaultMinMaxInfo())
    return;
  // A maximised window's frame lies just outside the screen.
  TPoint frame;
  switch (form->BorderStyle()) {
    case bsSingle:
    case bsToolWindow:
      frame = {GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER)};
      break;
    case bsSizeable:
    case bsSizeToolWin:
      frame = {GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME)};
      break;
    case bsDialog:
      frame = {GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME)};
      break;
    default:
      break;
  }
  HWND wnd = form->Handle();
  WINDOWPLACEMENT p;
  GetWindowPlacement(wnd, p);
  // With a frame 4 pixels wide and high the maximised window starts at (-4, -4), which puts its
  // border just off the screen.
  p.ptMaxPosition = {-frame.X, -frame.Y};
  if (!IsWindowVisible(wnd)) p.showCmd = SW_HIDE;
  SetWindowPlacement(wnd, p);
}

void TFormPlacement::HandleFormMessage(TMessage& Msg) {
  TForm* form = Form();
  // The lock takes precedence: while it is on, the limits in minMaxInfo_ are not applied.
  if (preventResize_ && form) {
    switch (Msg.Msg) {
      case WM_GETMINMAXINFO:
        // A hidden window is not held, so it can still be given its size before it is shown.
        if (form->HandleAllocated() && IsWindowVisible(form->Handle())) {
          // The window's size as it is, before the change being asked for.
          TRect r = GetWindowRect(form->Handle());
          auto* mmi = reinterpret_cast<MINMAXINFO*>(Msg.LParam);
          // Equal minimum and maximum leave one possible size: a window of 800 by 600 can be
          // tracked only to 800 by 600.
          mmi->ptMinTrackSize = {r.Width(), r.Height()};
          mmi->ptMaxTrackSize = {r.Width(), r.Height()};
          Msg.Result = 1;
        }
        break;
      // The codes from HTLEFT to HTBOTTOMRIGHT are consecutive and cover the four edges and four
      // corners, so one range test is enough.
      case WM_NCHITTEST:
        // No sizing cursor over the borders and corners.
        if (Msg.Result >= HTLEFT && Msg.Result <= HTBOTTOMRIGHT) Msg.Result = HTNOWHERE;
        break;
      default:
        break;
    }
    return;
  }
  if (Msg.Msg != WM_GETMINMAXINFO) return;
  auto* mmi = reinterpret_cast<MINMAXINFO*>(Msg.LParam);
  const TWinMinMaxInfo& m = *minMaxInfo_;
  if (m.DefaultMinMaxInfo()) {
    mmi->ptMaxPosition = {0, 0};
  } else {
    // Zero keeps the value already in the structure. With only MinTrackWidth set to 400,
    // ptMinTrackSize.X becomes 400 and the other seven fields stay as the form left them.
    auto over = [](int& field, int value) {
      if (value != 0) field = value;
    };
    over(mmi->ptMaxPosition.X, m.MaxPosLeft());
    over(mmi->ptMaxPosition.Y, m.MaxPosTop());
    over(mmi->ptMaxSize.X, m.MaxSizeWidth());
    over(mmi->ptMaxSize.Y, m.MaxSizeHeight());
    over(mmi->ptMaxTrackSize.X, m.MaxTrackWidth());
    over(mmi->ptMaxTrackSize.Y, m.MaxTrackHeight());
    over(mmi->ptMinTrackSize.X, m.MinTrackWidth());
    over(mmi->ptMinTrackSize.Y, m.MinTrackHeight());
  }
  Msg.Result = 1;
}
