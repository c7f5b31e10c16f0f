/*
 * Answers Windows-style questions about the user, host, memory, kernel, processor and time zone
 * from POSIX calls, /proc and the CPUID instruction. User, host, environment and zone names are
 * converted from UTF-8 to cp1250 on the way out. The functions that fill a record reset it first,
 * so whatever they cannot find out keeps the default from the header. GlobalMemoryStatusEx gets
 * its figures through ReadKb, and GetSystemInfo gets the processor's family and model through
 * CpuId. The C library's time zone globals are process-wide, so GetTimeZoneInformation works under
 * a lock.
 */
#include "platform/os/system_info.h"

#include <pwd.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "platform/rtl/code_page.h"

extern char** environ;

std::string GetUserName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit; 16384 bytes then serve. The strings of `pw`
  // point into this buffer, so it must outlive the conversion below.
  std::string buf(static_cast<std::size_t>(size > 0 ? size : 16384), '\0');
  passwd pw{};
  passwd* found = nullptr;
  // A user without an entry gives result 0 with `found` null, so both are tested. The effective
  // user is looked up, and USER is asked only when this fails.
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && pw.pw_name &&
      *pw.pw_name)
    return Utf8ToCp1250(pw.pw_name);
  if (const char* user = std::getenv("USER"); user && *user) return Utf8ToCp1250(user);
  return {};
}

std::string GetComputerName() {
  char name[256] = {};
  // One byte less than the array is offered, so a name cut short by the call still ends in the
  // zero from the initialiser.
  if (gethostname(name, sizeof name - 1) != 0 || !*name) return {};
  std::string host(name);
  // Without a dot, find gives npos and the whole name stays. "reporting-station-07.lan" becomes
  // "reporting-station-07" and then, cut to 15 bytes, "reporting-stati".
  host = host.substr(0, host.find('.'));
  return Utf8ToCp1250(host.substr(0, 15));
}

std::string GetWindowsDirectory() { return "/etc"; }
std::string GetSystemDirectory() { return "/usr/lib"; }

std::vector<std::string> GetEnvironmentStrings() {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) out.push_back(Utf8ToCp1250(*e));
  return out;
}

namespace {

// A "Name:   1234 kB" value of /proc/meminfo or /proc/self/status, in bytes.
bool ReadKb(const std::string& file, const std::string& key, std::uint64_t& bytes) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // The colon is part of the comparison, so a key never matches a longer name that begins with
    // it. "MemTotal:   2048 kB" gives 2097152 bytes.
    if (line.compare(0, key.size() + 1, key + ":") != 0) continue;
    std::istringstream value(line.substr(key.size() + 1));
    std::uint64_t kb = 0;
    if (!(value >> kb)) return false;
    bytes = kb * 1024;
    return true;
  }
  // On failure `bytes` keeps the caller's value, which is how the optional figures below stay 0.
  return false;
}

}  // namespace

bool GlobalMemoryStatusEx(MEMORYSTATUSEX& status) {
  status = MEMORYSTATUSEX{};
  std::uint64_t total = 0, available = 0, swapTotal = 0, swapFree = 0;
  if (!ReadKb("/proc/meminfo", "MemTotal", total) ||
      !ReadKb("/proc/meminfo", "MemAvailable", available))
    return false;
  // Swap is optional: when its lines cannot be read, the page file equals physical memory.
  ReadKb("/proc/meminfo", "SwapTotal", swapTotal);
  ReadKb("/proc/meminfo", "SwapFree", swapFree);
  status.ullTotalPhys = total;
  status.ullAvailPhys = available;
  // With 8 GB in total and 6 GB available the load is 25. The test keeps a total of 0 from
  // dividing by zero.
  status.dwMemoryLoad = total ? static_cast<std::uint32_t>((total - available) * 100 / total) : 0;
  status.ullTotalPageFile = total + swapTotal;
  status.ullAvailPageFile = available + swapFree;
  // The user address space of a 64-bit process (47 bits), or the limit set.
  std::uint64_t space = sizeof(void*) == 8 ? (std::uint64_t{1} << 47) : (std::uint64_t{3} << 30);
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < space)
    space = limit.rlim_cur;
  std::uint64_t used = 0;
  ReadKb("/proc/self/status", "VmSize", used);
  status.ullTotalVirtual = space;
  status.ullAvailVirtual = used < space ? space - used : 0;
  return true;
}

bool GetOsVersion(TOsVersionInfo& info) {
  info = TOsVersionInfo{};
  utsname u{};
  if (uname(&u) != 0) return false;
  info.SystemName = u.sysname;
  info.Release = u.release;
  // Fills the three numbers in order and stops at the first part not followed by a dot.
  // "6.8.0-45-generic" gives 6, 8, 0; "6.1-rc3" gives 6, 1 and leaves BuildNumber at 0.
  std::uint32_t* parts[] = {&info.MajorVersion, &info.MinorVersion, &info.BuildNumber};
  const char* p = u.release;
  for (std::uint32_t* part : parts) {
    char* end = nullptr;
    unsigned long v = std::strtoul(p, &end, 10);
    if (end == p) break;
    *part = static_cast<std::uint32_t>(v);
    if (*end != '.') break;
    p = end + 1;
  }
  return true;
}

bool CpuId(std::uint32_t leaf, std::uint32_t regs[4]) {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a, b, c, d;
  // Fails for a leaf above the processor's highest and then leaves `regs` unwritten, so callers
  // must test the result before reading them.
  if (!__get_cpuid(leaf, &a, &b, &c, &d)) return false;
  regs[0] = a, regs[1] = b, regs[2] = c, regs[3] = d;
  return true;
#else
  (void)leaf;
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
  return false;
#endif
}

void GetSystemInfo(SYSTEM_INFO& info) {
  info = SYSTEM_INFO{};
  long page = sysconf(_SC_PAGESIZE);
  info.dwPageSize = static_cast<std::uint32_t>(page > 0 ? page : 4096);
  // Mappings are placed at page granularity here.
  info.dwAllocationGranularity = info.dwPageSize;
  info.lpMinimumApplicationAddress = 0x10000;
  info.lpMaximumApplicationAddress =
      sizeof(void*) == 8 ? (std::uintptr_t{1} << 47) - 0x10001 : 0xBFFEFFFF;
  // Counts configured processors, including those offline at the moment.
  long cpus = sysconf(_SC_NPROCESSORS_CONF);
  info.dwNumberOfProcessors = static_cast<std::uint32_t>(cpus > 0 ? cpus : 1);
  // The mask has 64 bits and a shift by 64 or more is undefined, so with 96 processors the count
  // says 96 and the mask shows the first 64.
  for (std::uint32_t i = 0; i < info.dwNumberOfProcessors && i < 64; ++i)
    info.dwActiveProcessorMask |= std::uint64_t{1} << i;
#if defined(__x86_64__)
  info.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  info.dwProcessorType = PROCESSOR_AMD_X8664;
#elif defined(__i386__)
  info.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  info.dwProcessorType = PROCESSOR_INTEL_PENTIUM;
#elif defined(__aarch64__)
  info.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#elif defined(__arm__)
  info.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM;
#endif
  std::uint32_t regs[4];
  if (CpuId(1, regs)) {
    // EAX of leaf 1 holds the stepping in bits 0-3, the model in 4-7 and the family in 8-11, with
    // extensions higher up. The extended family is added only to family 15, the extended model
    // only from family 6 on. 0x000906EA gives family 6, model 0x9E and stepping 10: level 6,
    // revision 0x9E0A.
    std::uint32_t family = (regs[0] >> 8) & 0xF;
    std::uint32_t model = (regs[0] >> 4) & 0xF;
    if (family == 0xF) family += (regs[0] >> 20) & 0xFF;
    if (family >= 6) model |= ((regs[0] >> 16) & 0xF) << 4;
    info.wProcessorLevel = static_cast<std::uint16_t>(family);
    info.wProcessorRevision = static_cast<std::uint16_t>((model << 8) | (regs[0] & 0xF));
  }
}

std::uint32_t GetTimeZoneInformation(TIME_ZONE_INFORMATION& info) {
  info = TIME_ZONE_INFORMATION{};
  // tzset and the globals it fills are not thread-safe.
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  tzset();
  // `timezone` counts seconds west of UTC, so Central Europe's -3600 becomes -60.
  info.Bias = static_cast<std::int32_t>(timezone / 60);
  info.StandardName = Utf8ToCp1250(tzname[0] ? tzname[0] : "");
  info.DaylightName = Utf8ToCp1250(tzname[1] ? tzname[1] : "");
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // A zone without summer time leaves here with DaylightBias still 0.
  if (!daylight) return TIME_ZONE_ID_UNKNOWN;
  if (local.tm_isdst > 0) {
    // The summer offset is what the clock says now beyond standard time.
    info.DaylightBias = static_cast<std::int32_t>(-(local.tm_gmtoff + timezone) / 60);
    return TIME_ZONE_ID_DAYLIGHT;
  }
  // Out of summer time: find the summer offset half a year away.
  std::time_t other = now + 182 * 24 * 3600;
  std::tm summer{};
  localtime_r(&other, &summer);
  // In a Central European winter the probe finds tm_gmtoff 7200 and timezone -3600, so -(7200 -
  // 3600) / 60 = -60. When the probe is not in summer time either, one hour is assumed.
  info.DaylightBias =
      summer.tm_isdst > 0 ? static_cast<std::int32_t>(-(summer.tm_gmtoff + timezone) / 60) : -60;
  return TIME_ZONE_ID_STANDARD;
}
