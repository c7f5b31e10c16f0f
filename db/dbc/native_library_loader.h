#pragma once
// Client libraries of the database engines are mapped at run time, on the
// first connect that needs them, so the program starts and runs without any
// of them installed. A loader maps the first loadable file of its list of
// names and hands out the addresses of the library's entry points by name.
// A client version's loader derives from TDbNativeLibraryLoader, overrides
// LoadNativeLibrary and fills its table of entry points after the mapping.

#include <string>
#include <vector>

#include "platform/rtl/classes.h"
#include "platform/rtl/library_loader.h"

class TDbNativeLibraryLoader : public TObject {
 public:
  // The file names in order of preference (one or more). Maps nothing yet.
  explicit TDbNativeLibraryLoader(std::vector<std::string> names);
  // Releases the library when this loader holds it.
  ~TDbNativeLibraryLoader() override;

  TDbNativeLibraryLoader(const TDbNativeLibraryLoader&) = delete;
  TDbNativeLibraryLoader& operator=(const TDbNativeLibraryLoader&) = delete;

  // Maps the first file of the list that can be mapped (a library already
  // mapped into the process is taken as it is). Returns true, or raises
  // Exception "None of the dynamic libraries can be found: <names tried>"
  // and stays unloaded.
  virtual bool LoadByNames();
  // Releases the library (once per mapping made here) and forgets it.
  virtual void FreeNativeLibrary();
  // The loading step that client versions override; here LoadByNames.
  virtual bool LoadNativeLibrary();
  // LoadNativeLibrary unless a library is loaded already.
  virtual void LoadIfNeeded();

  // The address of the entry point in the mapped library, or nullptr when
  // it is not exported (or nothing is mapped).
  void* GetAddress(const char* name) const;

  bool Loaded() const { return loaded_; }
  const std::vector<std::string>& Names() const { return names_; }

 private:
  std::vector<std::string> names_;
  HMODULE handle_ = nullptr;
  bool loaded_ = false;
};
