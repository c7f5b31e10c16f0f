#pragma once
// Settings files of sections and "key=value" lines.
//
// `TCustomIniFile` is the interface the settings readers use: strings by
// section and key, with typed reads and writes built on them. `TIniFile`
// keeps them in a text file people may edit:
//   - "[name]" starts a section; "key=value" lines belong to the section
//     above them; lines starting with ";" or "#" are comments and lines
//     without "=" inside a section are keys with an empty value. Section and
//     key names are trimmed and compared without regard to case (the cp1250
//     case table), values are trimmed of blanks.
//   - A value enclosed in one pair of the same quote characters (" or ') is
//     read without that pair; writing stores the value as given, so a
//     caller that wants its quotes back writes one more pair.
//   - When a name occurs twice, the first section of that name and the first
//     key of that name in it hold; writing changes the one a read sees.
//   - The file is UTF-8 on disk (a file that is not valid UTF-8 is read as
//     cp1250); every byte of a cp1250 value survives a write and a read
//     except line breaks, which are stored as blanks so that a value can
//     never start a new line or section, and a zero byte, which ends it.
//   - A missing file reads as empty; a missing section or key gives the
//     default.
//   - Every write is in the file when it returns: the whole file is written
//     to a temporary file beside it and renamed over it, so a crash leaves
//     either the old or the new file, never half of one (a file that may be
//     written in a folder that may not is written in place instead). The
//     file's permissions are kept. Writers of one folder are serialised by a lock
//     on the folder, so two processes do not lose each other's changes.
//   - Reads see changes made by other objects and processes: the parsed
//     file is kept only while the file on disk is unchanged.
// A write that cannot be done raises EIniFileException "Unable to write to
// <file>".
//
// Thread rule: an object is used by one thread at a time; objects on the
// same file may live on different threads.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/classes.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

class TStrings;

MX_DECLARE_EXCEPTION(EIniFileException, Exception);

// The text to write for `Value` so that TIniFile's ReadString gives `Value`
// back unchanged: a value whose first and last characters are both the same
// quote character (" or '), or that starts or ends with a blank or a control
// character, is enclosed in one more pair of double quotes; any other value
// is written as it is.
std::string IniQuotedValue(std::string_view Value);

class TCustomIniFile : public TObject {
 public:
  explicit TCustomIniFile(std::string FileName) : fileName_(std::move(FileName)) {}

  const std::string& FileName() const { return fileName_; }

  virtual std::string ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) = 0;
  virtual void WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) = 0;
  // The key names of the section, each once, in file order (the list is
  // cleared first).
  virtual void ReadSection(const std::string& Section, TStrings* Strings) = 0;
  // The section names, each once, in file order (the list is cleared
  // first).
  virtual void ReadSections(TStrings* Strings) = 0;
  // "key=value" for each key of the section, the values as ReadString gives
  // them (the list is cleared first).
  virtual void ReadSectionValues(const std::string& Section, TStrings* Strings);
  // Removes the section with all its keys.
  virtual void EraseSection(const std::string& Section) = 0;
  virtual void DeleteKey(const std::string& Section, const std::string& Ident) = 0;
  // Writes pending changes; nothing is pending in the classes here.
  virtual void UpdateFile() {}

  // A section with at least one key.
  bool SectionExists(const std::string& Section);
  bool ValueExists(const std::string& Section, const std::string& Ident);

  // Typed values over the strings. Integers are decimal (or hexadecimal
  // after "$" or "0x"); Booleans are "1" and "0" (any other integer reads as
  // true); floats and dates use the global format settings. A text that does
  // not convert gives the default.
  int ReadInteger(const std::string& Section, const std::string& Ident, int Default);
  void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
  bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);
  void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
  double ReadFloat(const std::string& Section, const std::string& Ident, double Default);
  void WriteFloat(const std::string& Section, const std::string& Ident, double Value);
  TDateTime ReadDate(const std::string& Section, const std::string& Ident, TDateTime Default);
  void WriteDate(const std::string& Section, const std::string& Ident, TDateTime Value);
  TDateTime ReadDateTime(const std::string& Section, const std::string& Ident, TDateTime Default);
  void WriteDateTime(const std::string& Section, const std::string& Ident, TDateTime Value);
  TDateTime ReadTime(const std::string& Section, const std::string& Ident, TDateTime Default);
  void WriteTime(const std::string& Section, const std::string& Ident, TDateTime Value);

 private:
  std::string fileName_;
};

class TIniFile : public TCustomIniFile {
 public:
  // `FileName` is a system path (MapFilePath); nothing is read yet.
  explicit TIniFile(std::string FileName);
  ~TIniFile() override;

  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) override;
  void WriteString(const std::string& Section, const std::string& Ident,
                   const std::string& Value) override;
  void ReadSection(const std::string& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;

  // Update blocks (they nest): the writes made inside one are collected and
  // written at the last EndUpdate, in one replacement of the file, so the
  // file holds either none of them or all of them, and a block of many
  // writes costs one. Reads inside the block see the collected writes.
  // EndUpdate raises EIniFileException when the file cannot be written; the
  // collected writes are dropped then, and also when the object is
  // destroyed inside a block.
  void BeginUpdate();
  void EndUpdate();

 private:
  struct Content;
  using TChange = std::function<bool(Content&)>;
  // The file as it is on disk now (parsed again only when it changed), or
  // inside an update block the file with the collected writes.
  const Content& Current();
  // Reads the file under the folder's write lock, lets `change` edit it and
  // writes it back when `change` returns true; inside an update block the
  // change is collected instead.
  void Update(TChange change);

  std::unique_ptr<Content> content_;
  int updateCount_ = 0;
  std::vector<TChange> pending_;
  std::unique_ptr<Content> pendingView_;
};
