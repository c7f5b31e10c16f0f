#include "platform/rtl/ini_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "platform/rtl/numbers.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

std::string IniQuotedValue(std::string_view Value) {
  if (Value.empty()) return {};
  char first = Value.front(), last = Value.back();
  bool quoted = (first == '"' || first == '\'') && last == first;
  bool blankEdge = static_cast<unsigned char>(first) <= ' ' || static_cast<unsigned char>(last) <= ' ';
  if (quoted || blankEdge) return "\"" + std::string(Value) + "\"";
  return std::string(Value);
}

// --- TCustomIniFile ------------------------------------------------------------------

void TCustomIniFile::ReadSectionValues(const std::string& Section, TStrings* Strings) {
  TStringList keys;
  ReadSection(Section, &keys);
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    for (int i = 0; i < keys.Count(); ++i)
      Strings->Add(keys[i] + "=" + ReadString(Section, keys[i], ""));
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

bool TCustomIniFile::SectionExists(const std::string& Section) {
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.IndexOf(Ident) >= 0;
}

int TCustomIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) {
  return StrToIntDef(ReadString(Section, Ident, ""), Default);
}

void TCustomIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

namespace {

// Reads a typed value through `convert`, which raises EConvertError for a
// text it cannot take; an empty or unconvertible text gives the default.
template <class T, class Convert>
T ReadConverted(TCustomIniFile& ini, const std::string& section, const std::string& ident, T def,
                Convert convert) {
  std::string text = ini.ReadString(section, ident, "");
  if (text.empty()) return def;
  try {
    return static_cast<T>(convert(text));
  } catch (const EConvertError&) {
    return def;
  }
}

}  // namespace

double TCustomIniFile::ReadFloat(const std::string& Section, const std::string& Ident,
                                 double Default) {
  return ReadConverted(*this, Section, Ident, Default,
                       [](const std::string& s) { return StrToFloat(s); });
}

void TCustomIniFile::WriteFloat(const std::string& Section, const std::string& Ident,
                                double Value) {
  WriteString(Section, Ident, FloatToStr(Value));
}

TDateTime TCustomIniFile::ReadDate(const std::string& Section, const std::string& Ident,
                                   TDateTime Default) {
  return ReadConverted(*this, Section, Ident, Default,
                       [](const std::string& s) { return StrToDate(s); });
}

void TCustomIniFile::WriteDate(const std::string& Section, const std::string& Ident,
                               TDateTime Value) {
  WriteString(Section, Ident, DateToStr(Value));
}

TDateTime TCustomIniFile::ReadDateTime(const std::string& Section, const std::string& Ident,
                                       TDateTime Default) {
  return ReadConverted(*this, Section, Ident, Default,
                       [](const std::string& s) { return StrToDateTime(s); });
}

void TCustomIniFile::WriteDateTime(const std::string& Section, const std::string& Ident,
                                   TDateTime Value) {
  WriteString(Section, Ident, DateTimeToStr(Value));
}

TDateTime TCustomIniFile::ReadTime(const std::string& Section, const std::string& Ident,
                                   TDateTime Default) {
  return ReadConverted(*this, Section, Ident, Default,
                       [](const std::string& s) { return StrToTime(s); });
}

void TCustomIniFile::WriteTime(const std::string& Section, const std::string& Ident,
                               TDateTime Value) {
  WriteString(Section, Ident, TimeToStr(Value));
}

// --- The parsed file -------------------------------------------------------------------

struct TIniFile::Content {
  struct Key {
    std::size_t line;
    std::string name;   // as written
    std::string upper;  // for comparing
    std::string value;  // trimmed, quotes not yet removed
  };
  struct Section {
    std::string name;
    std::string upper;
    std::size_t header;  // line of "[name]"
    std::size_t end;     // first line after the section
    std::vector<Key> keys;
  };

  // What the parse was made of: the file's identity on disk. File times
  // move in clock ticks of a few milliseconds, so a change within the tick
  // of the one parsed would keep size and time; a parse is therefore reused
  // only when the file was already older than that when it was read.
  bool cacheable = false;
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};

  std::vector<std::string> lines;  // cp1250, without line breaks
  std::string eol = "\n";
  std::vector<Section> sections;

  void Parse(std::string_view text) {
    lines.clear();
    sections.clear();
    eol = "\n";
    bool eolSeen = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\n' && text[i] != '\r') continue;
      lines.emplace_back(text.substr(start, i - start));
      bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
      if (!eolSeen) eol = crlf ? "\r\n" : "\n", eolSeen = true;
      if (crlf) ++i;
      start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    Index();
  }

  // Classifies the lines into sections and keys.
  void Index() {
    sections.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string t = Trim(lines[i]);
      if (t.empty() || t[0] == ';' || t[0] == '#') continue;
      if (t[0] == '[') {
        if (!sections.empty()) sections.back().end = i;
        std::size_t close = t.find(']');
        std::string name =
            Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        sections.push_back({name, AnsiUpperCase(name), i, lines.size(), {}});
        continue;
      }
      if (sections.empty()) continue;  // keys before any section belong to none
      std::size_t eq = t.find('=');
      std::string name = Trim(t.substr(0, eq));
      if (name.empty()) continue;
      std::string value = eq == std::string::npos ? std::string() : Trim(t.substr(eq + 1));
      sections.back().keys.push_back({i, name, AnsiUpperCase(name), std::move(value)});
    }
  }

  const Section* Find(const std::string& upper) const {
    for (const Section& s : sections)
      if (s.upper == upper) return &s;
    return nullptr;
  }

  static const Key* FindKey(const Section& section, const std::string& upper) {
    for (const Key& k : section.keys)
      if (k.upper == upper) return &k;
    return nullptr;
  }

  std::string Text() const {
    std::string out;
    for (const std::string& l : lines) out += l + eol;
    return out;
  }
};

namespace {

// A name or value as it can stand on one line: cut at a zero byte, line
// breaks become blanks.
std::string OneLine(std::string_view s) {
  std::string out(s.substr(0, s.find('\0')));
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

std::string Unquoted(const std::string& value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, struct stat& st) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fstat(fd, &st) == 0;
  bytes.clear();
  char buf[65536];
  while (ok) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return ok;
}

// An exclusive lock on the folder, held while a writer reads, changes and
// replaces a file in it. Waits at most a few seconds for another writer; a
// folder that cannot be opened is written without the lock.
class FolderLock {
 public:
  explicit FolderLock(const std::string& dir) {
    fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
        close(fd_);
        fd_ = -1;
        failed_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);  // releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Failed() const { return failed_; }
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool failed_ = false;
};

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes `bytes` to a new file beside `path` and renames it over `path`.
// The old file's permissions (and, where allowed, owner) are kept.
bool ReplaceFile(const std::string& path, const std::string& bytes, int dirFd) {
  std::string dir = ExtractFilePath(path);
  std::string base = ExtractFileName(path);
  struct stat old {};
  bool hadOld = stat(path.c_str(), &old) == 0;
  std::random_device rd;
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
    tmp = dir + "." + base + "." + IntToHex(rd(), 8) + ".tmp";
    fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    // A file that may be written in a folder that may not: written in place,
    // without the guard of the rename.
    if (hadOld && access(path.c_str(), W_OK) == 0) {
      int in = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (in < 0) return false;
      bool written = WriteAll(in, bytes) && fsync(in) == 0;
      return close(in) == 0 && written;
    }
    return false;
  }
  bool ok = true;
  if (hadOld) {
    ok = fchmod(fd, old.st_mode & 07777) == 0;
    [[maybe_unused]] int r = fchown(fd, old.st_uid, old.st_gid);
  }
  ok = ok && WriteAll(fd, bytes) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  if (dirFd >= 0) fsync(dirFd);
  return true;
}

// Removes what writers of the file left when they were killed between
// making their temporary file and renaming it; called under the folder's
// lock, when no other writer can be at work.
void RemoveStaleTemporaries(const std::string& path) {
  std::string dir = ExtractFilePath(path);
  std::string prefix = "." + ExtractFileName(path) + ".";
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string_view name(e->d_name);
    if (name.size() == prefix.size() + 12 && name.substr(0, prefix.size()) == prefix &&
        name.substr(name.size() - 4) == ".tmp")
      unlink((dir + std::string(name)).c_str());
  }
  closedir(d);
}

// The file a path names, following a symbolic link so that the link stays.
std::string TargetPath(const std::string& mapped) {
  struct stat st {};
  if (lstat(mapped.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(mapped.c_str(), nullptr)) {
      std::string out(real);
      free(real);
      return out;
    }
  }
  return mapped;
}

}  // namespace

// --- TIniFile ---------------------------------------------------------------------------

TIniFile::TIniFile(std::string FileName) : TCustomIniFile(std::move(FileName)) {}
TIniFile::~TIniFile() = default;

namespace {

bool OldEnough(const timespec& mtime) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  long long ageMs = (static_cast<long long>(now.tv_sec) - mtime.tv_sec) * 1000 +
                    (now.tv_nsec - mtime.tv_nsec) / 1000000;
  return ageMs > 100;
}

void RememberIdentity(bool exists, const struct stat& st, bool& e, dev_t& dev, ino_t& ino,
                      off_t& size, timespec& mtime) {
  e = exists;
  dev = exists ? st.st_dev : 0;
  ino = exists ? st.st_ino : 0;
  size = exists ? st.st_size : 0;
  mtime = exists ? st.st_mtim : timespec{};
}

}  // namespace

const TIniFile::Content& TIniFile::Current() {
  if (pendingView_) return *pendingView_;
  std::string path = MapFilePath(FileName());
  struct stat st {};
  bool exists = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (content_ && content_->cacheable) {
    const Content& c = *content_;
    bool same =
        c.exists == exists &&
        (!exists || (c.dev == st.st_dev && c.ino == st.st_ino && c.size == st.st_size &&
                     c.mtime.tv_sec == st.st_mtim.tv_sec && c.mtime.tv_nsec == st.st_mtim.tv_nsec));
    if (same) return c;
  }
  auto fresh = std::make_unique<Content>();
  std::string bytes;
  struct stat read {};
  if (exists && ReadWholeFile(path, bytes, read)) {
    fresh->Parse(TextFileToCp1250(bytes));
    RememberIdentity(true, read, fresh->exists, fresh->dev, fresh->ino, fresh->size, fresh->mtime);
    fresh->cacheable = OldEnough(read.st_mtim);
  } else {
    fresh->Parse("");
  }
  content_ = std::move(fresh);
  return *content_;
}

void TIniFile::BeginUpdate() {
  if (updateCount_++ == 0) {
    pending_.clear();
    pendingView_.reset();
  }
}

void TIniFile::EndUpdate() {
  if (updateCount_ == 0 || --updateCount_ > 0) return;
  std::vector<TChange> changes = std::move(pending_);
  pending_.clear();
  pendingView_.reset();
  if (changes.empty()) return;
  // Replayed on the file as it is now, under the lock, so that what another
  // writer changed meanwhile is kept.
  Update([&](Content& c) {
    bool changed = false;
    for (TChange& change : changes) {
      changed = change(c) || changed;
      c.Index();
    }
    return changed;
  });
}

void TIniFile::Update(TChange change) {
  if (updateCount_ > 0) {
    if (!pendingView_) pendingView_ = std::make_unique<Content>(Current());
    pendingView_->cacheable = false;
    change(*pendingView_);
    pendingView_->Index();
    pending_.push_back(std::move(change));
    return;
  }
  std::string path = TargetPath(MapFilePath(FileName()));
  std::string dir = ExtractFilePath(path);
  auto fail = [&] { throw EIniFileException("Unable to write to " + FileName()); };
  FolderLock lock(dir.empty() ? std::string(".") : dir);
  if (lock.Failed()) fail();
  // Changes are made to the file as it is now, under the lock, so that
  // another writer's change is kept.
  content_.reset();
  Content c;
  std::string bytes;
  struct stat st {};
  if (ReadWholeFile(path, bytes, st)) c.Parse(TextFileToCp1250(bytes));
  if (!change(c)) {
    return;
  }
  RemoveStaleTemporaries(path);
  if (!ReplaceFile(path, Cp1250ToUtf8(c.Text()), lock.Fd())) fail();
  c.Index();
  if (stat(path.c_str(), &st) == 0) {
    RememberIdentity(true, st, c.exists, c.dev, c.ino, c.size, c.mtime);
    content_ = std::make_unique<Content>(std::move(c));
  }
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) {
  const Content& c = Current();
  const Content::Section* s = c.Find(AnsiUpperCase(Trim(Section)));
  if (!s) return Default;
  const Content::Key* k = Content::FindKey(*s, AnsiUpperCase(Trim(Ident)));
  return k ? Unquoted(k->value) : Default;
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) {
  std::string section = Trim(OneLine(Section));
  std::string ident = Trim(OneLine(Ident));
  std::string value = OneLine(Value);
  Update([section, ident, value](Content& c) {
    const Content::Section* s = c.Find(AnsiUpperCase(section));
    if (!s) {
      if (!c.lines.empty() && !Trim(c.lines.back()).empty()) c.lines.emplace_back();
      c.lines.push_back("[" + section + "]");
      c.lines.push_back(ident + "=" + value);
      return true;
    }
    if (const Content::Key* k = Content::FindKey(*s, AnsiUpperCase(ident))) {
      std::string line = k->name + "=" + value;
      if (c.lines[k->line] == line) return false;
      c.lines[k->line] = line;
      return true;
    }
    // A new key goes after the section's last key or comment, before the
    // blank lines that separate it from the next section.
    std::size_t at = s->end;
    while (at > s->header + 1 && Trim(c.lines[at - 1]).empty()) --at;
    c.lines.insert(c.lines.begin() + static_cast<std::ptrdiff_t>(at), ident + "=" + value);
    return true;
  });
}

void TIniFile::ReadSection(const std::string& Section, TStrings* Strings) {
  const Content& c = Current();
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    if (const Content::Section* s = c.Find(AnsiUpperCase(Trim(Section)))) {
      std::set<std::string> seen;
      for (const Content::Key& k : s->keys)
        if (seen.insert(k.upper).second) Strings->Add(k.name);
    }
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

void TIniFile::ReadSections(TStrings* Strings) {
  const Content& c = Current();
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    std::set<std::string> seen;
    for (const Content::Section& s : c.sections)
      if (seen.insert(s.upper).second) Strings->Add(s.name);
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

void TIniFile::EraseSection(const std::string& Section) {
  std::string upper = AnsiUpperCase(Trim(Section));
  Update([upper](Content& c) {
    bool erased = false;
    // Every section of the name goes, the last first so that the line
    // numbers of the earlier ones stay valid.
    for (auto s = c.sections.rbegin(); s != c.sections.rend(); ++s) {
      if (s->upper != upper) continue;
      c.lines.erase(c.lines.begin() + static_cast<std::ptrdiff_t>(s->header),
                    c.lines.begin() + static_cast<std::ptrdiff_t>(s->end));
      erased = true;
    }
    return erased;
  });
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  std::string section = AnsiUpperCase(Trim(Section));
  std::string ident = AnsiUpperCase(Trim(Ident));
  Update([section, ident](Content& c) {
    const Content::Section* s = c.Find(section);
    if (!s) return false;
    bool erased = false;
    for (auto k = s->keys.rbegin(); k != s->keys.rend(); ++k) {
      if (k->upper != ident) continue;
      c.lines.erase(c.lines.begin() + static_cast<std::ptrdiff_t>(k->line));
      erased = true;
    }
    return erased;
  });
}
