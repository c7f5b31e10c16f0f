/*
 * Collects version records by module and serves a few lookups of module paths and file versions. A
 * TUnitVersionRegistration object enters its record through RegisterVersionRecord when constructed
 * and removes its whole module when destroyed. All of them work on the single registry from
 * GetVersionRegistry, whose lock guards both the module and the provider list. Only addresses of
 * records are kept, so a record must outlive its registration.
 */
#include "util/unit_versions.h"

#include <dlfcn.h>

#include <algorithm>

#include "platform/os/file_info.h"
#include "platform/rtl/paths.h"

// This unit's version record, registered while the program runs.
const TUnitVersionInfo kUnitVersionsUnitVersion{"util/unit_versions.cpp", MX_VERSION, "", "util"};
const TUnitVersionRegistration kUnitVersionsUnitRegistration(kUnitVersionsUnitVersion);

void TUnitVersioningModule::Add(const TUnitVersionInfo* Info) {
  for (const auto& v : versions_)
    if (v->Info() == Info) return;
  versions_.push_back(std::make_unique<TUnitVersion>(Info));
}

void TUnitVersioning::Add(std::uintptr_t Instance, const TUnitVersionInfo* Info) {
  std::lock_guard guard(lock_);
  for (const auto& m : modules_)
    if (m->Instance() == Instance) {
      m->Add(Info);
      return;
    }
  modules_.push_back(std::make_unique<TUnitVersioningModule>(Instance));
  modules_.back()->Add(Info);
}

void TUnitVersioning::UnregisterModule(std::uintptr_t Instance) {
  std::vector<TUnitVersioningProvider*> providers;
  {
    std::lock_guard guard(lock_);
    auto it = std::find_if(modules_.rbegin(), modules_.rend(),
                           [&](const auto& m) { return m->Instance() == Instance; });
    // A reverse iterator's base() points one element further on, so next(it).base() is the forward
    // iterator to the very module that was found.
    if (it != modules_.rend()) modules_.erase(std::next(it).base());
    // The lock is not recursive, so the pointers are copied here and the providers called after it
    // is released; a provider may then use the registry itself. The pointers stay valid because
    // providers are only ever added.
    for (const auto& p : providers_) providers.push_back(p.get());
  }
  for (TUnitVersioningProvider* p : providers) p->ReleaseModule(Instance);
}

void TUnitVersioning::AddProvider(std::unique_ptr<TUnitVersioningProvider> Provider) {
  std::lock_guard guard(lock_);
  providers_.push_back(std::move(Provider));
}

int TUnitVersioning::ModuleCount() const {
  std::lock_guard guard(lock_);
  return static_cast<int>(modules_.size());
}

std::vector<const TUnitVersionInfo*> TUnitVersioning::ModuleRecords(int Index) const {
  std::lock_guard guard(lock_);
  // An index out of range, negative ones included, makes at() throw std::out_of_range.
  const TUnitVersioningModule& m = *modules_.at(static_cast<std::size_t>(Index));
  std::vector<const TUnitVersionInfo*> out;
  for (int i = 0; i < m.Count(); ++i) out.push_back(m.Items(i).Info());
  return out;
}

std::uintptr_t TUnitVersioning::ModuleInstance(int Index) const {
  std::lock_guard guard(lock_);
  return modules_.at(static_cast<std::size_t>(Index))->Instance();
}

TUnitVersioning& GetVersionRegistry() {
  // Built during the first registration's constructor, whatever the start-up order of the units.
  // Being complete before that constructor ends, it is destroyed after the registration objects,
  // whose destructors still need it.
  static TUnitVersioning registry;
  return registry;
}

void RegisterVersionRecord(std::uintptr_t Instance, const TUnitVersionInfo& Record) {
  GetVersionRegistry().Add(Instance, &Record);
}

void UnregisterVersionModule(std::uintptr_t Instance) {
  GetVersionRegistry().UnregisterModule(Instance);
}

TUnitVersionRegistration::TUnitVersionRegistration(const TUnitVersionInfo& Record,
                                                   std::uintptr_t Instance)
    : instance_(Instance) {
  RegisterVersionRecord(Instance, Record);
}

// The module's records go with the first unit that leaves; the others
// find nothing left to remove. Failures at shut-down are swallowed.
TUnitVersionRegistration::~TUnitVersionRegistration() {
  try {
    UnregisterVersionModule(instance_);
  } catch (...) {
  }
}

std::string GetModulePathText(std::uintptr_t Module) {
  if (Module == 0) return ProgramFileName();
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(Module), &info) || !info.dli_fname) return {};
  return SystemPath(info.dli_fname);
}

bool ReadFixedFileVersion(std::string_view FileName, TFixedFileInfo& Info) {
  TFileVersion v;
  if (!GetFileVersion(FileName, v)) return false;
  auto word = [](int hi, int lo) {
    // Packs two 16-bit halves, the first one high: version 3.7 gives 0x00030007. Larger numbers
    // lose their upper bits.
    return (static_cast<std::uint32_t>(hi & 0xFFFF) << 16) |
           static_cast<std::uint32_t>(lo & 0xFFFF);
  };
  Info = TFixedFileInfo{};
  Info.FileVersionMS = Info.ProductVersionMS = word(v.Major, v.Minor);
  Info.FileVersionLS = Info.ProductVersionLS = word(v.Release, v.Build);
  return true;
}

// Without a zero character find gives npos, and substr then takes the whole text.
std::string CutAtNul(std::string_view Text) { return std::string(Text.substr(0, Text.find('\0'))); }
