#pragma once
// `TscFileTheme`: a component that holds one skin file and answers the
// skinned controls' questions for skin items by kind and index (the index
// within the item's group, file_theme_mgr.h). A control whose `UIStyle` is
// FromThemeFile reads its look from the `TscFileTheme` its `FileTheme`
// property refers to, as long as that theme is `Ready`; otherwise it looks
// DeepBlue (UsesFileTheme).
//
// Setting `ThemeFile` loads the file. A file that cannot be read leaves
// `Ready` false without a message (LoadError says why); the controls then
// show the built-in look. User-interface thread only.

#include <memory>
#include <string>

#include "platform/rtl/classes.h"
#include "ui/skin/theme.h"

class TBitmap;
class TscFileThemeMgr;

class TscFileTheme : public TComponent {
 public:
  explicit TscFileTheme(TComponent* AOwner);
  ~TscFileTheme() override;

  // The full path of the loaded skin file. Setting it resolves the name:
  // the file itself when it exists, else its name (without folder) in the
  // program's folder, in the Windows folder (/etc/ here) or in the System
  // folder (/usr/lib/ here), the first that exists. When none exists
  // nothing changes, not even ThemeFile. Otherwise the full path is stored
  // and the file loaded (Ready tells whether it loaded); after a load, the
  // owner form's skinned controls that refer to this theme read their look
  // again, and a skinned form that uses it recomputes its frame when an
  // earlier file was replaced.
  const std::string& ThemeFile() const { return themeFile_; }
  void SetThemeFile(const std::string& Value);
  // True while a skin file is loaded. Setting it does nothing (it is
  // published so that form descriptions may carry it).
  bool GetReady() const { return ready_; }
  void SetReady(bool) {}
  // The key of the skin file's encryption. Setting a non-empty password
  // loads ThemeFile again with it.
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& Value);

  // Skin items by their index within the group; only the low 7 bits of the
  // index count. Without a loaded file: 0, 0, false, null. With one, an
  // item the file lacks: -1, -1, false, null.
  int GetColor(int Index) const;
  int GetInteger(int Index) const;
  bool GetBool(int Index) const;
  // The picture is owned by the theme and lives until the next load.
  TBitmap* GetBitmap(int Index) const;
  // With `Piece` and `Count` both non-zero, piece `Piece` (1-based) of the
  // item's picture cut into `Count` equal-width pieces; otherwise the whole
  // picture. A missing picture leaves `Target` empty.
  void GetBitmapPart(int Index, TBitmap* Target, int Piece, int Count) const;

  // Why the last load left Ready false ("" when it loaded).
  const std::string& LoadError() const;

  // The look test every skinned control makes before it reads a look
  // value: `Effective` becomes `Style`; the result is true only for
  // FromThemeFile with a theme that is Ready. FromThemeFile without a ready
  // theme gives false with `Effective` DeepBlue. `Theme` may be null.
  static bool UsesFileTheme(const TscFileTheme* Theme, TscUIStyle Style, TscUIStyle& Effective);

 private:
  std::unique_ptr<TscFileThemeMgr> items_;
  std::string themeFile_;
  bool ready_ = false;
  std::string password_;
};

// Sets the published `FileTheme` of `Instance`; EPropertyError when its
// class publishes none.
void SetFileThemeProperty(TObject* Instance, TscFileTheme* Theme);
// The `FileTheme` that `Instance` refers to (null when none or when its
// class publishes no such property).
TscFileTheme* GetFileThemeProperty(const TObject* Instance);
