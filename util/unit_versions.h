#pragma once
// The unit-version registry: a process-wide record of which version of each
// library unit is linked in, grouped by executable module. Units register
// their record while the program starts and their module is removed when it
// stops; providers (objects that keep data per module) are told when a
// module goes. Nothing in the programs reads the registry; it is there for
// diagnostics. Beside it, the small routines the process list relies on.
//
// A module is named by an instance value: 0 for the program itself, or the
// address of anything inside a loaded library.
//
// Thread rule: the registry is guarded by a lock; any thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/classes.h"

// The version texts of one unit; a constant of that unit, so a record is
// identified by its address.
struct TUnitVersionInfo {
  const char* RCSfile = "";
  const char* Revision = "";
  const char* Date = "";
  const char* LogPath = "";
};

class TUnitVersion : public TObject {
 public:
  explicit TUnitVersion(const TUnitVersionInfo* Info) : info_(Info) {}
  const TUnitVersionInfo* Info() const { return info_; }
  std::string RCSfile() const { return info_->RCSfile; }
  std::string Revision() const { return info_->Revision; }
  std::string Date() const { return info_->Date; }
  std::string LogPath() const { return info_->LogPath; }

 private:
  const TUnitVersionInfo* info_;
};

class TUnitVersioningModule : public TObject {
 public:
  explicit TUnitVersioningModule(std::uintptr_t Instance) : instance_(Instance) {}
  std::uintptr_t Instance() const { return instance_; }
  int Count() const { return static_cast<int>(versions_.size()); }
  const TUnitVersion& Items(int Index) const {
    return *versions_.at(static_cast<std::size_t>(Index));
  }
  // Adds the record unless this very record is there already.
  void Add(const TUnitVersionInfo* Info);

 private:
  std::uintptr_t instance_;
  std::vector<std::unique_ptr<TUnitVersion>> versions_;
};

// Keeps data per module; told when a module leaves the registry.
class TUnitVersioningProvider : public TObject {
 public:
  virtual void ReleaseModule(std::uintptr_t Instance) = 0;
};

class TUnitVersioning : public TObject {
 public:
  // Adds the record to the module of that instance (made and appended when
  // it is not there yet).
  void Add(std::uintptr_t Instance, const TUnitVersionInfo* Info);
  // Removes the last module of that instance with its records, then tells
  // every provider.
  void UnregisterModule(std::uintptr_t Instance);
  void AddProvider(std::unique_ptr<TUnitVersioningProvider> Provider);

  int ModuleCount() const;
  // A copy of the records of module `Index` (in registration order).
  std::vector<const TUnitVersionInfo*> ModuleRecords(int Index) const;
  std::uintptr_t ModuleInstance(int Index) const;

 private:
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<TUnitVersioningModule>> modules_;
  std::vector<std::unique_ptr<TUnitVersioningProvider>> providers_;
};

// The process's registry, made on first use.
TUnitVersioning& GetVersionRegistry();
void RegisterVersionRecord(std::uintptr_t Instance, const TUnitVersionInfo& Record);
void UnregisterVersionModule(std::uintptr_t Instance);

// A unit's record in the process's registry for as long as the program
// runs: each unit of the library keeps one at namespace scope, so its
// record is there from start-up and its module leaves with the program.
class TUnitVersionRegistration {
 public:
  explicit TUnitVersionRegistration(const TUnitVersionInfo& Record, std::uintptr_t Instance = 0);
  ~TUnitVersionRegistration();
  TUnitVersionRegistration(const TUnitVersionRegistration&) = delete;
  TUnitVersionRegistration& operator=(const TUnitVersionRegistration&) = delete;

 private:
  std::uintptr_t instance_;
};

// The file name of a module (a system path): the program for 0, else the
// library that holds the address; "" when none does.
std::string GetModulePathText(std::uintptr_t Module);

// The fixed part of a file's version information (13 words, 52 bytes).
struct TFixedFileInfo {
  std::uint32_t Signature = 0xFEEF04BD;
  std::uint32_t StrucVersion = 0x00010000;
  std::uint32_t FileVersionMS = 0;
  std::uint32_t FileVersionLS = 0;
  std::uint32_t ProductVersionMS = 0;
  std::uint32_t ProductVersionLS = 0;
  std::uint32_t FileFlagsMask = 0x3F;
  std::uint32_t FileFlags = 0;
  std::uint32_t FileOS = 0x00040004;  // 32-bit NT
  std::uint32_t FileType = 1;         // an application
  std::uint32_t FileSubtype = 0;
  std::uint32_t FileDateMS = 0;
  std::uint32_t FileDateLS = 0;
};
static_assert(sizeof(TFixedFileInfo) == 52);
// The fixed version information of a file; false when it has none (only
// this program's own file has a version here).
bool ReadFixedFileVersion(std::string_view FileName, TFixedFileInfo& Info);
// The text up to its first zero character.
std::string CutAtNul(std::string_view Text);
