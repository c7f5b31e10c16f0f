/*
 * Maps the first library of an ordered name list that the system can load and resolves entry
 * points through its handle. Loading goes through the virtual LoadNativeLibrary, by default a
 * plain LoadByNames. Releasing clears the handle and the flag together, after which addresses come
 * back null.
 */
#include "db/dbc/native_library_loader.h"

#include <utility>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

TDbNativeLibraryLoader::TDbNativeLibraryLoader(std::vector<std::string> names)
    : names_(std::move(names)) {}

TDbNativeLibraryLoader::~TDbNativeLibraryLoader() {
  // The qualified name states what happens anyway in a destructor: the derived part is already
  // gone, so no override can run.
  if (loaded_) TDbNativeLibraryLoader::FreeNativeLibrary();
}

bool TDbNativeLibraryLoader::LoadByNames() {
  loaded_ = false;
  std::string failed;
  if (!handle_) {
    for (const std::string& name : names_) {
      // Both calls count the mapping, so FreeNativeLibrary stays balanced
      // even when the library was mapped by someone else first.
      HMODULE handle = GetModuleHandle(name);
      if (!handle) handle = LoadLibrary(name);
      if (handle) {
        handle_ = handle;
        loaded_ = true;
        break;
      }
      // Report the files actually tried for the name.
      for (const std::string& file : LinuxLibraryNames(name)) {
        if (!failed.empty()) failed += ", ";
        failed += file;
      }
    }
  }
  if (loaded_) return true;
  throw Exception(Format("None of the dynamic libraries can be found: %s", failed));
}

void TDbNativeLibraryLoader::FreeNativeLibrary() {
  if (handle_ && loaded_) FreeLibrary(handle_);
  handle_ = nullptr;
  loaded_ = false;
}

bool TDbNativeLibraryLoader::LoadNativeLibrary() { return LoadByNames(); }

void TDbNativeLibraryLoader::LoadIfNeeded() {
  // The virtual call lets a derived loader fill its entry points too.
  if (!loaded_) LoadNativeLibrary();
}

void* TDbNativeLibraryLoader::GetAddress(const char* name) const {
  return handle_ ? GetProcAddress(handle_, name) : nullptr;
}
